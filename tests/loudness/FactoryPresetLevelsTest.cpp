// The factory presets stay levelled: on the reference phrase every one sings within a few LU of
// the others, and none passes -1 dBTP on the loud eight-note chord. Short renders of the passages
// dolm-loudness levels them on. The gains the tool works out from those figures must keep every
// preset under the tool's own ceiling on the loud chord (rendered again where a gain changes).

#include "PresetLevels.h"
#include "processor/BramorAudioProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace dolm::loudness
{
namespace
{
/** The preset with its "Output Gain" set to `gain`, as the preset would store it. */
juce::MemoryBlock withOutputGain (BramorAudioProcessor& processor, const FactoryPreset& preset, float gain)
{
    processor.setPresetData (preset.payload.getData(), preset.payload.getSize());
    auto& parameter = processor.getParameterAt (Param::outputGain);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (gain));
    return processor.getPresetData();
}
} // namespace

// One test, so that the presets are rendered once for both the shipped and the levelled gains.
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
    std::vector<PresetFigures> figures;
    for (const auto& preset : presets)
    {
        figures.push_back (measurePreset (preset, { Passage::phrase, Passage::denseChordLoud }, error));
        ASSERT_TRUE (error.empty()) << error;
        const double lufs = figures.back()[Passage::phrase].integratedLufs;
        const double peak = figures.back()[Passage::denseChordLoud].truePeakDbtp;
        table << preset.label() << ": " << juce::String (lufs, 1) << " LUFS, " << juce::String (peak, 1) << " dBTP\n";

        EXPECT_LE (peak, -1.0) << preset.label() << " has no headroom on a dense chord";
        quietest = std::min (quietest, lufs);
        loudest = std::max (loudest, lufs);
        if (preset.isStartUpPreset())
            startUp = lufs;
    }

    EXPECT_LE (loudest - quietest, 4.0) << table;
    EXPECT_GT (startUp, -30.0) << "the start-up preset is far too quiet\n" << table;

    // The levelled gains on the loud chord: every preset under the ceiling, at the peak the tool
    // reports. A preset whose gain changes is rendered again with its new gain.
    const LevelGoals goals;
    const auto levelled = level (presets, figures, goals);
    ASSERT_EQ (levelled.size(), presets.size());
    std::unique_ptr<BramorAudioProcessor> gainWriter;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (presets[i].label() + ": levelled gain " + juce::String (levelled[i].gain, 3) + " (shipped "
                      + juce::String (presets[i].outputGain, 3) + ")");
        EXPECT_GT (levelled[i].gain, 0.0f);
        EXPECT_LE (levelled[i].gain, 1.0f);

        double peak = figures[i][Passage::denseChordLoud].truePeakDbtp;
        if (levelled[i].gain != presets[i].outputGain)
        {
            if (gainWriter == nullptr)
                gainWriter = std::make_unique<BramorAudioProcessor>();
            const auto audio = renderPassage (withOutputGain (*gainWriter, presets[i], levelled[i].gain), Passage::denseChordLoud, error);
            ASSERT_TRUE (error.empty()) << error;
            peak = measureStereo (audio.getReadPointer (0), audio.getReadPointer (1), (size_t) audio.getNumSamples(), referenceRate).truePeakDbtp;
        }
        EXPECT_LE (peak, goals.truePeakCeiling + 0.005) << "over the ceiling on the loud chord";
        EXPECT_NEAR (peak, levelled[i].chordTruePeak, 0.05) << "not the peak the tool reports";
    }
}
} // namespace dolm::loudness
