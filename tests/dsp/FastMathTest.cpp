/*
 * Measures how closely fastSinCos4, fastExp4 and fastLog4 follow the double-precision standard
 * library. The sweep helper feeds evenly or geometrically spaced float inputs through an
 * approximation four lanes at a time. It evaluates the reference on the same float inputs and
 * keeps the worst absolute and relative errors. Those errors are printed and then held to bounds
 * of about 2e-7 absolute and 3e-7 relative. Separate tests pin exact anchors, exact odd/even
 * symmetry, the dB-to-gain path, clamping of out-of-range exp arguments and NaN for invalid log
 * arguments.
 */
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace dolm
{
namespace
{
    // worstInput belongs to the largest relative error only, not to the largest absolute one.
    struct ErrorStats
    {
        double maxRelative = 0.0, maxAbsolute = 0.0;
        float worstInput = 0.0f;
    };

    /** Sweeps [from, to] (linearly, or geometrically when `geometric`) four arguments at a time,
        comparing the approximation with the double-precision reference of the same float input.
        Relative errors are taken where |reference| >= relativeFloor. */
    ErrorStats sweep (float from, float to, int count, bool geometric,
                      const std::function<Vec4 (Vec4)>& approx, const std::function<double (double)>& reference,
                      double relativeFloor)
    {
        ErrorStats s;
        // Every count used below is a multiple of four, so each block is full and the last input
        // has u = 1.
        for (int i = 0; i < count; i += 4)
        {
            alignas (16) float in[4], out[4];
            for (int k = 0; k < 4; ++k)
            {
                // u runs from 0 at index 0 to 1 at count-1; for example, 200000 points over
                // -pi..pi are spaced 2pi/199999 apart.
                const double u = (double) (i + k) / (double) (count - 1);
                // The geometric form from*(to/from)^u needs from and to nonzero and of the same
                // sign.
                in[k] = geometric ? (float) (from * std::pow ((double) to / from, u))
                                  : (float) (from + (to - from) * u);
            }
            approx (Vec4::load (in)).store (out);
            for (int k = 0; k < 4; ++k)
            {
                // The reference takes the float-rounded input, so the error measures only the
                // approximation and not the rounding of the sweep point.
                const double ref = reference ((double) in[k]);
                const double err = std::abs ((double) out[k] - ref);
                s.maxAbsolute = std::max (s.maxAbsolute, err);
                // Near zeros of the reference (sin near 0, log near 1) relative error blows up, so
                // it counts only above relativeFloor; a floor of 0.0 still skips exact zeros
                // through ref != 0.0.
                if (std::abs (ref) >= relativeFloor && ref != 0.0 && err / std::abs (ref) > s.maxRelative)
                {
                    s.maxRelative = err / std::abs (ref);
                    s.worstInput = in[k];
                }
            }
        }
        return s;
    }

    void report (const char* what, const ErrorStats& s)
    {
        std::printf ("  %-28s max relative error %.3g (at %g), max absolute error %.3g\n",
                     what, s.maxRelative, (double) s.worstInput, s.maxAbsolute);
    }

    double sinRef (double x) { return std::sin (x); }
    double cosRef (double x) { return std::cos (x); }
    double expRef (double x) { return std::exp (x); }
    double logRef (double x) { return std::log (x); }
    constexpr double pi = 3.14159265358979323846;
} // namespace

TEST (FastMath, ExactAnchors)
{
    const auto sc = fastSinCos4 (Vec4 (0.0f));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ (sc.sin[lane], 0.0f);
        EXPECT_EQ (sc.cos[lane], 1.0f);
        EXPECT_EQ (fastExp4 (Vec4 (0.0f))[lane], 1.0f);
        EXPECT_EQ (fastLog4 (Vec4 (1.0f))[lane], 0.0f);
    }
}

