#pragma once

// Shared by the voice-engine tests of the processor: synthetic singer material with exactly known
// pitches, a processor set to neutral sound settings, offline rendering of timed MIDI, and a few
// measurements on the rendered audio.

#include "bank/VoiceTypes.h"
#include "processor/BramorAudioProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace dolm::test
{
/** File frequency of a position of the synthetic "Mixed" material (strictly falling). */
inline double syntheticFileFrequency (int position)
{
    return 1200.0 * std::pow (2.0, -position / 3.5);
}

/** Writes the 60 "Mixed" files into <product>/appdata/Wavelets. Every wavelet is one exact period
    recorded at 44.1 kHz of sin(t) + h sin(2t) with h rising along the vowel axis, louder in higher
    dynamics layers; every wavelet carries its file's frequency, so no natural pitch wobble. All
    waveforms cross zero downwards at half period, which the pitch measurements below rely on. */
inline void writeSyntheticMixedMaterial (const juce::File& productFolder)
{
    const auto folder = productFolder.getChildFile ("appdata").getChildFile ("Wavelets");
    folder.createDirectory();

    const auto layout = voiceTypeLayout (VoiceType::mixed);
    for (int layer = 1; layer <= layout.layerCount; ++layer)
        for (int p = 0; p < layout.filesPerLayer; ++p)
        {
            const double f = syntheticFileFrequency (p);
            const double period = 44100.0 / f;
            const int count = (int) std::ceil (period);

            juce::MemoryOutputStream out;
            for (int w = 0; w < 12; ++w)
            {
                out.writeInt (0);
                out.writeFloat ((float) period);
                out.writeFloat ((float) f);
                out.writeFloat ((float) f);
                out.writeInt64 (0);
                out.writeInt (count);
                out.writeInt (0);
                const double h = 0.1 + 0.03 * w;
                for (int k = 0; k < count; ++k)
                {
                    const double t = juce::MathConstants<double>::twoPi * k / period;
                    out.writeShort ((short) std::lround (3000.0 * layer * (std::sin (t) + h * std::sin (2.0 * t))));
                }
            }
            folder.getChildFile (waveletFileName (VoiceType::mixed, layer, p)).replaceWithData (out.getData(), out.getDataSize());
        }
}

/** Private data folders holding the synthetic material; a processor built while this lives loads it. */
class SyntheticSingerFolders : public TemporaryDataFolders
{
public:
    SyntheticSingerFolders() { writeSyntheticMixedMaterial (sharedProductFolder()); }
};

/** Sets a parameter to a plain value (host range), as the host would. */
inline void setPlain (BramorAudioProcessor& p, int index, float plainValue)
{
    auto& parameter = p.getParameterAt (index);
    parameter.setValueNotifyingHost (parameter.getNormalisableRange().convertTo0to1 (plainValue));
}

/** Deterministic, clean settings: no randomness, LFOs or fluctuation, a short attack, neutral
    tone controls and no room or reverb, one layer, legato on. */
inline void setNeutralSound (BramorAudioProcessor& p)
{
    const std::pair<int, float> settings[] = {
        { Param::voiceRandomness, 0.0f }, { Param::voiceFluctuation, 0.0f },
        { Param::pitchLfoRange, 0.0f }, { Param::vowelLfoRange, 0.0f }, { Param::dynamicsLfoRange, 0.0f },
        { Param::gainLfoRange, 0.0f }, { Param::ctrl1ToPitchLfoRange, 0.0f }, { Param::ctrl1ToVowelLfoRange, 0.0f },
        { Param::ctrl1ToDynamicsLfoRange, 0.0f }, { Param::ctrl1ToGainLfoRange, 0.0f },
        { Param::pitchAdsrWeight, 0.0f }, { Param::vowelAdsrWeight, 0.0f }, { Param::dynamicsAdsrWeight, 0.0f },
        { Param::gainAttack, 0.1f }, { Param::gainDecay, 0.1f }, { Param::gainSustain, 0.8f },
        { Param::envelopeRelease, 0.2f }, { Param::vowel, 0.5f }, { Param::dynamics, 0.5f },
        { Param::velocityVowelMod, 0.0f }, { Param::velocityDynamicsMod, 0.0f }, { Param::velocityGainMod, 0.0f },
        { Param::ctrl1VowelMod, 0.0f }, { Param::ctrl1DynamicsMod, 0.0f }, { Param::ctrl1GainMod, 0.0f },
        { Param::ctrl2VowelMod, 0.0f }, { Param::ctrl2DynamicsMod, 0.0f }, { Param::ctrl2GainMod, 0.0f },
        { Param::velocityModGainAttack, 0.0f }, { Param::velocityModGainRelease, 0.0f },
        { Param::velocityModPitchAttack, 0.0f }, { Param::velocityModVowelAttack, 0.0f },
        { Param::velocityModDynamicsAttack, 0.0f },
        { Param::numVoices, 1.0f }, { Param::spatialType, 2.0f }, { Param::spatialWidth, 0.0f },
        { Param::body, 0.5f }, { Param::nose, 0.5f }, { Param::air, 1.0f },
        { Param::roomLevel, 0.0f }, { Param::reverbLevel, 0.0f }, { Param::outputGain, 1.0f },
        { Param::pitchBendRange, 2.0f }, { Param::pitchBendAttack, 0.1f },
    };
    for (auto [index, value] : settings)
        setPlain (p, index, value);
    p.setLegatoMode (true);
}

struct TimedMidi
{
    int sample;
    juce::MidiMessage message;
};

/** A key pressed (and let go) on channel 1, as a keyboard sends it. */
inline juce::MidiMessage noteOn (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
inline juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }

/** Renders `total` samples in blocks of `blockSize`, each event in the block it falls into. */
inline juce::AudioBuffer<float> render (BramorAudioProcessor& p, const std::vector<TimedMidi>& events,
                                        int total, int blockSize = 512)
{
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        block.setSize (2, n, false, false, true);
        midi.clear();
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, e.sample - start);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }
    return out;
}

