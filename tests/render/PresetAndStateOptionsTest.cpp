// dolm-render and the sound's sources: state files, presets (from a file or the library), and the
// listings that tell a user what to pass.

#include "processor/VoiceTestSupport.h"

#include "presets/PresetFormat.h"
#include "render/RenderProcess.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>

namespace dolm
{
namespace
{
using test::peakOf;
using test::runRenderer;


/** Singer material, a factory category "Choirs" with a silent and a sounding preset, a user
    preset, and a state file and a preset file of a silent sound beside a MIDI note. */
class RenderSources : public ::testing::Test
{
protected:
    // Synthetic singer material lives as long as the fixture, so a render here has something to
    // sing unless a setting silences it.
    test::SyntheticSingerFolders folders;
    // TemporaryFile only supplies a fresh path; SetUp creates a folder there and TearDown removes
    // the folder with everything written into it.
    juce::TemporaryFile tempDir;
    juce::File dir, midiFile, out, silentState, silentPresetFile;

    void SetUp() override
    {
        dir = tempDir.getFile();
        ASSERT_TRUE (dir.createDirectory());
        midiFile = dir.getChildFile ("note.mid");
        out = dir.getChildFile ("out.wav");
        ASSERT_TRUE (test::writeOneNoteMidi (midiFile));

        // The sounding preset data is read before the output gain is lowered, so `sounding` keeps
        // the default gain and `silent` differs only by an output gain of zero.
        BramorAudioProcessor processor (std::make_unique<StandardErrorReporter>());
        const auto sounding = processor.getPresetData();
        test::setPlain (processor, Param::outputGain, 0.0f);
        const auto silent = processor.getPresetData();
        // The state is captured after the gain change, so the state file renders as silence just
        // like the silent preset.
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        silentState = dir.getChildFile ("silent.state");
        silentPresetFile = dir.getChildFile ("Hush.dolmpreset");
        ASSERT_TRUE (silentState.replaceWithData (state.getData(), state.getSize()));
        writePreset (silentPresetFile, silent);

        // Category and preset names carry numeric prefixes on disk; the listing test expects them
        // dropped, so "01_Choirs/02_Hush" is reached as "Choirs/Hush".
        auto choirs = folders.sharedProductFolder().getChildFile ("Factory Presets/01_Choirs");
        writePreset (choirs.getChildFile ("01_Aah.dolmpreset"), sounding);
        writePreset (choirs.getChildFile ("02_Hush.dolmpreset"), silent);
        // A user preset, listed under "User Presets" and reached as "User Presets/Mine".
        writePreset (folders.userBase().getChildFile ("Morvellan/Dolm/User Presets/Mine.dolmpreset"), sounding);
    }

    void TearDown() override { dir.deleteRecursively(); }

    // Stores a processor payload in the preset file form with wrapPresetData, creating the parent
    // folder first because the category and user folders do not exist yet.
    static void writePreset (const juce::File& file, const juce::MemoryBlock& payload)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        const auto wrapped = wrapPresetData (payload.getData(), payload.getSize());
        ASSERT_TRUE (file.replaceWithData (wrapped.getData(), wrapped.getSize()));
    }

    /** Renders the note with extra options; the output's peak, or -1 when the render failed. */
    float renderPeak (juce::StringArray options)
    {
        // The old output is deleted first, so a failed render cannot leave a previous file behind
        // to be measured.
        out.deleteFile();
        // Caller options come first and the positional MIDI and output paths last; a 0.3 s fixed
        // tail keeps each render short.
        options.addArray ({ "--quiet", "--tail", "0.3", midiFile.getFullPathName(), out.getFullPathName() });
        const auto r = runRenderer (options);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        // -1 can never be a peak, so a failed render cannot pass a check for exactly 0.
        return r.exitCode == 0 ? peakOf (out) : -1.0f;
    }
};
} // namespace