TEST (FastMath, SinCosFollowTheStandardLibrary)
{
    auto sinOf = [] (Vec4 x) { return fastSinCos4 (x).sin; };
    auto cosOf = [] (Vec4 x) { return fastSinCos4 (x).cos; };

    // Filter angles lie in 0..pi; check a full turn either side and a much wider span.
    const ErrorStats sinTurn = sweep ((float) -pi, (float) pi, 200000, false, sinOf, sinRef, 1e-3);
    const ErrorStats cosTurn = sweep ((float) -pi, (float) pi, 200000, false, cosOf, cosRef, 1e-3);
    // The wide span exercises argument reduction; cos over it is held only to an absolute bound.
    const ErrorStats sinWide = sweep (-1000.0f, 1000.0f, 400000, false, sinOf, sinRef, 1e-3);
    const ErrorStats cosWide = sweep (-1000.0f, 1000.0f, 400000, false, cosOf, cosRef, 1e-3);
    report ("sin, -pi..pi", sinTurn);
    report ("cos, -pi..pi", cosTurn);
    report ("sin, -1000..1000", sinWide);
    report ("cos, -1000..1000", cosWide);

    EXPECT_LT (sinTurn.maxAbsolute, 2e-7);
    EXPECT_LT (cosTurn.maxAbsolute, 2e-7);
    EXPECT_LT (sinTurn.maxRelative, 3e-7);
    EXPECT_LT (cosTurn.maxRelative, 3e-7);
    EXPECT_LT (sinWide.maxAbsolute, 2e-7);
    EXPECT_LT (sinWide.maxRelative, 3e-7);
    EXPECT_LT (cosWide.maxAbsolute, 2e-7);

    // Odd and even symmetry hold exactly.
    const Vec4 x (0.3f, 1.7f, 2.9f, 100.0f);
    // sin(x) + sin(-x) and cos(x) - cos(-x) must be zero lane by lane; summing the four lanes
    // folds the check into one comparison.
    EXPECT_EQ ((fastSinCos4 (x).sin + fastSinCos4 (-x).sin).sum(), 0.0f);
    EXPECT_EQ ((fastSinCos4 (x).cos - fastSinCos4 (-x).cos).sum(), 0.0f);
}

TEST (FastMath, ExpFollowsTheStandardLibrary)
{
    // -87..88.37 keeps every result a normal float below the float maximum, near exp(88.72), so a
    // floor of 0.0 counts the relative error at every point.
    const ErrorStats e = sweep (-87.0f, 88.37f, 400000, false, fastExp4, expRef, 0.0);
    report ("exp, -87..88.37", e);
    EXPECT_LT (e.maxRelative, 3e-7);

    // dB to linear as the output chain computes it.
    const ErrorStats db = sweep (-100.0f, 24.0f, 100000, false,
                                 [] (Vec4 dB) { return fastExp4 (dB * Vec4 (0.115129255f)); },
                                 [] (double dB) { return std::exp ((double) ((float) dB * 0.115129255f)); }, 0.0);
    // The reference repeats the same float product as the approximation, so only exp's error is
    // measured; the factor is ln(10)/20, which makes exp(dB*k) equal 10^(dB/20).
    report ("dB to gain, -100..24 dB", db);
    EXPECT_LT (db.maxRelative, 3e-7);

    // Out-of-range arguments are clamped: never infinite or NaN.
    const Vec4 big = fastExp4 (Vec4 (88.3762589f, 1000.0f, -1000.0f, 89.0f));
    EXPECT_TRUE (std::isfinite (big[0]));
    EXPECT_TRUE (std::isfinite (big[1]));
    EXPECT_GT (big[1], 1e38f);
    EXPECT_GE (big[2], 0.0f);
    EXPECT_LT (big[2], 1e-37f);
}

TEST (FastMath, LogFollowsTheStandardLibrary)
{
    // Geometric spacing samples every decade of the positive normal range equally; the only zero
    // of log there is at exactly 1, which ref != 0.0 skips.
    const ErrorStats wide = sweep (1e-37f, 3e38f, 400000, true, fastLog4, logRef, 0.0);
    // log approaches zero near 1, so relative error counts only where |log x| >= 1e-3.
    const ErrorStats nearOne = sweep (0.5f, 2.0f, 200000, false, fastLog4, logRef, 1e-3);
    report ("log, 1e-37..3e38", wide);
    report ("log, 0.5..2", nearOne);
    EXPECT_LT (wide.maxRelative, 3e-7);
    EXPECT_LT (nearOne.maxAbsolute, 2e-7);
    EXPECT_LT (nearOne.maxRelative, 3e-7);
    EXPECT_NEAR (fastLog4 (Vec4 (10.0f))[0], 2.302585093f, 3e-7f);

    // Non-positive and NaN arguments give NaN.
    const Vec4 bad = fastLog4 (Vec4 (0.0f, -1.0f, -0.0f, std::nanf ("")));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_TRUE (std::isnan (bad[lane])) << lane;
}
} // namespace dolm
