// The processor's state as a host and the preset manager see it: save and restore through the
// real processor, the start-up sound, and restoring while the audio thread runs.

#include "presets/PresetFormat.h"
#include "processor/VoiceTestSupport.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <thread>

namespace dolm
{
namespace
{
/** A user preset file "User Presets/<name>.dolmpreset" holding the built-in default state. */
void writeUserPreset (const test::TemporaryDataFolders& folders, const juce::String& name)
{
    // The folder lies under the temporary user base, so a processor made afterwards lists the file
    // in its root user category.
    auto folder = folders.userBase().getChildFile ("Morvellan/Dolm/User Presets");
    folder.createDirectory();
    const auto blob = lookupResource (ResourceNames::defaultState);
    // Wrapped the same way as the factory presets, so the file holds the built-in default state in
    // preset-file form.
    const auto wrapped = wrapPresetData (blob.data, blob.size);
    folder.getChildFile (name + ".dolmpreset").replaceWithData (wrapped.getData(), wrapped.getSize());
}

/** Copies the built factory presets into the private shared folder, as an install does. */
bool installFactoryPresets (const test::TemporaryDataFolders& folders)
{
    // Returns false when the build produced no factory presets or the copy fails; the caller then
    // skips its test.
    const auto built = test::builtContentFolder().getChildFile ("Morvellan/Dolm/Factory Presets");
    return built.isDirectory()
        && built.copyDirectoryTo (folders.sharedProductFolder().getChildFile ("Factory Presets"));
}

// Every parameter's normalised value in index order, so two instances can be compared in one
// assertion.
std::vector<float> parameterValues (const BramorAudioProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < numParameters; ++i)
        values.push_back (p.getNormalisedValue (i));
    return values;
}
} // namespace

TEST (ProcessorState, HostStateRestoresEverythingInAFreshInstance)
{
    test::SyntheticSingerFolders folders;
    writeUserPreset (folders, "Evening");

    BramorAudioProcessor original;
    auto& library = original.getPresetLibrary();
    const int userCategory = library.getRootUserCategoryIndex();
    // Index 0 is Evening, the only user preset written, so the restored instance should name it.
    ASSERT_TRUE (library.setCurrentPreset (userCategory, 0));

    juce::Random random (7);
    for (int i = 0; i < numParameters; ++i)
        original.getParameterAt (i).setValueNotifyingHost (random.nextFloat());
    original.setLegatoMode (! original.getLegatoMode());
    original.setReverbType (4);
    original.setRoomType (3);
    original.applyLfoShapes ({ 3, 2, 1, 0 });
    original.setCtrlSource (1, 74);
    original.setCtrlSource (2, -2);

    juce::MemoryBlock state;
    original.getStateInformation (state);
    // 308 bytes: the host form with the current preset's words, 8 more than the 300 of
    // getPresetData in the next test.
    EXPECT_EQ (state.getSize(), 308u);

    BramorAudioProcessor restored;
    // Invalidated first, so a valid current preset afterwards can only come from the state.
    restored.getPresetLibrary().invalidateCurrentPreset();
    restored.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (parameterValues (restored), parameterValues (original));
    EXPECT_EQ (restored.getLegatoMode(), original.getLegatoMode());
    EXPECT_EQ (restored.getReverbType(), 4);
    EXPECT_EQ (restored.getRoomType(), 3);
    for (int lfo = 0; lfo < 4; ++lfo)
        EXPECT_EQ (restored.getLfoShape (lfo), 3 - lfo);
    // The voice type is never changed here, so 0 is the value carried across.
    EXPECT_EQ (restored.getVoiceType(), 0);
    EXPECT_EQ (restored.getCtrlSource (1), 74);
    EXPECT_EQ (restored.getCtrlSource (2), -2);

    const auto& current = restored.getPresetLibrary().getCurrentPreset();
    EXPECT_TRUE (current.valid);
    EXPECT_EQ (current.name, "Evening");
    // A restore must not leave the instance suspended.
    EXPECT_FALSE (restored.isSuspended());
}

TEST (ProcessorState, PresetDataLeavesControllerSourcesAndCurrentPresetAlone)
{
    test::SyntheticSingerFolders folders;
    writeUserPreset (folders, "Evening");
    BramorAudioProcessor p;
    auto& library = p.getPresetLibrary();
    ASSERT_TRUE (library.setCurrentPreset (library.getRootUserCategoryIndex(), 0));

    p.setCtrlSource (1, 11);
    p.setCtrlSource (2, 2);
    p.setReverbType (1);
    auto preset = p.getPresetData();
    // The preset form, without the current preset's words.
    EXPECT_EQ (preset.getSize(), 300u);

    p.setCtrlSource (1, 21);
    p.setCtrlSource (2, 22);
    p.setReverbType (5);
    // Invalidated so the last check shows the preset data does not make any preset current.
    library.invalidateCurrentPreset();
    p.setPresetData (preset.getData(), preset.getSize());

    EXPECT_EQ (p.getReverbType(), 1);
    // 21 and 22 were set after saving, and the preset data leaves them in place.
    EXPECT_EQ (p.getCtrlSource (1), 21);
    EXPECT_EQ (p.getCtrlSource (2), 22);
    EXPECT_FALSE (library.getCurrentPreset().valid);
}

