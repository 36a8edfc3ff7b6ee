// dolm-render's automatic tail (every render ends in silence, however long the reverb) and its
// warning when an integer file clips.

#include "support/TestSupport.h"
#include "render/RenderProcess.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace dolm
{
namespace
{
using test::runRenderer;

// The output rate assumed here when converting sample counts to seconds; none of these renders
// passes --rate.
constexpr double rate = 48000.0;

/** A chord of `keys` at `velocity`, held for `seconds` (120 bpm, 960 ticks a quarter). */
bool writeChordMidi (const juce::File& file, std::initializer_list<int> keys, int velocity, double seconds)
{
    juce::MidiMessageSequence track;
    for (int key : keys)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0.0);
        // With seconds = 1.0, every note-off falls on tick 1920, one second at 120 bpm.
        track.addEvent (juce::MidiMessage::noteOff (1, key), seconds * 1920.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}

// Returns an empty buffer when the file is not a readable WAV, so its length then reads as 0.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

class RenderTailAndClipping : public test::RendererFolderTest
{
protected:
    // Tests that need the factory presets skip when the build has not produced them.
    static bool builtContentMissing() { return ! test::builtPresetsAndSingersPresent(); }
};
} // namespace

TEST_F (RenderTailAndClipping, TheLongestTailRunsIntoSilence)
{
    if (builtContentMissing())
        GTEST_SKIP() << "the build has not produced the factory presets and singer material";
    test::BuiltContentFolders folders;
    // A low four-note chord at velocity 110, held for one second.
    ASSERT_TRUE (writeChordMidi (midiFile, { 38, 50, 57, 62 }, 110, 1.0));

    auto r = runRenderer ({ "--quiet", "--format", "float32", "--preset", "Choir Pads/Dark Cathedral",
                            midiFile.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto audio = readWav (out);
    // The length covers the one-second chord plus the automatic tail.
    const double seconds = audio.getNumSamples() / rate;

    // Longer than the three seconds a fixed tail used to give, well short of the limit.
    EXPECT_GT (seconds, 1.0 + 3.0);
    // The total must land between 4 and 31 seconds.
    EXPECT_LT (seconds, 1.0 + 30.0);

    // The file ends in 100 ms below -90 dBFS, and the tail fades into it without a step.
    const int last100ms = (int) (0.1 * rate);
    const float floor = juce::Decibels::decibelsToGain (-90.0f);
    EXPECT_LT (audio.getMagnitude (audio.getNumSamples() - last100ms, last100ms), floor);
    // The 100 ms before the final stretch must stay below -50 dBFS, 100 times the -90 dB floor, so
    // the level cannot drop abruptly into the silent end.
    EXPECT_LT (audio.getMagnitude (audio.getNumSamples() - 2 * last100ms, last100ms), 100.0f * floor);
}

TEST_F (RenderTailAndClipping, SilenceEndsOneHundredMillisecondsAfterTheLastEventAndAFixedTailStillHolds)
{
    test::TemporaryDataFolders empty; // no singer material: the render is silent
    // One middle C held for half a second.
    ASSERT_TRUE (writeChordMidi (midiFile, { 60 }, 100, 0.5));

    struct Case { juce::StringArray tail; int samples; };
    // The default and "auto" both end 100 ms after the note-off, at 0.6 s or 28800 samples; a
    // fixed 2 s tail gives 2.5 s, or 120000 samples.
    const Case cases[] {
        { {}, (int) (0.6 * rate) },
        { { "--tail", "auto" }, (int) (0.6 * rate) },
        { { "--tail", "2" }, (int) (2.5 * rate) },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args { "--quiet", "--format", "float32" };
        args.addArray (c.tail);
        args.addArray ({ midiFile.getFullPathName(), out.getFullPathName() });
        auto r = runRenderer (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_EQ (readWav (out).getNumSamples(), c.samples) << c.tail.joinIntoString (" ");
    }
}

TEST_F (RenderTailAndClipping, AnInt24FileThatClipsSaysSoInOneLineAndIsStillWritten)
{
    if (builtContentMissing())
        GTEST_SKIP() << "the build has not produced the factory presets and singer material";
    test::BuiltContentFolders folders;
    // Twelve keys at full velocity, spread over four octaves.
    ASSERT_TRUE (writeChordMidi (midiFile, { 38, 45, 50, 53, 57, 62, 65, 69, 74, 77, 81, 86 }, 127, 1.0));

    // Full output gain with raised room, reverb and dynamics pushes the mix past full scale.
    const juce::StringArray tooLoud { "--tail", "0.5", "--set", "Output Gain=1", "--set", "Room Level=3",
                                      "--set", "Reverb Level=1", "--set", "Dynamics=0.9" };
    auto args = tooLoud;
    args.addArray ({ "--quiet", midiFile.getFullPathName(), out.getFullPathName() });
    auto r = runRenderer (args);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // Even with --quiet, the clipping warning prints as exactly one line.
    EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
    EXPECT_TRUE (r.output.contains ("samples over full scale (peak +")) << r.output;
    // The warning names both remedies, float32 output and the "Output Gain" parameter.
    EXPECT_TRUE (r.output.contains ("--format float32") && r.output.contains ("\"Output Gain\"")) << r.output;
    // The integer file is still written, with its peak held at full scale 1.0.
    EXPECT_NEAR (test::peakOf (out), 1.0f, 1.0e-3f) << "written, clipped at full scale";

    // The same render in float32 keeps the peaks and has nothing to warn about.
    args = tooLoud;
    args.addArray ({ "--quiet", "--format", "float32", midiFile.getFullPathName(), out.getFullPathName() });
    r = runRenderer (args);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_FALSE (r.output.contains ("full scale")) << r.output;
    // With float32 the samples above 1.0 are kept.
    EXPECT_GT (test::peakOf (out), 1.0f);
}
} // namespace dolm
