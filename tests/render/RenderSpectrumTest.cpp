// The singers' full band survives the output chain: dolm-render sings sustained vowels through
// the default settings, and the long-term spectrum still reaches 5 and 8 kHz.

#include "render/RenderProcess.h"
#include "support/TestSupport.h"

#include "bank/SpectrumAnalysis.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdlib>

namespace dolm
{
namespace
{
using test::BuiltContentFolders;

// Writes one note at velocity 100 lasting `seconds`; at 120 bpm and 960 ticks a quarter, one
// second is 1920 ticks, so 2.0 s ends at tick 3840.
void writeSustainedNote (const juce::File& file, int note, double seconds)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, note), seconds * 960.0 * 2.0); // 120 bpm
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile(); // an output stream appends to an existing file
    juce::FileOutputStream stream (file);
    midi.writeTo (stream);
}

/** Third-octave band powers of the mono sum between `from` and `to` seconds (Hann, 8192 points,
    half overlap, powers averaged). */
std::vector<double> bandPowers (const juce::File& wavFile, double from, double to)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));
    if (reader == nullptr)
        return {};
    const double rate = reader->sampleRate;
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    // Frames of 2^13 = 8192 points; at 48 kHz each bin is about 5.86 Hz wide.
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> spectrum (size / 2, 0.0);
    // The frequency-only transform works in place and needs storage for twice the frame length.
    std::vector<float> buffer (2 * size);
    // The last frame start keeps a whole frame inside both `to` and the file; frames advance by
    // half a frame, 4096 samples.
    const int last = juce::jmin ((int) (to * rate), audio.getNumSamples()) - size;
    for (int start = (int) (from * rate); start <= last; start += size / 2)
    {
        // Zeroing clears the upper half that the previous transform wrote into.
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        // Left plus right gives the mono sum that is analysed.
        for (int i = 0; i < size; ++i)
            buffer[(size_t) i] = audio.getSample (0, start + i) + audio.getSample (1, start + i);
        window.multiplyWithWindowingTable (buffer.data(), size);
        fft.performFrequencyOnlyForwardTransform (buffer.data());
        // Frame powers are summed, not averaged, because only levels relative to the strongest
        // band are compared later.
        for (size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] += (double) buffer[k] * buffer[k];
    }

    const auto centres = test::thirdOctaveCentres();
    std::vector<double> bands (centres.size(), 0.0);
    // Bin 0 (DC) is skipped; bin k lies at k·rate/8192 Hz.
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double f = (double) k * rate / size;
        const size_t b = test::thirdOctaveBand (f);
        // Only bins inside the band's edges, centre·2^(−1/6) to centre·2^(1/6), are counted; for a
        // 1000 Hz band that is about 891 to 1122 Hz.
        if (f >= centres[b] * std::pow (2.0, -1.0 / 6.0) && f < centres[b] * std::pow (2.0, 1.0 / 6.0))
            bands[b] += spectrum[k];
    }
    return bands;
}
} // namespace

TEST (RenderSpectrum, SungVowelsKeepTheirHighBandThroughTheOutputChain)
{
    const auto content = test::builtContentFolder();
    // The test is skipped, not failed, when the build has produced no singer wavelets.
    if (content == juce::File() || ! content.getChildFile ("Morvellan/Dolm/appdata/Wavelets").isDirectory())
        GTEST_SKIP() << "the build has not generated the singer material";
    BuiltContentFolders folders (content);

    juce::TemporaryFile tempDir;
    const auto dir = tempDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    struct Case { const char* type; int note; };
    // One note inside each voice type's range.
    const Case cases[] = { { "Mixed", 57 }, { "Male", 50 }, { "Female", 64 } };
    for (const auto& c : cases)
    {
        // The five vowels sung out, one render each; their band powers are summed.
        const auto midiFile = dir.getChildFile ("note.mid"), out = dir.getChildFile ("out.wav");
        writeSustainedNote (midiFile, c.note, 2.0);
        std::vector<double> sum;
        for (const char* vowel : { "0", "0.25", "0.5", "0.75", "1" })
        {
            out.deleteFile();
            // Dynamics at 0.999, the top of its range, while Vowel steps over five values from 0
            // to 1.
            const auto r = test::runRenderer ({ "--quiet", "--tail", "0.2", "--voice-type", c.type, "--set", "Dynamics=0.999",
                                                "--set", juce::String ("Vowel=") + vowel, midiFile.getFullPathName(), out.getFullPathName() });
            ASSERT_EQ (r.exitCode, 0) << r.output;
            // The analysis runs from 0.8 s to the note's end at 2.0 s, leaving out the attack.
            const auto bands = bandPowers (out, 0.8, 2.0);
            ASSERT_FALSE (bands.empty());
            // The sum is sized by the first render's band count and unchanged after that.
            sum.resize (bands.size(), 0.0);
            for (size_t b = 0; b < bands.size(); ++b)
                sum[b] += bands[b];
        }

        // Bands are expressed in dB relative to the strongest one; the 5 kHz band must be within
        // 40 dB of it and the 8 kHz band within 50 dB.
        const auto db = test::relativeToStrongestDb (sum);
        EXPECT_GE (db[test::thirdOctaveBand (5000.0)], -40.0) << c.type;
        EXPECT_GE (db[test::thirdOctaveBand (8000.0)], -50.0) << c.type;
    }
    dir.deleteRecursively();
}
} // namespace dolm
