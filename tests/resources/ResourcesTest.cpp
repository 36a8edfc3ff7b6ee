/*
 * Checks the embedded resource lookup. Each named resource returns a fixed byte size, and unknown,
 * near-miss or null names return no data. The name hash is the multiply-by-31 string hash, and the
 * default state holds known values at fixed byte offsets.
 */
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dolm
{
TEST (Resources, CarriedResourcesHaveTheirExactSizes)
{
    // The six presets are 108 bytes each, the four waveforms 128 bytes each, and the default state
    // 312 bytes.
    const std::pair<const char*, std::size_t> cases[] = {
        { "normal_drp", 108 }, { "dark_drp", 108 }, { "bright_drp", 108 },
        { "cold_drp", 108 }, { "warm_drp", 108 }, { "boomy_drp", 108 },
        { "COSINE_MAXED_cwv", 128 }, { "TRIANGLE_MAXED_cwv", 128 },
        { "SQUARE_MAXED_cwv", 128 }, { "SAW_MAXED_cwv", 128 },
        { ResourceNames::defaultState, 312 },
    };
    for (auto [name, size] : cases)
        EXPECT_EQ (lookupResource (name).size, size) << name;

    // The fonts are only checked to be larger than 10000 bytes; their exact sizes aren't pinned.
    for (auto* font : { ResourceNames::fontRegular, ResourceNames::fontSemiBold, ResourceNames::fontMonoSemiBold })
        EXPECT_GT (lookupResource (font).size, 10000u) << font;
}

TEST (Resources, UnknownAndEmptyNamesGiveNothing)
{
    // The near-misses (a prefix, a trailing underscore, uppercase) show the lookup is exact and
    // case-sensitive.
    for (const char* name : { "", "normal", "normal_drp_", "NORMAL_DRP", "home_office" })
    {
        auto r = lookupResource (name);
        EXPECT_EQ (r.size, 0u) << name;
        EXPECT_EQ (r.data, nullptr) << name;
    }
    // A null name gives size 0 rather than failing.
    EXPECT_EQ (lookupResource (nullptr).size, 0u);
}

TEST (Resources, NameHashIsTheThirtyOneMultiplierHash)
{
    EXPECT_EQ (resourceNameHash (""), 0u);
    EXPECT_EQ (resourceNameHash ("a"), 97u);
    // Worked example: "ab" = 31 × 97 + 98 = 3105.
    EXPECT_EQ (resourceNameHash ("ab"), 31u * 97u + 98u);
    uint32_t h = 0;
    for (const char* c = "normal_drp"; *c; ++c)
        h = 31u * h + (uint32_t) *c;
    EXPECT_EQ (resourceNameHash ("normal_drp"), h);
}

TEST (Resources, DefaultStateHoldsItsSettingsWords)
{
    auto r = lookupResource (ResourceNames::defaultState);
    ASSERT_EQ (r.size, 312u);
    int32_t words[13];
    // Byte 260 is word 65 (260 / 4). Thirteen 4-byte words take bytes 260 to 311, the end of the
    // 312-byte resource. memcpy avoids reading an int through a misaligned pointer.
    std::memcpy (words, static_cast<const char*> (r.data) + 260, sizeof (words));
    const int32_t expected[13] = { 0, 0, 2, 0, 0, 0, 0, 1, -1, 2, 0, 1, 1 };
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (words[i], expected[i]) << "word " << 65 + i;
    float first;
    // Byte offset 8 is word 2, read as a float.
    std::memcpy (&first, static_cast<const char*> (r.data) + 2 * 4, 4);
    EXPECT_FLOAT_EQ (first, 0.3925f);
}
} // namespace dolm
