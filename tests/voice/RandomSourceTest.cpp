/*
 * Checks that RandomSource gives the fixed xorshift128 outputs when built and again after reset(),
 * and that 200000 bipolar draws stay within [-1, 1], average near zero and come within 0.001 of
 * both ends.
 */
#include "voice/RandomSource.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (RandomSource, XorshiftSequenceAndBipolarDraws)
{
    RandomSource r;
    // The first outputs of xorshift128 from its standard seed.
    EXPECT_EQ (r.nextUInt32(), 3701687786u);
    EXPECT_EQ (r.nextUInt32(), 458299110u);

    r.reset();
    EXPECT_EQ (r.nextUInt32(), 3701687786u);

    double sum = 0.0, lowest = 1.0, highest = -1.0;
    constexpr int n = 200000;
    for (int i = 0; i < n; ++i)
    {
        const float d = r.nextBipolar();
        ASSERT_GE (d, -1.0f);
        ASSERT_LE (d, 1.0f);
        sum += d;
        lowest = std::min (lowest, (double) d);
        highest = std::max (highest, (double) d);
    }
    EXPECT_NEAR (sum / n, 0.0, 0.01);
    EXPECT_LT (lowest, -0.999);
    EXPECT_GT (highest, 0.999);
}
} // namespace dolm
