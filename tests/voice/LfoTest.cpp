/*
 * Checks the LFO pieces: the four built-in curves decoded from their resources, the coefficient
 * table that looks up four lanes' curve values at once and must equal direct evaluation, and
 * QuadLfo's phase advance, start phases and depth. Tests set the table's shapes first and then
 * open a Reader on it to evaluate. Several tests reuse one shared table, each setting its own
 * shapes before reading. The last test pins values of the voice fluctuation functions.
 */
#include "voice/LfoCoefficientTable.h"
#include "voice/QuadLfo.h"
#include "voice/VoiceFluctuation.h"

#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <random>

namespace dolm
{
namespace
{
    // Listed in the order of their numbers 0 to 3, which the tests cast to and from int.
    constexpr LfoShape allShapes[] = { LfoShape::sine, LfoShape::triangle, LfoShape::square, LfoShape::saw };

    /** One coefficient table shared by the tests of this file (8 MiB each; build it once). */
    LfoCoefficientTable& sharedTable()
    {
        // Static, so it is built on first use and kept for every later test in the file.
        static LfoCoefficientTable table;
        return table;
    }
} // namespace

TEST (LfoCurve, BuiltInShapesDecodeFromTheirResources)
{
    for (LfoShape shape : allShapes)
    {
        SCOPED_TRACE (lfoShapeName (shape));
        const Resource r = lookupResource (lfoShapeResourceName (shape));
        LfoCurve c;
        // fromCwv fills c and returns true when the resource's bytes decode.
        ASSERT_TRUE (LfoCurve::fromCwv (r.data, r.size, c));
        EXPECT_EQ (c, LfoCurve::forShape (shape));
        EXPECT_EQ (c.x[0], 0.0f);
        // Each curve's x values start at 0, rise strictly and stay below 1, and every y lies
        // within -1 to 1.
        for (int k = 0; k < LfoCurve::numPoints; ++k)
        {
            if (k > 0)
            {
                EXPECT_GT (c.x[(size_t) k], c.x[(size_t) k - 1]);
            }
            EXPECT_LT (c.x[(size_t) k], 1.0f);
            EXPECT_LE (std::abs (c.y[(size_t) k]), 1.0f);
        }
    }

    const LfoCurve saw = LfoCurve::forShape (LfoShape::saw);
    // Fixed values that pin the decoded saw and square data.
    EXPECT_NEAR (saw.x[10], 0.608765f, 1e-6f);
    EXPECT_NEAR (saw.y[12], -0.844009f, 1e-6f);
    EXPECT_NEAR (LfoCurve::forShape (LfoShape::square).y[15], -0.822983f, 1e-6f);

    // Wrong sizes and non-finite values are refused.
    LfoCurve untouched = LfoCurve::flat();
    unsigned char bytes[128] {};
    // A size other than 128 bytes, or a null pointer, is refused.
    EXPECT_FALSE (LfoCurve::fromCwv (bytes, 127, untouched));
    EXPECT_FALSE (LfoCurve::fromCwv (nullptr, 128, untouched));
    bytes[4 * 5 + 2] = 0x80; bytes[4 * 5 + 3] = 0x7f; // point 2's y = +infinity
    EXPECT_FALSE (LfoCurve::fromCwv (bytes, 128, untouched));
    // After the three refusals the target still holds the flat curve.
    EXPECT_EQ (untouched, LfoCurve::flat());
}

TEST (LfoCurve, SineStartsAtItsMinimumAndPeaksAtHalfPhase)
{
    const LfoCurve sine = LfoCurve::forShape (LfoShape::sine);
    // The sine curve is lowest at phase 0, highest at 0.5 and close to 0 at a quarter.
    EXPECT_NEAR (sine.evaluate (0.0f), -0.991302f, 1e-6f);
    EXPECT_NEAR (sine.evaluate (0.5f), 0.991302f, 1e-6f);
    EXPECT_NEAR (sine.evaluate (0.25f), -0.005173f, 1e-6f);

    auto& table = sharedTable();
    table.setShapes ({ 0, 0, 0, 0 });
    LfoCoefficientTable::Reader reader (table);
    // The table must give the direct curve's values in every lane.
    const Vec4 atZero = reader.evaluate (Vec4 (0.0f));
    const Vec4 atHalf = reader.evaluate (Vec4 (0.5f));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR (atZero[lane], -0.991302f, 1e-6f);
        EXPECT_NEAR (atHalf[lane], 0.991302f, 1e-6f);
    }
}

