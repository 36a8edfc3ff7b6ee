/*
 * Tests the Scala readers. readScalaScale and readKeyboardMapping report success with an empty
 * string and failure with a one-line message, and they leave their target untouched when they
 * fail. Real archive files check degree cents, the period and degrees beyond one period. Bad
 * inputs are matched by a phrase in the message.
 */
#include "ScalaTestFiles.h"
#include "tuning/ScalaFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dolm
{
namespace
{
// A reported problem fails the test, but the scale is still returned, so the later checks run too.
ScalaScale readScale (const char* text)
{
    ScalaScale scale;
    const auto problem = readScalaScale (text, scale);
    EXPECT_EQ (problem, "");
    return scale;
}

TEST (ScalaFiles, RealScalesReadWithTheirDegreesAndPeriods)
{
    const auto meantone = readScale (test::scala::meantone);
    // The description is the first line that is not a '!' comment.
    EXPECT_EQ (meantone.description, "1/4-comma meantone scale. Pietro Aaron's temperament (1523)");
    // cents[0] is the first listed pitch above 1/1, so cents[3] is the fourth line, 5/4.
    ASSERT_EQ (meantone.size(), 12);
    EXPECT_NEAR (meantone.cents[3], 386.3137, 1e-4); // 5/4 given as a ratio
    EXPECT_NEAR (meantone.cents[6], 696.57843, 1e-9);
    // The period is the last listed pitch, here 2/1.
    EXPECT_DOUBLE_EQ (meantone.period(), 1200.0);

    // Windows line ends, labels after the values, "2" as a whole-number ratio.
    const auto major = readScale (test::scala::justMajor);
    ASSERT_EQ (major.size(), 7);
    EXPECT_NEAR (major.cents[1], 386.3137, 1e-4);
    EXPECT_NEAR (major.cents[3], 701.955, 1e-3);
    EXPECT_DOUBLE_EQ (major.period(), 1200.0);

    const auto edo = readScale (test::scala::edo19);
    ASSERT_EQ (edo.size(), 19);
    // 1200 / 19 = 63.157894…, within 1e-4 of the listed 63.15789.
    EXPECT_NEAR (edo.cents[0], 1200.0 / 19.0, 1e-4);

    const auto bp = readScale (test::scala::bohlenPierce);
    ASSERT_EQ (bp.size(), 13);
    EXPECT_NEAR (bp.period(), 1901.955, 1e-3); // the tritave
    // Degree 19 is degree 6 of the second period: one tritave plus cents[5], the 5/3 line. Degree
    // −1 is degree 12 one period down: cents[11] − period.
    EXPECT_NEAR (bp.degreeCents (13 + 6), bp.period() + 1200.0 * std::log2 (5.0 / 3.0), 1e-9);
    EXPECT_NEAR (bp.degreeCents (-1), bp.cents[11] - bp.period(), 1e-9);
}

TEST (ScalaFiles, BadScalesAreRejectedWithOneLineAndChangeNothing)
{
    struct Case { const char* name; std::string text; const char* expected; };
    // A std::string field lets cases with embedded zero bytes reach the reader whole; the binary
    // junk is built with an explicit length for this.
    const Case cases[] = {
        { "empty", "", "no count of pitches" },
        { "only comments", "! a\n! b\n", "no count of pitches" },
        { "negative count", "desc\n-3\n100.0\n", "no pitches (count -3)" },
        { "zero count", "desc\n0\n", "no pitches (count 0)" },
        { "count not a number", "desc\ntwelve\n", "is not a whole number" },
        { "missing pitch lines", "desc\n3\n100.0\n200.0\n", "promises 3 pitches but lists 2" },
        { "zero numerator", "desc\n1\n0/1\n", "neither cents nor a ratio" },
        { "zero denominator", "desc\n1\n3/0\n", "neither cents nor a ratio" },
        { "negative ratio", "desc\n1\n-3/2\n", "neither cents nor a ratio" },
        { "absurd cents", "desc\n1\n1e300.\n", "not a number of cents" },
        { "far away", "desc\n1\n50000.0\n", "more than ten octaves" },
        { "period below 1/1", "desc\n2\n100.0\n-100.0\n", "must lie above 1/1" },
        { "unison period", "desc\n1\n1/1\n", "must lie above 1/1" },
        { "huge count", "desc\n99999999\n", "at most 1024" },
        { "binary junk", std::string ("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "not text" },
        { "words for pitches", "desc\n2\nhello\nworld\n", "pitch 1: 'hello'" },
    };

    for (const auto& c : cases)
    {
        ScalaScale scale;
        // A sentinel description shows whether a failed read touched the scale.
        scale.description = "kept";
        const auto problem = readScalaScale (c.text, scale);
        // Only a phrase is required, and the message must stay on one line.
        EXPECT_NE (problem.find (c.expected), std::string::npos) << c.name << ": " << problem;
        EXPECT_EQ (problem.find ('\n'), std::string::npos) << c.name;
        EXPECT_EQ (scale.description, "kept") << c.name;
    }
}

TEST (ScalaFiles, MappingsReadTheirHeaderAndEntries)
{
    KeyboardMapping m;
    ASSERT_EQ (readKeyboardMapping (test::scala::whiteKeysFromC, m), "");
    EXPECT_EQ (m.size, 12);
    EXPECT_EQ (m.middleKey, 60);
    EXPECT_EQ (m.referenceKey, 60);
    EXPECT_DOUBLE_EQ (m.referenceFrequency, 261.6255653);
    EXPECT_EQ (m.octaveDegree, 7);
    // The white keys C, D, E, F, G, A and B take degrees 0–6, and each 'x' becomes −1, an unmapped
    // key.
    const std::vector<int> expected { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    EXPECT_EQ (m.degrees, expected);

    // Entries left out at the end are unmapped keys.
    ASSERT_EQ (readKeyboardMapping ("4\n0\n127\n60\n60\n261.6\n4\n0\n1\n", m), "");
    const std::vector<int> shortMap { 0, 1, -1, -1 };
    EXPECT_EQ (m.degrees, shortMap);
}

TEST (ScalaFiles, BadMappingsAreRejectedWithOneLineAndChangeNothing)
{
    struct Case { const char* name; std::string text; const char* expected; };
    const Case cases[] = {
        { "empty", "", "ends before its map size" },
        { "missing reference frequency", "0\n0\n127\n60\n69\n", "ends before its reference frequency" },
        { "missing octave degree", "0\n0\n127\n60\n69\n440.0\n", "ends before its formal octave degree" },
        { "negative size", "-1\n0\n127\n60\n69\n440.0\n0\n", "map size -1" },
        { "key beyond MIDI", "0\n0\n200\n60\n69\n440.0\n0\n", "last key 200 is not a MIDI key" },
        { "first above last", "0\n100\n20\n60\n69\n440.0\n0\n", "first key lies above" },
        { "zero frequency", "0\n0\n127\n60\n69\n0\n0\n", "out of range" },
        { "absurd frequency", "0\n0\n127\n60\n69\n1e30\n0\n", "out of range" },
        { "frequency not a number", "0\n0\n127\n60\n69\nA440\n0\n", "is not a number" },
        { "bad entry", "2\n0\n127\n60\n60\n261.6\n2\n0\ny\n", "map entry 1 'y'" },
        { "binary junk", std::string ("\0\1\2\3", 4), "not text" },
    };

    for (const auto& c : cases)
    {
        KeyboardMapping m;
        // 42 is a sentinel: a failed read must leave the mapping as it was.
        m.middleKey = 42;
        const auto problem = readKeyboardMapping (c.text, m);
        EXPECT_NE (problem.find (c.expected), std::string::npos) << c.name << ": " << problem;
        EXPECT_EQ (problem.find ('\n'), std::string::npos) << c.name;
        EXPECT_EQ (m.middleKey, 42) << c.name;
    }
}
} // namespace
} // namespace dolm