TEST_F (RenderSources, StatesAndPresetsShapeTheSound)
{
    // With no source option the processor's defaults sound, giving a peak above 1e-3.
    EXPECT_GT (renderPeak ({}), 1.0e-3f);
    EXPECT_GT (renderPeak ({ "--preset", "Choirs/Aah" }), 1.0e-3f);
    EXPECT_GT (renderPeak ({ "--preset", "User Presets/Mine" }), 1.0e-3f);

    // Exactly zero, not merely small: an output gain of zero leaves every sample at 0.
    EXPECT_EQ (renderPeak ({ "--state", silentState.getFullPathName() }), 0.0f);
    EXPECT_EQ (renderPeak ({ "--preset", "Choirs/Hush" }), 0.0f);
    // A preset can be named by its library path or by a file path.
    EXPECT_EQ (renderPeak ({ "--preset", silentPresetFile.getFullPathName() }), 0.0f);

    // Order: the preset follows the state, and --set follows both.
    EXPECT_GT (renderPeak ({ "--state", silentState.getFullPathName(), "--preset", "Choirs/Aah" }), 1.0e-3f);
    // The Hush preset alone is silent; Output Gain=0.8 applied after it makes the render sound
    // again.
    EXPECT_GT (renderPeak ({ "--preset", "Choirs/Hush", "--set", "Output Gain=0.8" }), 1.0e-3f);
}

TEST_F (RenderSources, AStateInPureIntonationSingsChordsInPureIntervals)
{
    // Legato off and pure tuning with a 0.05 s glide are set before the state is taken, so the
    // state file carries both.
    BramorAudioProcessor processor (std::make_unique<StandardErrorReporter>());
    processor.setLegatoMode (false);
    TuningSettings pure;
    pure.mode = TuningMode::pure;
    pure.glideSeconds = 0.05;
    // setTuning returns an empty string when it accepts the settings.
    ASSERT_EQ (processor.setTuning (pure), "");
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto stateFile = dir.getChildFile ("pure.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // C major held for a second, sung with a steady pitch.
    juce::MidiMessageSequence track;
    // All three notes start at tick 0 and stop at tick 1920, which at 960 ticks a quarter and 120
    // bpm is one second.
    for (int note : { 60, 64, 67 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 1920.0);
    }
    const auto chordFile = dir.getChildFile ("chord.mid");
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        juce::FileOutputStream stream (chordFile);
        ASSERT_TRUE (stream.openedOk() && midi.writeTo (stream));
    }
    // Randomness, fluctuation and the pitch LFO are zeroed to hold each pitch steady, and room and
    // reverb levels are zeroed so no reflected sound blurs the spectral peaks.
    const auto r = runRenderer ({ "--state", stateFile.getFullPathName(), "--set", "Voice Randomness=0", "--set", "Voice Fluctuation=0",
                                  "--set", "Pitch LFO Range=0", "--set", "Room Level=0", "--set", "Reverb Level=0", "--quiet",
                                  chordFile.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (out), true));
    ASSERT_NE (reader, nullptr);
    // The analysed span runs from 0.2 s to 0.9 s, after the onset and the 0.05 s glide and before
    // the notes end at 1 s; only the first `to` samples are read.
    const int from = (int) (0.2 * reader->sampleRate), to = (int) (0.9 * reader->sampleRate);
    juce::AudioBuffer<float> audio (2, to);
    reader->read (&audio, 0, to, 0, true, true);
    const float* x = audio.getReadPointer (0);
    // Each note's frequency is searched near its equal-tempered frequency, and E and G are
    // measured in cents from the measured C rather than from a fixed reference.
    const double c = test::peakFrequency (x, from, to, test::noteFrequency (60), reader->sampleRate);
    // 386.31 cents is the 5/4 major third (1200·log2 1.25), about 14 cents below the
    // equal-tempered 400.
    EXPECT_NEAR (test::cents (test::peakFrequency (x, from, to, test::noteFrequency (64), reader->sampleRate), c), 386.31, 1.5);
    // 701.96 cents is the 3/2 fifth (1200·log2 1.5); the 1.5 cent tolerance still excludes the
    // equal-tempered 700.
    EXPECT_NEAR (test::cents (test::peakFrequency (x, from, to, test::noteFrequency (67), reader->sampleRate), c), 701.96, 1.5);
}