TEST (LfoCoefficientTable, LookupEqualsDirectEvaluationForAnyShapesSegmentsAndPhases)
{
    auto& table = sharedTable();
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> phaseDist (0.0f, 1.0f);
    std::uniform_int_distribution<int> shapeDist (0, 3);

    // Every shape in every lane at least once, then random mixtures.
    std::vector<std::array<int, 4>> combinations { { 0, 1, 2, 3 }, { 1, 2, 3, 0 }, { 2, 3, 0, 1 }, { 3, 0, 1, 2 } };
    // Four random mixtures follow the four rotations, which together place each shape in each
    // lane.
    for (int i = 0; i < 4; ++i)
        combinations.push_back ({ shapeDist (rng), shapeDist (rng), shapeDist (rng), shapeDist (rng) });

    for (const auto& shapes : combinations)
    {
        table.setShapes (shapes);
        LfoCurve curves[4];
        for (int lane = 0; lane < 4; ++lane)
            curves[lane] = LfoCurve::forShape ((LfoShape) shapes[(size_t) lane]);

        LfoCoefficientTable::Reader reader (table);
        float worst = 0.0f;
        for (int n = 0; n < 20000; ++n)
        {
            // Random phases give random segment combinations; every 16th uses exact segment starts.
            float p[4];
            for (float& v : p)
                v = (n % 16 == 0) ? (float) (rng() % 16) / 16.0f : phaseDist (rng);
            const Vec4 got = reader.evaluate (Vec4 (p[0], p[1], p[2], p[3]));
            for (int lane = 0; lane < 4; ++lane)
                worst = std::max (worst, std::abs (got[lane] - curves[lane].evaluate (p[lane])));
        }
        // The shape numbers are printed when the error over 20000 lookups exceeds 1e-6.
        EXPECT_LE (worst, 1e-6f) << shapes[0] << shapes[1] << shapes[2] << shapes[3];
    }
}

TEST (LfoCoefficientTable, ShapeSelectionAndFlatStart)
{
    LfoCoefficientTable table;
    {
        // Before any shape is applied every LFO is flat: output 0.
        LfoCoefficientTable::Reader reader (table);
        // A new table's curves are flat, so the four lanes sum to 0 at any phase.
        for (float p : { 0.0f, 0.3f, 0.77f })
            EXPECT_EQ (reader.evaluate (Vec4 (p)).sum(), 0.0f);
    }

    table.setShape (2, 3);
    // Shape 3 selects the saw.
    EXPECT_EQ (table.getShape (2), LfoShape::saw);
    EXPECT_EQ (table.getCurve (2), LfoCurve::forShape (LfoShape::saw));

    // A stored shape 7 (or any value outside 0..3) selects "Sine".
    for (int bad : { 7, 4, -1 })
    {
        table.setShape (2, bad);
        EXPECT_EQ (table.getShape (2), LfoShape::sine);
        EXPECT_EQ (table.getCurve (2), LfoCurve::forShape (LfoShape::sine));
    }
    table.setShape (9, 1); // no such LFO: ignored
    // Lane 0 was never set, so it is still flat.
    EXPECT_EQ (table.getCurve (0), LfoCurve::flat());

    LfoCoefficientTable::Reader reader (table);
    const Vec4 v = reader.evaluate (Vec4 (0.0f));
    EXPECT_EQ (v[0], 0.0f);
    // The last out-of-range value left lane 2 on sine, which starts at its minimum.
    EXPECT_NEAR (v[2], -0.991302f, 1e-6f);
}

