// Runs the dolm-render program as a user would and checks its output files and error paths.

#include "support/TestSupport.h"
#include "render/RenderProcess.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace dolm
{
namespace
{
using test::runRenderer;

// One middle C at velocity 100 lasting noteLengthSeconds; the file is deleted first so the stream
// writes from the start rather than appending.
void writeMidi (const juce::File& file, double noteLengthSeconds)
{
    juce::MidiMessageSequence track;
    const double ticksPerSecond = 960.0 * 2.0; // 120 bpm, 960 ticks per quarter
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), noteLengthSeconds * ticksPerSecond);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (midi.writeTo (out));
}

class RenderTool : public ::testing::Test
{
protected:
    test::TemporaryDataFolders folders;
    juce::TemporaryFile tempDir;
    juce::File dir;

    void SetUp() override
    {
        dir = tempDir.getFile();
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }
};
} // namespace

TEST_F (RenderTool, WritesAWavOfTheRightLengthAndRate)
{
    auto midiFile = dir.getChildFile ("note.mid");
    writeMidi (midiFile, 0.5);
    auto wavFile = dir.getChildFile ("out.wav");

    // A 0.5 s note plus a 0.25 s fixed tail at 44100 Hz, with a block size of 300 that does not
    // divide the 33075-sample length.
    auto r = runRenderer ({ "--rate", "44100", "--block", "300", "--tail", "0.25", "--format", "float32",
                            "--set", "Voice Randomness=0", midiFile.getFullPathName(), wavFile.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // Without --quiet, the renderer reports its speed against real time.
    EXPECT_TRUE (r.output.contains ("real time")) << r.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    // 0.75 s × 44100 = 33075 samples; ceil rounds any fractional length up.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) std::ceil (0.75 * 44100.0));
    // Exactly the MIDI input and the WAV output remain, so no temporary file stays behind.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
}

TEST_F (RenderTool, ErrorsNameTheProblemAndLeaveNoFile)
{
    auto midiFile = dir.getChildFile ("note.mid");
    writeMidi (midiFile, 0.1);
    auto corrupt = dir.getChildFile ("corrupt.mid");
    // Starts like a Standard MIDI File header but holds no valid file.
    corrupt.replaceWithText ("MThd this is not midi");
    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    const auto midi = midiFile.getFullPathName();

    struct Case { juce::StringArray args; const char* message; };
    // Each case must be refused with a message containing its fragment: a value outside the plain
    // range, text that is not a value, a unit that does not fit the parameter ("3 dB" for Gain
    // Attack), an unwritable folder, and in the last case only one positional path.
    const Case cases[] = {
        { { dir.getChildFile ("missing.mid").getFullPathName(), out }, "MIDI file not found" },
        { { corrupt.getFullPathName(), out }, "not a readable Standard MIDI File" },
        { { "--set", "No Such Knob=1", midi, out }, "unknown parameter name 'No Such Knob'" },
        { { "--set", "Vowel=1.5", midi, out }, "outside" },
        { { "--set", "Vowel=abc", midi, out }, "not a value of it" },
        { { "--set", "Gain Attack=3 dB", midi, out }, "not a value of it" },
        { { "--rate", "zero", midi, out }, "sample rate" },
        { { "--tail", "soon", midi, out }, "tail must be auto or between 0 and 600 seconds" },
        { { midi, dir.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "cannot write output file" },
        { { "--state", dir.getChildFile ("missing.state").getFullPathName(), midi, out }, "cannot read state file" },
        { { midi }, "expected an input MIDI file" },
    };

    for (const auto& c : cases)
    {
        auto r = runRenderer (c.args);
        EXPECT_NE (r.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // No refusal may leave an output file.
        EXPECT_FALSE (juce::File (out).exists()) << c.args.joinIntoString (" ");
        // Nothing half-written either.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles, "*.part"), 0);
    }
}
TEST_F (RenderTool, VersionAndHelpPrintAndRenderNothing)
{
    const auto version = runRenderer ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    // The output is exactly the program name and the build's version on one line.
    EXPECT_EQ (version.output, juce::String ("dolm-render ") + DOLM_PROJECT_VERSION + "\n");

    const auto help = runRenderer ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // Help opens with the usage line and mentions --version.
    EXPECT_TRUE (help.output.startsWith ("usage: dolm-render")) << help.output;
    EXPECT_TRUE (help.output.contains ("--version")) << help.output;
}

TEST_F (RenderTool, NumberOptionsBeyondTheirRangeAreRefused)
{
    auto midiFile = dir.getChildFile ("note.mid");
    writeMidi (midiFile, 0.1);
    const auto out = dir.getChildFile ("out.wav").getFullPathName();

    struct Case { const char* option; const char* value; const char* message; };
    // Each bound is inclusive; one step beyond either end, or a fractional block size, is refused
    // and the given text is quoted back.
    const Case cases[] = {
        { "--rate", "7999", "sample rate must be between 8000 and 384000 Hz, got '7999'" },
        { "--rate", "384001", "sample rate must be between 8000 and 384000 Hz, got '384001'" },
        { "--block", "0", "block size must be a whole number from 1 to 65536, got '0'" },
        { "--block", "65537", "block size must be a whole number from 1 to 65536, got '65537'" },
        { "--block", "2.5", "block size must be a whole number from 1 to 65536, got '2.5'" },
        { "--tail", "-1", "tail must be auto or between 0 and 600 seconds, got '-1'" },
        { "--tail", "601", "tail must be auto or between 0 and 600 seconds, got '601'" },
    };
    for (const auto& c : cases)
    {
        auto r = runRenderer ({ c.option, c.value, midiFile.getFullPathName(), out });
        EXPECT_NE (r.exitCode, 0) << c.option << " " << c.value;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // As with the other refusals, no output file is written.
        EXPECT_FALSE (juce::File (out).exists()) << c.option << " " << c.value;
    }
}
} // namespace dolm
