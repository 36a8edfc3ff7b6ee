/*
 * Checks that the tuning table gives each of the 128 keys a frequency: exact equal temperament by
 * default, or a Scala scale laid over the keys by a keyboard mapping and scaled by the A4
 * reference. Most cases build a table through scalaTable and compare frequencies either in cents
 * or as ratios against pure intervals. Further cases cover unmapped keys, which stay silent but
 * keep an in-between frequency, the frequency limits, an unmapped reference key and pitch-bend
 * ratios. The last test covers TuningSettings, whose chunk round-trips and whose buildTable turns
 * the settings into a table.
 */
#include "ScalaTestFiles.h"
#include "tuning/TuningSettings.h"
#include "tuning/TuningTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dolm
{
namespace
{
// Cents from reference to f, 1200 per doubling: a ratio of 5/4 gives about 386.314.
double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }
// Twelve equal steps per octave with key 69 at 440 Hz, so key 60 gives about 261.626 Hz.
double equalTempered (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

// The EXPECTs report a parse or build error but the table is still returned. Without kbm the
// standard mapping is used.
TuningTable scalaTable (const char* scl, const char* kbm = nullptr, double a4 = 440.0)
{
    ScalaScale scale;
    EXPECT_EQ (readScalaScale (scl, scale), "");
    auto mapping = KeyboardMapping::standard();
    if (kbm != nullptr)
    {
        EXPECT_EQ (readKeyboardMapping (kbm, mapping), "");
    }
    TuningTable table;
    EXPECT_EQ (table.buildFromScala (scale, mapping, a4), "");
    return table;
}

TEST (TuningTable, EqualTemperamentIsExactlyTheNoteFormula)
{
    const auto table = TuningTable::equalTemperament();
    for (int key = 0; key < 128; ++key)
    {
        EXPECT_EQ (table.frequency (key), 440.0 * std::pow (2.0, (key - 69) / 12.0)) << key; // bit for bit
        EXPECT_FALSE (table.isSilent (key));
    }
    EXPECT_TRUE (table.equalSteps);
    // A reference of 415 Hz puts key 69 at exactly that value.
    EXPECT_DOUBLE_EQ (TuningTable::equalTemperament (415.0).frequency (69), 415.0);
}

TEST (TuningTable, JustMajorOnTheWhiteKeys)
{
    const auto t = scalaTable (test::scala::justMajor, test::scala::whiteKeysFromC);
    EXPECT_NEAR (centsBetween (t.frequency (60), equalTempered (60)), 0.0, 1e-6);
    // A pure third, 5/4, is 386.314 cents against 400 tempered, so key 64 lies 13.686 cents low;
    // the pure fifth at key 67, 3/2 or 701.955 cents, lies 1.955 cents high.
    EXPECT_NEAR (centsBetween (t.frequency (64), equalTempered (64)), -13.686, 1e-3);
    EXPECT_NEAR (centsBetween (t.frequency (67), equalTempered (67)), 1.955, 1e-3);
    EXPECT_NEAR (t.frequency (72) / t.frequency (60), 2.0, 1e-12);
    EXPECT_NEAR (t.frequency (55) / t.frequency (60), 0.75, 1e-12); // G3 a pure fourth below
    // This mapping leaves the black keys unmapped, so they report silent.
    for (int key : { 61, 63, 66, 68, 70, 73 })
        EXPECT_TRUE (t.isSilent (key)) << key;
    for (int key : { 60, 62, 64, 65, 67, 69, 71, 72 })
        EXPECT_FALSE (t.isSilent (key)) << key;
    // A silent key lies between its neighbours, so the wheel passes it smoothly.
    EXPECT_GT (t.frequency (61), t.frequency (60));
    EXPECT_LT (t.frequency (61), t.frequency (62));
}

TEST (TuningTable, EquallyDividedAndNonOctaveScales)
{
    const auto edo = scalaTable (test::scala::edo19);
    for (int key = 1; key < 128; ++key)
        EXPECT_NEAR (centsBetween (edo.frequency (key), edo.frequency (key - 1)), 63.158, 1e-3) << key;
    EXPECT_NEAR (edo.frequency (69), 440.0, 1e-9); // the standard mapping keeps A4

    const auto bp = scalaTable (test::scala::bohlenPierce);
    // Bohlen-Pierce repeats at 3/1 after 13 degrees, so key 73, thirteen keys above 60, sounds
    // three times as high.
    EXPECT_NEAR (bp.frequency (73) / bp.frequency (60), 3.0, 1e-12);
    EXPECT_NEAR (bp.frequency (66) / bp.frequency (60), 5.0 / 3.0, 1e-12);

    const auto meantone = scalaTable (test::scala::meantone);
    // The meantone scale's major third is a pure 5/4, and the standard mapping still pins key 69
    // to 440 Hz.
    EXPECT_NEAR (meantone.frequency (64) / meantone.frequency (60), 1.25, 1e-12);
    EXPECT_NEAR (meantone.frequency (69), 440.0, 1e-9);
}

TEST (TuningTable, ReferenceFrequencyAndPitch)
{
    const auto a432 = scalaTable (test::scala::edo19, test::scala::a432);
    EXPECT_NEAR (a432.frequency (69), 432.0, 1e-9);

    // The reference pitch moves a Scala tuning as it moves equal temperament.
    const auto at415 = scalaTable (test::scala::edo19, test::scala::a432, 415.0);
    // 432 scaled by 415/440 gives about 407.455 Hz.
    EXPECT_NEAR (at415.frequency (69), 432.0 * 415.0 / 440.0, 1e-9);

    // Keys outside the mapping's range stay in equal temperament.
    const auto partial = scalaTable (test::scala::edo19, "0\n48\n72\n60\n69\n440\n0\n");
    // The mapping text has size 0, first key 48, last key 72, middle key 60 and key 69 at 440 Hz
    // with formal octave 0, so key 40 lies outside it while keys 60 and 61 lie inside.
    EXPECT_DOUBLE_EQ (partial.frequency (40), equalTempered (40));
    EXPECT_NEAR (centsBetween (partial.frequency (61), partial.frequency (60)), 63.158, 1e-3);
}

TEST (TuningTable, FormalOctaveDegreeZeroRepeatsTheMappingAtTheScalesPeriod)
{
    // Twelve-key patterns over scales of another size: a formal octave of 0 means "one period".
    struct Case { const char* name; const char* scl; const char* kbm; double period; };
    // Both mappings put reference key 60 at 261.6255653 Hz with formal octave 0; the first marks
    // the black keys x, the second maps twelve keys onto degrees 0 to 11 of Bohlen-Pierce.
    const Case cases[] = {
        { "just major on the white keys", test::scala::justMajor,
          "12\n0\n127\n60\n60\n261.6255653\n0\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n", 2.0 },
        { "Bohlen-Pierce, twelve of thirteen degrees", test::scala::bohlenPierce,
          "12\n0\n127\n60\n60\n261.6255653\n0\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", 3.0 },
    };
    for (const auto& c : cases)
    {
        const auto t = scalaTable (c.scl, c.kbm);
        EXPECT_NEAR (t.frequency (60), 261.6255653, 1e-9) << c.name;
        // Twelve keys up is one repetition of the pattern, so the ratio is the scale's period: 2
        // for just major, 3 for Bohlen-Pierce.
        for (int key : { 24, 48, 50, 60, 64, 67, 71, 72, 84, 95 })
            EXPECT_NEAR (t.frequency (key + 12) / t.frequency (key), c.period, 1e-12) << c.name << ", key " << key;
    }
    // Within one repetition the degrees are the scale's: E4 a pure third, G3 a pure fourth below.
    const auto just = scalaTable (test::scala::justMajor, cases[0].kbm);
    EXPECT_NEAR (just.frequency (64) / just.frequency (60), 1.25, 1e-12);
    EXPECT_NEAR (just.frequency (55) / just.frequency (60), 0.75, 1e-12);
}

TEST (TuningTable, ExtremeMappingsStayWithinTheFrequencyLimits)
{
    // Each repetition of the pattern five octaves up: most keys hit a limit, and the silent keys
    // between two of them must not round past it.
    const auto t = scalaTable ("twelve\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n",
                               "12\n0\n127\n60\n1\n127\n60\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    // The scale has twelve 100-cent steps and the mapping uses formal octave degree 60, that is 60
    // steps or five octaves per twelve-key repetition, starting from key 1 at 127 Hz.
    for (int key = 0; key < 128; ++key)
    {
        EXPECT_GE (t.frequency (key), TuningTable::minFrequency) << key;
        EXPECT_LE (t.frequency (key), TuningTable::maxFrequency) << key;
    }
}

TEST (TuningTable, AnUnmappedReferenceKeyIsAnError)
{
    ScalaScale scale;
    ASSERT_EQ (readScalaScale (test::scala::justMajor, scale), "");
    KeyboardMapping m;
    // Key 61 is one above the middle key 60, and the pattern's second entry is x, so the reference
    // key has no degree.
    ASSERT_EQ (readKeyboardMapping ("12\n0\n127\n60\n61\n277.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n", m), "");
    auto table = TuningTable::equalTemperament (415.0);
    // The build returns an error text containing this phrase instead of an empty string.
    EXPECT_NE (table.buildFromScala (scale, m).find ("reference key 61 is not mapped"), std::string::npos);
    EXPECT_DOUBLE_EQ (table.frequency (69), 415.0); // unchanged
}

TEST (TuningTable, BendRatioFollowsTheTuning)
{
    const auto just = scalaTable (test::scala::justMajor, test::scala::whiteKeysFromC);
    // A bend of 4 keys from 60 reaches key 64, so the ratio is 5/4; from 67 down seven keys
    // reaches 60, giving 1 / (3/2) = 2/3.
    EXPECT_NEAR (just.bendRatio (60, 4.0), 1.25, 1e-12);   // up to the pure third
    EXPECT_NEAR (just.bendRatio (67, -7.0), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR (just.bendRatio (60, 0.0), 1.0, 1e-15);
    // Halfway between two keys is their geometric mean.
    EXPECT_NEAR (just.bendRatio (60, 2.5), std::sqrt (just.frequency (62) * just.frequency (63)) / just.frequency (60), 1e-12);
    // Beyond the keyboard the outermost step continues.
    const auto edo = scalaTable (test::scala::edo19);
    // From key 126 a bend of 3 passes key 127, and the last 19-step continues for the overshoot: 3
    // × 63.158, about 189.47 cents.
    EXPECT_NEAR (centsBetween (edo.bendRatio (126, 3.0), 1.0), 3 * 63.158, 1e-2);
}

TEST (TuningSettings, ChunkRoundTripAndDefaults)
{
    TuningSettings s;
    EXPECT_TRUE (s.isDefault());
    s.mode = TuningMode::scala;
    s.a4 = 432.5;
    s.glideSeconds = 0.35;
    s.scaleName = "ptolemy_major.scl";
    s.scaleText = test::scala::justMajor;
    s.mappingName = "white.kbm";
    s.mappingText = test::scala::whiteKeysFromC;
    EXPECT_FALSE (s.isDefault());

    const auto chunk = s.toChunk();
    // The chunk is a whole number of 4-byte words.
    EXPECT_EQ (chunk.size() % 4, 0u);
    TuningSettings back;
    // fromChunk returns the number of bytes it read; the full size means everything was consumed.
    EXPECT_EQ (TuningSettings::fromChunk (chunk.data(), chunk.size(), back), chunk.size());
    EXPECT_EQ (back, s);

    // Cut short anywhere, or another tag: not read, nothing changed.
    for (size_t n : { (size_t) 0, (size_t) 4, (size_t) 8, (size_t) 20, chunk.size() - 1 })
    {
        TuningSettings untouched;
        // Every cut, including zero bytes, returns 0 and leaves the target at its defaults.
        EXPECT_EQ (TuningSettings::fromChunk (chunk.data(), n, untouched), 0u) << n;
        EXPECT_TRUE (untouched.isDefault());
    }

    TuningTable table;
    EXPECT_EQ (back.buildTable (table), "");
    // The white-key mapping puts key 60 at its tempered value, here scaled by 432.5/440 to about
    // 257.166 Hz.
    EXPECT_NEAR (table.frequency (60), 261.6255653 * 432.5 / 440.0, 1e-6);

    TuningSettings noScale;
    noScale.mode = TuningMode::scala;
    // Scala mode without scale text makes buildTable fail with this message.
    EXPECT_EQ (noScale.buildTable (table), "Scala tuning needs a scale file");
    // limitA4 clamps 1000 down to 466 and turns NaN into the 440 default.
    EXPECT_DOUBLE_EQ (TuningSettings::limitA4 (1000.0), 466.0);
    EXPECT_DOUBLE_EQ (TuningSettings::limitA4 (std::nan ("")), 440.0);
}
} // namespace
} // namespace dolm