TEST (QuadLfo, PhaseAdvancesByRateOverSampleRateAndWraps)
{
    LfoSettings settings;
    settings.rate = Vec4 (10.0f, 1.0f, 0.1f, 5.0f);
    const Vec4 inc = settings.phaseIncrement (48000.0f);
    // 10 Hz at 48000 Hz advances 10/48000 = 1/4800 of a cycle per sample.
    EXPECT_FLOAT_EQ (inc[0], 1.0f / 4800.0f);

    auto& table = sharedTable();
    table.setShapes ({ 0, 0, 0, 0 });
    LfoCoefficientTable::Reader reader (table);

    QuadLfo lfo;
    lfo.start (0.0f, Vec4 (1.0f)); // no randomness: all phases start at 0
    EXPECT_EQ (lfo.getPhases().sum(), 0.0f);
    lfo.next (reader, inc, Vec4 (0.0f));
    EXPECT_FLOAT_EQ (lfo.getPhases()[0], 1.0f / 4800.0f);

    // 7200 steps in all: lane 0 covers 7200/4800 = 1.5 cycles, leaving 0.5, and lane 3 at 5 Hz
    // covers 0.75 of a cycle.
    for (int n = 1; n < 4800 + 2400; ++n)
        lfo.next (reader, inc, Vec4 (0.0f));
    EXPECT_NEAR (lfo.getPhases()[0], 0.5f, 1e-3f); // 1.5 cycles of 10 Hz, wrapped
    EXPECT_NEAR (lfo.getPhases()[3], 0.75f, 1e-3f);

    // Start phases: 0.5 R^2 |r|.
    lfo.start (0.5f, Vec4 (-1.0f, 0.5f, 0.0f, 1.0f));
    // 0.5 × 0.5² = 0.125, times |r| of 1, 0.5 and 1, gives 0.125, 0.0625 and 0.125; lane 2 with r
    // = 0 starts at 0.
    EXPECT_FLOAT_EQ (lfo.getPhases()[0], 0.125f);
    EXPECT_FLOAT_EQ (lfo.getPhases()[1], 0.0625f);
    EXPECT_FLOAT_EQ (lfo.getPhases()[3], 0.125f);
}

TEST (QuadLfo, DepthIsRangePlusCtrl1AmountAndZeroRangesHaveNoEffect)
{
    auto& table = sharedTable();
    for (LfoShape shape : allShapes)
    {
        SCOPED_TRACE (lfoShapeName (shape));
        const int s = (int) shape;
        table.setShapes ({ s, s, s, s });
        LfoCoefficientTable::Reader reader (table);

        LfoSettings zero; // all ranges and Ctrl 1 amounts 0
        LfoSettings pitchOnly;
        pitchOnly.range = Vec4 (0.05f, 0.0f, 0.0f, 0.0f);
        pitchOnly.ctrl1Range = Vec4 (0.0f, 0.0f, 0.0f, 0.0f);

        QuadLfo a, b;
        a.start (1.0f, Vec4 (0.3f));
        b.start (1.0f, Vec4 (0.3f));
        // The default increment at 44100 Hz, sped up a hundredfold.
        const Vec4 inc = LfoSettings {}.phaseIncrement (44100.0f) * Vec4 (100.0f);
        float peak = 0.0f;
        for (int n = 0; n < 441; ++n)
        {
            // With every range and Ctrl 1 amount at 0, the output is exactly 0 even at full Ctrl
            // 1.
            EXPECT_EQ (a.next (reader, inc, zero.depth (1.0f)).sum(), 0.0f);
            const Vec4 o = b.next (reader, inc, pitchOnly.depth (0.0f));
            peak = std::max (peak, std::abs (o[0]));
            EXPECT_EQ (o[1], 0.0f);
        }
        EXPECT_GT (peak, 0.03f);
        EXPECT_LE (peak, 0.0501f); // a 0.05 pitch range swings by about +-5 %
    }

    LfoSettings c1;
    c1.range = Vec4 (0.01f);
    c1.ctrl1Range = Vec4 (0.04f);
    // Depth is range plus Ctrl 1 amount times the Ctrl 1 value: 0.01 + 0.04 × 0.5 = 0.03.
    EXPECT_FLOAT_EQ (c1.depth (0.5f)[2], 0.03f);
}

TEST (VoiceFluctuation, DwellFactorAndBlend)
{
    // Pinned values: dwellFactor is 100 at 0, at 0.05 and for NaN and 9.5238 at 1, while
    // fluctuationBlend falls from 1 at 0 to 0.8123 at 1.
    EXPECT_DOUBLE_EQ (dwellFactor (0.0), 100.0);
    EXPECT_DOUBLE_EQ (dwellFactor (0.05), 100.0);
    EXPECT_NEAR (dwellFactor (1.0), 9.5238, 1e-4);
    EXPECT_DOUBLE_EQ (fluctuationBlend (0.0), 1.0);
    EXPECT_NEAR (fluctuationBlend (1.0), 0.8123, 1e-4);
    EXPECT_DOUBLE_EQ (dwellFactor (std::nan ("")), 100.0);
}
} // namespace dolm