/** A test fixture: one processor singing the synthetic material with the neutral sound, prepared
    at 48 kHz in blocks of 512. `makeProcessor` makes another (while the folders live). */
class NeutralSingerTest : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    SyntheticSingerFolders folders;
    std::unique_ptr<BramorAudioProcessor> processor;

    void SetUp() override { processor = makeProcessor(); }

    static std::unique_ptr<BramorAudioProcessor> makeProcessor()
    {
        auto p = std::make_unique<BramorAudioProcessor>();
        EXPECT_TRUE (p->isSingerMaterialLoaded());
        setNeutralSound (*p);
        p->prepareToPlay (rate, 512);
        return p;
    }

    juce::AudioBuffer<float> render (const std::vector<TimedMidi>& events, int total)
    {
        return test::render (*processor, events, total);
    }
};

/** Positions (fractional samples) where the signal crosses zero going down. */
inline std::vector<double> downwardCrossings (const float* x, int from, int to)
{
    std::vector<double> result;
    for (int i = juce::jmax (1, from); i < to; ++i)
        if (x[i - 1] > 0.0f && x[i] <= 0.0f)
            result.push_back (i - 1 + x[i - 1] / (double) (x[i - 1] - x[i]));
    return result;
}

/** Frequencies of the single periods between successive downward crossings in [from, to). */
inline std::vector<double> periodFrequencies (const float* x, int from, int to, double rate)
{
    const auto crossings = downwardCrossings (x, from, to);
    std::vector<double> f;
    for (size_t i = 1; i < crossings.size(); ++i)
        f.push_back (rate / (crossings[i] - crossings[i - 1]));
    return f;
}

/** Mean frequency over [from, to), from the first and last downward crossing. */
inline double meanFrequency (const float* x, int from, int to, double rate)
{
    const auto c = downwardCrossings (x, from, to);
    return c.size() < 2 ? 0.0 : rate * (double) (c.size() - 1) / (c.back() - c.front());
}

inline double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

inline double rms (const float* x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

/** Amplitude of the component at `frequency` over [from, to) (a single-bin DFT). */
inline double amplitudeAt (const float* x, int from, int to, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / (to - from);
}

/** The frequency of the strongest component within `spanCents` of `guess` in [from, to):
    the Hann-windowed spectrum scanned in quarter bins, then its peak narrowed down. */
inline double peakFrequency (const float* x, int from, int to, double guess, double rate, double spanCents = 40.0)
{
    const int n = to - from;
    std::vector<double> windowed ((size_t) n);
    for (int i = 0; i < n; ++i)
        windowed[(size_t) i] = (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n)) * x[from + i];

    auto magnitude = [&] (double f) {
        const std::complex<double> turn = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / rate);
        std::complex<double> z (1.0, 0.0), sum (0.0, 0.0);
        for (double v : windowed)
        {
            sum += v * z;
            z *= turn;
        }
        return std::abs (sum);
    };

    const double lo = guess * std::exp2 (-spanCents / 1200.0), hi = guess * std::exp2 (spanCents / 1200.0);
    const double step = rate / n / 4.0;
    double best = lo, bestMagnitude = -1.0;
    for (double f = lo; f <= hi; f += step)
        if (const double m = magnitude (f); m > bestMagnitude)
        {
            best = f;
            bestMagnitude = m;
        }

    // Golden section inside the main lobe.
    const double g = 0.5 * (std::sqrt (5.0) - 1.0);
    double a = best - step, b = best + step;
    double c = b - g * (b - a), d = a + g * (b - a);
    double mc = magnitude (c), md = magnitude (d);
    for (int i = 0; i < 30; ++i)
    {
        if (mc > md)
        {
            b = d; d = c; md = mc;
            c = b - g * (b - a); mc = magnitude (c);
        }
        else
        {
            a = c; c = d; mc = md;
            d = a + g * (b - a); md = magnitude (d);
        }
    }
    return 0.5 * (a + b);
}

inline double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace dolm::test
