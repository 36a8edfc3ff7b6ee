/*
 * Quick check of the four-lane fast sin/cos, exp and log: exact results at zero, agreement with
 * the standard library within 1e-6 at a few points, and NaN for a negative log argument.
 */
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dolm
{
TEST (FastMathSmoke, ExactAnchors)
{
    const auto sc = fastSinCos4 (Vec4 (0.0f));
    EXPECT_EQ (sc.sin[0], 0.0f);
    EXPECT_EQ (sc.cos[0], 1.0f);
    EXPECT_EQ (fastExp4 (Vec4 (0.0f))[0], 1.0f);
    EXPECT_NEAR (fastLog4 (Vec4 (10.0f))[0], std::log (10.0f), 1e-6);
    EXPECT_TRUE (std::isnan (fastLog4 (Vec4 (-1.0f))[0]));
    const auto sc2 = fastSinCos4 (Vec4 (-2.0f, 1.0f, 3.0f, 5.0f));
    for (int i = 0; i < 4; ++i)
    {
        // Rebuilds lane i's input from a literal so each lane is compared with std::sin and
        // std::cos of its own argument.
        const float x = std::array<float, 4> { -2.0f, 1.0f, 3.0f, 5.0f }[(size_t) i];
        EXPECT_NEAR (sc2.sin[i], std::sin (x), 1e-6);
        EXPECT_NEAR (sc2.cos[i], std::cos (x), 1e-6);
    }
}
} // namespace dolm
