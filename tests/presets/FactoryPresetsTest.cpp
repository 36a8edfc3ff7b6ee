/*
 * Checks the preset content the build produces. It points the library's shared data base at the
 * built content folder, then checks the category order and that the startup preset sits first. It
 * also checks that every listed factory file is a well-formed wrapped preset whose sound differs
 * from all others.
 */
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dolm
{
TEST (FactoryPresets, BuiltContentHoldsTheStartupPresetAndDistinctSounds)
{
    const auto content = test::builtContentFolder();
    ASSERT_TRUE (content.isDirectory()) << "the build has not produced the content folder";
    ASSERT_TRUE (content.getChildFile ("Morvellan/Dolm/Factory Presets/01_General/01_Mixed Voices.dolmpreset").existsAsFile());

    test::TemporaryDataFolders folders; // restores the shared base when it goes
    // Overwrite flag 1 replaces any value already set. This must run before the library is built
    // on the next line, because the library scans its folders when it is constructed.
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
    PresetLibrary library;

    juce::StringArray categories;
    for (const auto& c : library.getCategories())
        categories.add (c.displayName);
    EXPECT_EQ (categories, juce::StringArray ({ "General", "Choir Pads", "Solo Voices", "Ensembles", "Textures",
                                                "User Presets" }));

    ASSERT_TRUE (library.selectPresetByName ("General", "Mixed Voices"));
    EXPECT_EQ (library.getCurrentPreset().categoryIndex, 0);
    EXPECT_EQ (library.getCurrentPreset().presetIndex, 0);

    std::vector<juce::MemoryBlock> sounds;
    for (const auto& category : library.getCategories())
    {
        for (const auto& entry : category.presets)
        {
            // Display names must have lost both the numeric prefix and the file extension.
            EXPECT_FALSE (entry.name.containsAnyOf ("_.")) << entry.path;
            const auto bytes = library.readPresetFile (entry.categoryIndex, entry.presetIndex);
            ASSERT_TRUE (bytes.has_value()) << entry.path;
            // 316 is the 16-byte header plus a 300-byte payload, so a raw 312-byte file would fail
            // here.
            EXPECT_EQ (bytes->getSize(), 316u) << entry.path;
            const auto payload = unwrapPresetData (*bytes);
            ASSERT_TRUE (payload.has_value()) << entry.path;
            const juce::MemoryBlock sound (payload->data, payload->size);
            // Each new sound is compared with every earlier one, so n presets cost about n²/2
            // comparisons.
            for (const auto& other : sounds)
                EXPECT_NE (sound, other) << entry.path << " repeats another preset";
            sounds.push_back (sound);
        }
    }
    // With fewer than 15 presets, a content folder that ships too few sounds would still pass the
    // loop above; this check catches it.
    EXPECT_GE (sounds.size(), 15u);
}
} // namespace dolm