TEST (ProcessorState, StartsWithTheFactoryStartUpPresetWhenInstalled)
{
    test::SyntheticSingerFolders folders;
    // Factory presets exist only when the content was built; otherwise the test is skipped rather
    // than failed.
    if (! installFactoryPresets (folders))
        GTEST_SKIP() << "factory presets not built";

    BramorAudioProcessor p;
    const auto& current = p.getPresetLibrary().getCurrentPreset();
    EXPECT_TRUE (current.valid);
    EXPECT_EQ (current.name, "Mixed Voices");
    const auto* category = p.getPresetLibrary().getCategory (current.categoryIndex);
    ASSERT_NE (category, nullptr);
    EXPECT_EQ (category->displayName, "General");
    EXPECT_FALSE (p.isSuspended());
}

TEST (ProcessorState, StartsFromTheBuiltInStateWithoutFactoryPresets)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor p;

    const auto& current = p.getPresetLibrary().getCurrentPreset();
    // With no factory file the start-up state comes from the built-in resource, which names Mixed
    // Voices but matches no listed preset.
    EXPECT_FALSE (current.valid);
    EXPECT_EQ (current.name, "Mixed Voices");

    // The built-in state's own values: legato off, pitch LFO "Square", Ctrl 2 on channel
    // pressure, room "Spacey".
    EXPECT_FALSE (p.getLegatoMode());
    EXPECT_EQ (p.getLfoShape (0), 2);
    EXPECT_EQ (p.getCtrlSource (1), 1);
    EXPECT_EQ (p.getCtrlSource (2), -1);
    EXPECT_EQ (p.getRoomType(), 2);
    EXPECT_FLOAT_EQ (p.getNormalisedValue (Param::voiceFluctuation), 0.3925f);
    EXPECT_FALSE (p.isSuspended());
}

TEST (ProcessorState, EmptyOrCorruptHostStateNeverBreaksTheInstance)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor p;
    // Prepared so processBlock can run between the restores below.
    p.prepareToPlay (48000.0, 256);
    const auto before = parameterValues (p);

    p.setStateInformation (nullptr, 0);
    // A null pointer and an empty string, each with size zero, must leave every parameter as it
    // was.
    p.setStateInformation ("", 0);
    EXPECT_EQ (parameterValues (p), before);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int round = 0; round < 20; ++round)
    {
        // Junk of 0 to 399 bytes from a fixed seed; after each restore one block must still give
        // only finite samples.
        juce::MemoryBlock junk ((size_t) random.nextInt (400), false);
        random.fillBitsRandomly (junk.getData(), junk.getSize());
        p.setStateInformation (junk.getData(), (int) junk.getSize());
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

// Restoring a state while the host's audio thread keeps calling processBlock (as hosts do,
// under the processor's callback lock). Runs under ThreadSanitizer in CI.
TEST (ProcessorStateConcurrency, RestoreWhileProcessing)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor p;
    p.prepareToPlay (48000.0, 128);

    std::vector<juce::MemoryBlock> states;
    for (int variant = 0; variant < 4; ++variant)
    {
        for (int i = 0; i < numParameters; ++i)
            p.getParameterAt (i).setValueNotifyingHost ((float) ((i * 7 + variant * 13) % 10) / 10.0f);
        p.setLegatoMode (variant % 2 == 0);
        p.setReverbType (variant);
        p.setRoomType (variant);
        p.applyLfoShapes ({ variant, 3 - variant, variant, 0 });
        juce::MemoryBlock state;
        p.getStateInformation (state);
        states.push_back (state);
    }

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int block = 0;
        while (! stop.load())
        {
            midi.clear();
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 90), 3);
            if (block % 8 == 5)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            // Holds the callback lock and skips suspended blocks as a host does, so restores run
            // while this thread keeps rendering.
            const juce::ScopedLock sl (p.getCallbackLock());
            if (! p.isSuspended())
                p.processBlock (buffer, midi);
            ++block;
        }
    });

    // Forty restores cycle through the four states.
    for (int round = 0; round < 40; ++round)
    {
        const auto& state = states[(size_t) round % states.size()];
        p.setStateInformation (state.getData(), (int) state.getSize());
    }
    stop = true;
    audio.join();

    // The last round is 39, and 39 % 4 = 3 selects the variant saved with reverb type 3.
    EXPECT_EQ (p.getReverbType(), 3);
    // No restore leaves the processor suspended.
    EXPECT_FALSE (p.isSuspended());
}
} // namespace dolm
