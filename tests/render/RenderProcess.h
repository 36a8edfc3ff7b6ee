#pragma once

// Runs the dolm-render program as a user would, for the renderer tests.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace dolm::test
{
struct RenderRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error
};

inline RenderRun runRenderer (const juce::StringArray& args)
{
    juce::StringArray command;
    command.add (DOLM_RENDER_EXE);
    command.addArray (args);
    juce::ChildProcess process;
    RenderRun r;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    r.exitCode = (int) process.getExitCode();
    return r;
}

/** A renderer test's private working folder `dir`, removed afterwards, with the names of the
    MIDI file a test writes and of the WAV file the renderer writes. */
class RendererFolderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile tempDir;
    juce::File dir, midiFile, out;

    void SetUp() override
    {
        dir = tempDir.getFile();
        ASSERT_TRUE (dir.createDirectory());
        midiFile = dir.getChildFile ("input.mid");
        out = dir.getChildFile ("out.wav");
    }
    void TearDown() override { dir.deleteRecursively(); }
};

/** Writes a MIDI file holding one quarter note (A3, velocity 100). */
inline bool writeOneNoteMidi (const juce::File& file)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 960.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}

/** The largest absolute sample of a rendered WAV file, or -1 when it cannot be read. */
inline float peakOf (const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));
    if (reader == nullptr)
        return -1.0f;
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio.getMagnitude (0, audio.getNumSamples());
}
} // namespace dolm::test
