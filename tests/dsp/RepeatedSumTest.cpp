// repeatedSum must leave exactly what a loop of single additions leaves, in every lane: on the
// shortcut, where a lane would leave its binade, on rounding ties and on values no sum should see.

#include "dsp/RepeatedSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace dolm
{
namespace
{
    Vec4 loopSum (Vec4 p, Vec4 inc, int n)
    {
        for (int k = 0; k < n; ++k)
            p = p + inc;
        return p;
    }

    /** Bit patterns, so that -0, +0 and NaNs count as different values. */
    void expectSameBits (Vec4 a, Vec4 b, float p, float inc, int n)
    {
        alignas (16) float x[4], y[4];
        a.store (x);
        b.store (y);
        EXPECT_EQ (std::memcmp (x, y, sizeof (x)), 0) << "p " << p << " inc " << inc << " n " << n << ": " << x[0]
                                                      << " instead of " << y[0];
    }
} // namespace

TEST (RepeatedSum, MatchesSingleAdditionsOnHandPickedCases)
{
    const float u1 = 0x1p-23f; // float spacing in [1, 2)
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float p, inc; int n; };
    const Case cases[] = {
        { 0.3f, 1.0e-4f, 16 },               // an LFO phase inside its binade
        { 0.49999f, 1.0e-4f, 16 },           // crosses 0.5: the spacing doubles on the way
        { 2.0f - 20 * u1, u1, 16 },          // ends one spacing below the binade's top
        { 2.0f - 16 * u1, u1, 16 },          // reaches the top exactly
        { 2.0f - u1, u1, 3 },                // steps past it, where the spacing doubles
        { 1.0f, 0.5f * u1, 16 },             // a tie: rounds to even, p by p
        { 1.0f + u1, 0.5f * u1, 16 },
        { 1.0f, 1.5f * u1, 16 },             // a tie away from zero
        { 1.0f, 0.49f * u1, 200 },           // too small to move p at all
        { 1.0f, 0.51f * u1, 200 },           // one spacing per step
        { 0.0f, 1.0e-3f, 16 },               // from zero, through many binades
        { 2.5f, 0.0f, 16 },                  // a resting lane
        { 0.7f, -1.0e-4f, 16 },              // backwards
        { 0.25f, 3.0e-6f, 1 },
        { 0.25f, 3.0e-6f, 0 },
        { 1.0e-35f, 1.0e-37f, 16 },          // tiny values
        { 3.0f, 1.0e30f, 16 },               // an increment far larger than p
        { inf, 1.0e-3f, 16 },
        { nan, 1.0e-3f, 16 },
        { 0.5f, nan, 16 },
    };
    for (const auto& c : cases)
        expectSameBits (repeatedSum (Vec4 (c.p), Vec4 (c.inc), c.n), loopSum (Vec4 (c.p), Vec4 (c.inc), c.n), c.p, c.inc, c.n);

    // One lane off the shortcut takes all four lanes with it, and each still comes out right.
    const Vec4 p (0.3f, 1.0f, 0.0f, 3.0f), inc (1.0e-4f, 0.5f * u1, 1.0e-3f, 2.0e-5f);
    expectSameBits (repeatedSum (p, inc, 16), loopSum (p, inc, 16), 0.0f, 0.0f, 16);
}

TEST (RepeatedSum, MatchesSingleAdditionsForRandomPhasesAndIncrements)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), exponent (-30.0f, 2.0f);
    std::uniform_int_distribution<int> steps (1, 256);
    for (int i = 0; i < 200000; ++i)
    {
        // Phases and positions anywhere up to 4, increments from far below to far above a spacing.
        const float p = 4.0f * unit (random);
        const float inc = std::exp2 (exponent (random)) * unit (random);
        const int n = steps (random);
        expectSameBits (repeatedSum (Vec4 (p), Vec4 (inc), n), loopSum (Vec4 (p), Vec4 (inc), n), p, inc, n);
        if (HasFailure())
            return;
    }
}
} // namespace dolm
