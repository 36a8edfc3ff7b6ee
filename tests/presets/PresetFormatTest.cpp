/*
 * Pins down the preset file format: which byte blocks unwrap to a payload and where that payload
 * lies, and the layout of the 16-byte header. It also covers how file and folder names become
 * display names, the name hash, and which names may become preset files. The table-driven tests
 * tag each failure with its case text, so one run reports every mismatch.
 */
#include "presets/PresetFiles.h"
#include "presets/PresetFormat.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (PresetFormat, UnwrapAcceptsExactlyTheValidForms)
{
    // Builds a wrapped block of `length` bytes in all, then overwrites the little-endian size
    // field at bytes 12 to 15. For field 320 (0x140) the bytes become 0x40, 0x01, 0, 0, which no
    // longer matches the 316 bytes present.
    auto wrappedWithSizeField = [] (size_t length, uint32_t field) {
        auto block = test::wrapped (test::payloadOf (length - 16, 3));
        for (int b = 0; b < 4; ++b)
            block[(size_t) (12 + b)] = (char) (field >> (8 * b));
        return block;
    };

    struct Case { const char* what; juce::MemoryBlock bytes; bool valid; size_t payloadSize; };
    // Only two forms pass: a wrapped block whose size field equals its real size and that has at
    // least one payload byte, and a raw payload of exactly 312 bytes. A raw 300-byte block fails
    // even though 300 is the usual wrapped payload size.
    const Case cases[] = {
        { "wrapped 316, field 316", wrappedWithSizeField (316, 316), true, 300 },
        { "wrapped 316, field 320", wrappedWithSizeField (316, 320), false, 0 },
        { "wrapped 17, field 17", wrappedWithSizeField (17, 17), true, 1 },
        { "header only", test::wrapped ({}), false, 0 },
        { "raw 312", test::payloadOf (312, 1), true, 312 },
        { "raw 311", test::payloadOf (311, 1), false, 0 },
        { "raw 313", test::payloadOf (313, 1), false, 0 },
        { "raw 300", test::payloadOf (300, 1), false, 0 },
        { "3 bytes of magic", juce::MemoryBlock ("vro", 3), false, 0 },
        { "empty", juce::MemoryBlock(), false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto payload = unwrapPresetData (c.bytes);
        ASSERT_EQ (payload.has_value(), c.valid) << c.what;
        if (payload)
        {
            EXPECT_EQ (payload->size, c.payloadSize) << c.what;
            // The payload must end where the input ends, so it is a view into the input rather
            // than a copy; in the wrapped 316-byte case it begins 16 bytes in.
            EXPECT_EQ (static_cast<const char*> (payload->data) + payload->size,
                       static_cast<const char*> (c.bytes.getData()) + c.bytes.getSize()) << c.what;
        }
    }
}

TEST (PresetFormat, WrappedHeaderLayout)
{
    const auto block = test::wrapped (test::payloadOf (300, 9));
    ASSERT_EQ (block.getSize(), 316u);
    const auto* b = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b, 8), "vroM7eqZ");
    // Bytes 8 to 10 are summed to check that all three are zero at once.
    EXPECT_EQ ((int) b[8] + b[9] + b[10], 0);
    EXPECT_EQ (b[11], 1);
    EXPECT_EQ (b[12] | (b[13] << 8) | (b[14] << 16) | (b[15] << 24), 316);
}

TEST (PresetFormat, DisplayNames)
{
    struct Case { const char* name; bool keepWhole; const char* shown; };
    // Without keepWhole, a name must carry a prefix up to its first underscore, which is dropped
    // along with the extension; otherwise it shows as "Unknown name". With keepWhole, only the
    // extension goes and any remaining dots are removed.
    const Case cases[] = {
        { "03_Soft Choir.dolmpreset", false, "Soft Choir" },
        { "01_General", false, "General" },
        { "Pads", false, "Unknown name" },
        { "Pads.dolmpreset", false, "Unknown name" },
        { "My.Take.dolmpreset", true, "MyTake" },
        { "01_My_Take.dolmpreset", false, "My_Take" },
        { "_Lead.dolmpreset", false, "Lead" },
        { "01__x", false, "_x" },
        { "Mine.dolmpreset", true, "Mine" },
        { "No extension", true, "No extension" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetDisplayName (c.name, c.keepWhole), juce::String (c.shown)) << c.name;
}

TEST (PresetFormat, NameHashUsesCodePointsWithWrapAround)
{
    EXPECT_EQ (nameHash ({}), 0);
    EXPECT_EQ (nameHash ("a"), 97);
    EXPECT_EQ (nameHash ("ab"), 97 * 31 + 98);
    EXPECT_EQ (nameHash (juce::String::fromUTF8 ("\xc3\xa9")), 0xe9); // one code point, two UTF-8 bytes

    // Unsigned arithmetic makes the overflow wrap by definition; the result is then read as signed
    // to match the hash's type.
    uint32_t expected = 0;
    for (char c : std::string ("Mixed Voices in a long name"))
        expected = 31u * expected + (uint32_t) c;
    EXPECT_EQ (nameHash ("Mixed Voices in a long name"), (int32_t) expected);
}

TEST (PresetFormat, UnsafePresetNamesAreRefused)
{
    const char* unsafe[] = { "", "   ", ".", "..", "../escape", "a/b", "a\\b", "/abs", "a<b", "a>b", "a:b",
                             "a\"b", "a|b", "a?b", "a*b", "tab\there", "new\nline", "trailing.", "trailing ",
                             "CON", "nul.x", "com1", "LPT9" };
    for (auto* name : unsafe)
        EXPECT_FALSE (isSafePresetName (juce::String::fromUTF8 (name))) << name;
    EXPECT_FALSE (isSafePresetName (juce::String::repeatedString ("x", 201)));

    // Reserved device names are refused only as the whole name or before a dot, so "Con Brio" and
    // "COM10" pass. A leading space or inner dots are allowed, where a trailing one is not.
    const char* safe[] = { "Aah", "My Choir 2", " leading space", "My.Take", "..dots inside", "Con Brio",
                           "COM10", "\xc3\x89t\xc3\xa9" };
    for (auto* name : safe)
        EXPECT_TRUE (isSafePresetName (juce::String::fromUTF8 (name))) << name;
}
} // namespace dolm