TEST_F (RenderSources, VoiceTypeOptionFollowsTheStateAndThePreset)
{
    // A state and a preset of the "Male" voice type, whose material is not installed (silence).
    auto asMale = [] (juce::MemoryBlock blob)
    {
        const int32_t male = 1;
        // Writes 1 into the 32-bit word at index 71, byte offset 284, which the range table below
        // names as the voice type; the blob is taken by value, so the caller's copy is untouched.
        std::memcpy (static_cast<char*> (blob.getData()) + 4 * 71, &male, 4);
        return blob;
    };
    BramorAudioProcessor processor (std::make_unique<StandardErrorReporter>());
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto maleState = dir.getChildFile ("male.state");
    const auto malePreset = dir.getChildFile ("Male.dolmpreset");
    const auto mixedState = dir.getChildFile ("mixed.state");
    // The unedited default state, kept for the case where the option rather than the state picks
    // Male.
    ASSERT_TRUE (mixedState.replaceWithData (state.getData(), state.getSize()));
    const auto male = asMale (state);
    ASSERT_TRUE (maleState.replaceWithData (male.getData(), male.getSize()));
    writePreset (malePreset, asMale (processor.getPresetData()));

    // Male material is not installed, so a state that selects it renders exact silence.
    EXPECT_EQ (renderPeak ({ "--state", maleState.getFullPathName() }), 0.0f);

    // Whatever the order on the command line, --voice-type comes after both.
    EXPECT_GT (renderPeak ({ "--voice-type", "Mixed", "--state", maleState.getFullPathName() }), 1.0e-3f);
    // Here the option follows the preset, while in the line before it precedes the state; in both
    // cases the option wins.
    EXPECT_GT (renderPeak ({ "--preset", malePreset.getFullPathName(), "--voice-type", "Mixed" }), 1.0e-3f);
    // The override works in the other direction too: --voice-type Male silences the default state.
    EXPECT_EQ (renderPeak ({ "--voice-type", "Male", "--state", mixedState.getFullPathName() }), 0.0f);
}

TEST_F (RenderSources, SetTakesTheValueAsText)
{
    // The output gain scales the whole render, so its text shows in the peak: "-6 dB" is half
    // of "0 dB" (the gain settles before the first block), and "-inf dB" is silence.
    const float full = renderPeak ({ "--format", "float32", "--preset", "Choirs/Aah", "--set", "Output Gain=0 dB" });
    // float32 output keeps the peaks from being rounded to an integer sample grid before their
    // ratio is taken.
    ASSERT_GT (full, 1.0e-3f);
    // -6 dB is 10^(-6/20) ≈ 0.501 of the 0 dB peak; the 1e-3 tolerance applies to that ratio.
    EXPECT_NEAR (renderPeak ({ "--format", "float32", "--preset", "Choirs/Aah", "--set", "Output Gain=-6 dB" }) / full,
                 std::pow (10.0f, -6.0f / 20.0f), 1.0e-3f);
    // Text values are parsed with their unit, and "-inf dB" means zero gain, hence exact silence.
    EXPECT_EQ (renderPeak ({ "--preset", "Choirs/Aah", "--set", "Output Gain=-inf dB" }), 0.0f);
}

