// The factory presets stay levelled: on the reference phrase every one sings within a few LU of
// the others, and none passes -1 dBTP on the loud eight-note chord. Short renders of the passages
// dolm-loudness levels them on.

#include "PresetLevels.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace dolm::loudness
{
TEST (FactoryPresetLevels, EvenLoudnessOnThePhraseAndHeadroomOnTheDenseChord)
{
    if (! test::builtPresetsAndSingersPresent())
        GTEST_SKIP() << "the build has not produced the factory presets and singer material";
    test::BuiltContentFolders folders;

    std::string error;
    const auto presets = readFactoryPresets (error);
    ASSERT_GE (presets.size(), 15u) << error;

    double quietest = 0.0, loudest = -200.0, startUp = 0.0;
    juce::String table;
    for (const auto& preset : presets)
    {
        const auto figures = measurePreset (preset, { Passage::phrase, Passage::denseChordLoud }, error);
        ASSERT_TRUE (error.empty()) << error;
        const double lufs = figures[Passage::phrase].integratedLufs;
        const double peak = figures[Passage::denseChordLoud].truePeakDbtp;
        table << preset.label() << ": " << juce::String (lufs, 1) << " LUFS, " << juce::String (peak, 1) << " dBTP\n";

        EXPECT_LE (peak, -1.0) << preset.label() << " has no headroom on a dense chord";
        quietest = std::min (quietest, lufs);
        loudest = std::max (loudest, lufs);
        if (preset.isStartUpPreset())
            startUp = lufs;
    }

    EXPECT_LE (loudest - quietest, 4.0) << table;
    EXPECT_GT (startUp, -30.0) << "the start-up preset is far too quiet\n" << table;
}
} // namespace dolm::loudness