TEST_F (RenderSources, RefusesWhatIsNotAStateOrAPresetWithOneLineAndNoFile)
{
    // A fixed seed gives the same 300 noise bytes on every run.
    juce::Random random (5);
    juce::MemoryBlock noise (300);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    const auto noiseFile = dir.getChildFile ("noise.state");
    noiseFile.replaceWithData (noise.getData(), noise.getSize());
    const auto shortFile = dir.getChildFile ("short.state");
    // Four bytes, matching no state size; the expected message quotes that size.
    shortFile.replaceWithText ("Dolm");
    const auto badPreset = dir.getChildFile ("bad.dolmpreset");
    // Text that is not a wrapped preset, for the second "not a preset file" case.
    badPreset.replaceWithText ("vroM7eqZ and then some");

    struct Case { juce::StringArray options; const char* message; };
    // Each case pairs a source option with a fragment of its refusal; valid MIDI and output paths
    // are appended, so only the source can fail, and a preset file passed as a state is pointed to
    // --preset.
    const Case cases[] = {
        { { "--state", noiseFile.getFullPathName() }, "not a state file" },
        { { "--state", shortFile.getFullPathName() }, "4 bytes is not the size of a state" },
        { { "--state", silentPresetFile.getFullPathName() }, "use --preset" },
        { { "--preset", noiseFile.getFullPathName() }, "not a preset file" },
        { { "--preset", badPreset.getFullPathName() }, "not a preset file" },
        { { "--preset", dir.getChildFile ("missing.dolmpreset").getFullPathName() }, "cannot read preset file" },
        { { "--preset", "Choirs/Ooh" }, "no preset 'Choirs/Ooh' in the preset library" },
        { { "--preset", "Aah" }, "no preset 'Aah'" },
    };

    for (const auto& c : cases)
    {
        auto args = c.options;
        args.addArray ({ midiFile.getFullPathName(), out.getFullPathName() });
        const auto r = runRenderer (args);
        EXPECT_NE (r.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // After trimming, the output must hold no line break: every refusal is a single line.
        EXPECT_FALSE (r.output.trim().containsChar ('\n')) << r.output;
        EXPECT_FALSE (out.exists()) << args.joinIntoString (" ");
    }
}

TEST_F (RenderSources, ListsThePresetLibraryAndTheParameters)
{
    // Only the fixture's presets appear: prefixes dropped, each category as a heading, each preset
    // indented two spaces under its full name, and the user folder marked "(user)".
    auto r = runRenderer ({ "--list-presets" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (r.output, "Choirs\n  Choirs/Aah\n  Choirs/Hush\nUser Presets (user)\n  User Presets/Mine\n");

    r = runRenderer ({ "--list-parameters" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // One header line, then one row per parameter in parameterTable order.
    const auto lines = juce::StringArray::fromLines (r.output.trimEnd());
    ASSERT_EQ (lines.size(), 1 + numParameters);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_TRUE (lines[i + 1].startsWith (parameterTable[(size_t) i].name)) << lines[i + 1];
    // The first 30 characters of a row hold the name; the rest holds the plain range, default,
    // unit, and the displayed range with its default.
    const auto row = [&] (int index) { return lines[index + 1].substring (30).trimEnd(); };
    EXPECT_EQ (row (Param::pitchLfoRate), "0.1 .. 10     1        Hz         0.100 Hz .. 10.000 Hz (default 1.000 Hz)");
    EXPECT_EQ (row (Param::pitchAdsrWeight), "-1 .. 1       0        %          -100.0% .. 100.0% (default 0.0%)");
    EXPECT_EQ (row (Param::dynamics), "0 .. 0.999    0.1      %          0.0% .. 99.9% (default 10.0%)");
    EXPECT_EQ (row (Param::pitchBendRange), "0 .. 24       2        semitones  0 .. 24 (default 2)");
    // The displayed range can differ from the plain one: gainAttack's plain 0.01..1 shows as 0.00
    // s .. 5.00 s.
    EXPECT_EQ (row (Param::gainAttack), "0.01 .. 1     0.2      s          0.00 s .. 5.00 s (default 0.20 s)");
    EXPECT_EQ (row (Param::spatialType), "0 .. 2        0                   Random pan, Panorama, Dubbing pan (default Random pan)");
    // The plain default 0.8 shows as -1.94 dB, since 20·log10 0.8 ≈ -1.938.
    EXPECT_EQ (row (Param::outputGain), "0 .. 1        0.8      dB         -inf dB .. 0.00 dB (default -1.94 dB)");
}

TEST (StateCheck, AcceptsStatesAndNamesTheFirstProblemOfAnythingElse)
{
    // What this program writes and ships is a state.
    const auto builtIn = lookupResource (ResourceNames::defaultState);
    // The built-in default state is 312 bytes, that is 78 four-byte words.
    ASSERT_EQ (builtIn.size, 312u);
    EXPECT_EQ (checkState (builtIn.data, builtIn.size), "");
    // Shipped preset files are checked only when the build's content folder exists; each must
    // unwrap and then hold a state that passes.
    if (const auto content = test::builtContentFolder(); content != juce::File())
        for (const auto& file : content.findChildFiles (juce::File::findFiles, true, "*.dolmpreset"))
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            const auto payload = unwrapPresetData (bytes);
            ASSERT_TRUE (payload.has_value()) << file.getFullPathName();
            EXPECT_EQ (checkState (payload->data, payload->size), "") << file.getFullPathName();
        }

    // Edits of the built-in state, one word at a time.
    auto edited = [&] (int word, auto value) {
        juce::MemoryBlock blob (builtIn.data, builtIn.size);
        // Overwrites one 32-bit word at byte offset 4·word in a fresh copy, so each edit is
        // checked against an otherwise unchanged built-in state.
        std::memcpy (static_cast<char*> (blob.getData()) + 4 * word, &value, 4);
        return checkState (blob.getData(), blob.getSize());
    };
    // Word 3 set to 1.0 is accepted: the top end of 0..1 is inclusive.
    EXPECT_EQ (edited (3, 1.0f), "");
    // -2 is the lowest Ctrl 1 source in word 72 and is accepted.
    EXPECT_EQ (edited (72, (int32_t) -2), "");
    EXPECT_EQ (edited (76, (int32_t) 123456), ""); // a preset identity is any pair of hashes
    // Float words are checked against 0..1 and reported by parameter name, so 1.5 in word 1 names
    // Dynamics.
    EXPECT_EQ (edited (1, 1.5f), "the value of \"Dynamics\" is not in 0..1");
    // NaN is refused by the same range check instead of passing through the comparisons.
    EXPECT_EQ (edited (64, std::numeric_limits<float>::quiet_NaN()), "the value of \"Ctrl1 to gain LFO range\" is not in 0..1");
    EXPECT_EQ (edited (0, -0.25f), "the value of \"Vowel\" is not in 0..1");
    // Integer setting words from index 65 onward are reported by setting name and offending value.
    EXPECT_EQ (edited (65, (int32_t) 2), "the legato 2 is out of range");
    EXPECT_EQ (edited (66, (int32_t) 6), "the reverb type 6 is out of range");
    EXPECT_EQ (edited (70, (int32_t) -1), "the gain LFO shape -1 is out of range");
    EXPECT_EQ (edited (71, (int32_t) 3), "the voice type 3 is out of range");
    EXPECT_EQ (edited (73, (int32_t) 128), "the Ctrl 2 source 128 is out of range");
    EXPECT_EQ (edited (74, (int32_t) 5), "the room type 5 is out of range");

    // Lengths: whole words, from the parameter values alone up to the factory form.
    EXPECT_EQ (checkState (builtIn.data, 260), "");
    // 260 bytes are 65 words, the float words 0..64 alone; 300 bytes are 75 words, ending at the
    // room type in word 74.
    EXPECT_EQ (checkState (builtIn.data, 300), "");
    // An empty state gets its own message instead of a size message.
    EXPECT_EQ (checkState (builtIn.data, 0), "it is empty");
    // 256 bytes is a whole number of words but not an accepted size; 301 is not a whole number of
    // words.
    EXPECT_EQ (checkState (builtIn.data, 256), "256 bytes is not the size of a state");
    EXPECT_EQ (checkState (builtIn.data, 301), "301 bytes is not the size of a state");
    const std::vector<char> longer (316, 0);
    // 316 bytes, one word beyond the 312-byte form, is refused by its size even though it is whole
    // words.
    EXPECT_EQ (checkState (longer.data(), longer.size()), "316 bytes is not the size of a state");
}
} // namespace dolm

namespace dolm
{
// Every setting word of a state has its own range: both ends are accepted, one step beyond
// either end is named.
TEST (StateCheck, EachSettingWordAcceptsItsWholeRangeAndNothingBeyond)
{
    const auto builtIn = lookupResource (ResourceNames::defaultState);
    // The same one-word edit as above, with integer values only, for the setting words.
    auto withWord = [&] (int word, int32_t value) {
        juce::MemoryBlock blob (builtIn.data, builtIn.size);
        std::memcpy (static_cast<char*> (blob.getData()) + 4 * word, &value, 4);
        return checkState (blob.getData(), blob.getSize());
    };

    struct Word { int index; const char* name; int32_t lowest, highest; };
    // Each lowest and highest is an inclusive bound; only the Ctrl sources reach below zero, down
    // to -2.
    const Word words[] = {
        { 65, "legato", 0, 1 },           { 66, "reverb type", 0, 5 },      { 67, "pitch LFO shape", 0, 3 },
        { 68, "vowel LFO shape", 0, 3 },  { 69, "dynamics LFO shape", 0, 3 }, { 70, "gain LFO shape", 0, 3 },
        { 71, "voice type", 0, 2 },       { 72, "Ctrl 1 source", -2, 127 }, { 73, "Ctrl 2 source", -2, 127 },
        { 74, "room type", 0, 4 },
    };
    for (const auto& w : words)
    {
        SCOPED_TRACE (w.name);
        EXPECT_EQ (withWord (w.index, w.lowest), "");
        EXPECT_EQ (withWord (w.index, w.highest), "");
        // One step outside each end, for example legato -1 and 2, must be reported with the word's
        // name and the value.
        for (const int32_t beyond : { w.lowest - 1, w.highest + 1 })
            EXPECT_EQ (withWord (w.index, beyond),
                       "the " + juce::String (w.name) + " " + juce::String (beyond) + " is out of range");
    }
}
} // namespace dolm
