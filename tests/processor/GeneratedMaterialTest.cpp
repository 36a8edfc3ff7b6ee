// The singer material the build generates, sung through the processor: every voice type loads,
// notes across its range sound on pitch and at an even level, held notes wander as far as
// "Voice Fluctuation" lets them, and her front vowels stand apart.

#include "../../tools/pitchtrack/PitchTrack.h"
#include "processor/VoiceTestSupport.h"

#include "../../tools/wavegen/SingerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <map>

namespace dolm
{
namespace
{
using test::BuiltContentFolders;

/** The fundamental near `expected` Hz: the lag of the strongest normalised autocorrelation
    within ±10 % of the expected period, refined by a parabola through its neighbours. */
double fundamental (const float* x, int from, int to, double expected, double rate)
{
    const int shortest = (int) std::floor (rate / expected / 1.1), longest = (int) std::ceil (rate / expected / 0.9);
    auto correlation = [&] (int lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;
        for (int i = from; i + lag < to; ++i)
        {
            sum += (double) x[i] * x[i + lag];
            energyA += (double) x[i] * x[i];
            energyB += (double) x[i + lag] * x[i + lag];
        }
        return sum / std::sqrt (energyA * energyB + 1e-30);
    };

    int best = shortest;
    double bestValue = -2.0;
    for (int lag = shortest; lag <= longest; ++lag)
        if (const double c = correlation (lag); c > bestValue)
        {
            best = lag;
            bestValue = c;
        }

    const double l = correlation (best - 1), r = correlation (best + 1);
    const double offset = 0.5 * (l - r) / (l - 2.0 * bestValue + r);
    return rate / (best + (std::isfinite (offset) ? offset : 0.0));
}

bool materialIsBuilt()
{
    const auto content = test::builtContentFolder();
    return content != juce::File() && content.getChildFile ("Morvellan/Dolm/appdata/Wavelets").isDirectory();
}

/** A processor singing the built material of one voice type with the neutral settings. */
std::unique_ptr<BramorAudioProcessor> neutralSinger (int voiceType, double rate)
{
    auto processor = std::make_unique<BramorAudioProcessor>();
    processor->setVoiceType (voiceType);
    test::setNeutralSound (*processor);
    processor->prepareToPlay (rate, 512);
    return processor;
}

/** A note held for `samples`, rendered from its note-on (released at the end). */
juce::AudioBuffer<float> holdNote (BramorAudioProcessor& processor, int note, int samples)
{
    return test::render (processor, { { 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) },
                                      { samples, juce::MidiMessage::noteOff (1, note) } }, samples + 12000);
}

/** Powers of the harmonics of f0 below 5 kHz over [from, to), Hann-windowed (index = harmonic). */
std::vector<double> harmonicPowers (const float* x, int from, int to, double f0, double rate)
{
    std::vector<double> windowed ((size_t) (to - from));
    for (int i = from; i < to; ++i)
        windowed[(size_t) (i - from)] = x[i] * (0.5 - 0.5 * std::cos (2.0 * M_PI * (i - from) / (to - from)));
    std::vector<double> powers (1, 0.0);
    for (int h = 1; h * f0 < 5000.0; ++h)
    {
        std::complex<double> sum;
        const double w = 2.0 * M_PI * h * f0 / rate;
        for (size_t i = 0; i < windowed.size(); ++i)
            sum += windowed[i] * std::polar (1.0, -w * (double) i);
        powers.push_back (std::norm (sum));
    }
    return powers;
}

/** The peak of the spectral envelope within [low, high] Hz: the strongest harmonic there, refined
    by a parabola through its neighbours' levels in dB. */
double envelopePeak (const std::vector<double>& powers, double f0, double low, double high)
{
    int best = -1;
    for (int h = 1; h + 1 < (int) powers.size(); ++h)
        if (h * f0 >= low && h * f0 <= high && (best < 0 || powers[(size_t) h] > powers[(size_t) best]))
            best = h;
    if (best < 0)
        return 0.0;
    const auto db = [&] (int h) { return 10.0 * std::log10 (powers[(size_t) h] + 1.0e-30); };
    const double l = db (best - 1), c = db (best), r = db (best + 1);
    const double offset = std::clamp (0.5 * (l - r) / (l - 2.0 * c + r), -0.5, 0.5);
    return (best + (std::isfinite (offset) ? offset : 0.0)) * f0;
}

TEST (GeneratedMaterial, EveryVoiceTypeSingsOnPitchAcrossItsRange)
{
    if (! materialIsBuilt())
        GTEST_SKIP() << "the build has not generated the singer material";

    BuiltContentFolders folders (test::builtContentFolder());
    constexpr double rate = 48000.0;

    struct Case { int voiceType; std::vector<int> notes; };
    for (const auto& c : { Case { 0, { 43, 57, 67, 79 } }, Case { 1, { 40, 50, 62 } }, Case { 2, { 57, 69, 81 } } })
    {
        auto processor = std::make_unique<BramorAudioProcessor>();
        processor->setVoiceType (c.voiceType);
        ASSERT_TRUE (processor->isSingerMaterialLoaded()) << "voice type " << c.voiceType;
        test::setNeutralSound (*processor);
        processor->prepareToPlay (rate, 512);

        for (int note : c.notes)
        {
            const auto out = test::render (*processor, { { 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) },
                                                         { 24000, juce::MidiMessage::noteOff (1, note) } }, 36000);
            const float* left = out.getReadPointer (0);
            const double level = test::rms (left, 6000, 24000);
            EXPECT_GT (level, 0.01) << "type " << c.voiceType << " note " << note;
            EXPECT_LT (out.getMagnitude (0, 36000), 1.0f) << "type " << c.voiceType << " note " << note;

            const double expected = test::noteFrequency (note);
            EXPECT_NEAR (test::cents (fundamental (left, 9600, 24000, expected, rate), expected), 0.0, 5.0)
                << "type " << c.voiceType << " note " << note;
        }
    }
}

TEST (GeneratedMaterial, HeldNotesWanderOnlyAsFarAsVoiceFluctuationLetsThem)
{
    // One sub-voice holding "a", moved slowly among neighbouring wavelets by the vowel LFO as the
    // factory presets do: the pitch of each period over 3 s.
    if (! materialIsBuilt())
        GTEST_SKIP() << "the build has not generated the singer material";

    BuiltContentFolders folders (test::builtContentFolder());
    constexpr double rate = 48000.0;
    constexpr int note = 57; // A3
    struct Case { int voiceType; float fluctuation; double atLeastCents, belowCents; };
    for (const auto& c : { Case { 0, 1.0f, 3.0, 1.0e9 }, Case { 2, 1.0f, 3.0, 1.0e9 }, Case { 1, 1.0f, 3.0, 1.0e9 },
                           Case { 0, 0.0f, 0.0, 0.5 }, Case { 1, 0.0f, 0.0, 0.5 } })
    {
        auto processor = neutralSinger (c.voiceType, rate);
        test::setPlain (*processor, Param::vowelLfoRange, 0.03f);
        test::setPlain (*processor, Param::vowelLfoRate, 0.3f);
        test::setPlain (*processor, Param::voiceFluctuation, c.fluctuation);

        const int start = (int) (0.3 * rate), length = (int) (3.0 * rate);
        const auto out = holdNote (*processor, note, start + length);
        const auto track = pitch::pitchTrackCents (out.getReadPointer (0), start, start + length, test::noteFrequency (note), rate, 1);
        const double deviation = pitch::standardDeviation (track);
        std::printf ("type %d, fluctuation %.0f: pitch SD %.2f cents\n", c.voiceType, c.fluctuation, deviation);
        EXPECT_GE (deviation, c.atLeastCents) << "type " << c.voiceType << ", fluctuation " << c.fluctuation;
        EXPECT_LT (deviation, c.belowCents) << "type " << c.voiceType << ", fluctuation " << c.fluctuation;
    }
}

TEST (GeneratedMaterial, EachVoiceTypeIsEvenlyLoudAcrossItsKeyboard)
{
    // A held note at one vowel and dynamics, every third semitone over the type's range: within
    // 3 dB of the range's mean level.
    if (! materialIsBuilt())
        GTEST_SKIP() << "the build has not generated the singer material";

    BuiltContentFolders folders (test::builtContentFolder());
    constexpr double rate = 48000.0;
    struct Case { int voiceType; int lowest, highest; };
    for (const auto& c : { Case { 0, 40, 84 }, Case { 1, 40, 67 }, Case { 2, 56, 84 } })
        for (float vowel : { 0.1f, 0.5f, 0.9f })
        {
            auto processor = neutralSinger (c.voiceType, rate);
            test::setPlain (*processor, Param::vowel, vowel);

            std::map<int, double> levelDb;
            double mean = 0.0;
            for (int note = c.lowest; note <= c.highest; note += 3)
            {
                const auto out = holdNote (*processor, note, 14400);
                levelDb[note] = juce::Decibels::gainToDecibels (test::rms (out.getReadPointer (0), 4800, 14400));
                mean += levelDb[note];
            }
            mean /= (double) levelDb.size();
            const auto [low, high] = std::minmax_element (levelDb.begin(), levelDb.end(), [] (auto a, auto b) { return a.second < b.second; });
            std::printf ("type %d, vowel %.1f: %.1f .. %.1f dB (mean %.1f)\n", c.voiceType, vowel, low->second, high->second, mean);
            for (const auto& [note, db] : levelDb)
                EXPECT_NEAR (db, mean, 3.0) << "type " << c.voiceType << ", vowel " << vowel << ", note " << note;
        }
}

TEST (GeneratedMaterial, HerIStandsWellAboveHerE)
{
    // Held "e" and "i" (one sub-voice, no LFOs, loud): the peak of the spectral envelope between
    // 1.4 and 2.9 kHz, her F2, is at 2 kHz or more for "i" and 300 Hz or more above "e" at every
    // note up to 400 Hz.
    if (! materialIsBuilt())
        GTEST_SKIP() << "the build has not generated the singer material";

    BuiltContentFolders folders (test::builtContentFolder());
    constexpr double rate = 48000.0;
    auto secondFormant = [&] (int note, int vowel)
    {
        auto processor = neutralSinger (2, rate);
        test::setPlain (*processor, Param::vowel, (float) wavegen::anchorPosition (vowel));
        test::setPlain (*processor, Param::dynamics, 0.999f);
        const auto out = holdNote (*processor, note, 19200);
        const double f0 = test::noteFrequency (note);
        return envelopePeak (harmonicPowers (out.getReadPointer (0), 4800, 19200, f0, rate), f0, 1400.0, 2900.0);
    };

    constexpr int e = 3, i = 4;
    for (int note = 55; note <= 67; note += 2) // G3 .. G4
    {
        const double fe = secondFormant (note, e), fi = secondFormant (note, i);
        std::printf ("female note %d: F2 of e %.0f Hz, of i %.0f Hz\n", note, fe, fi);
        EXPECT_GE (fi, 2000.0) << "note " << note;
        EXPECT_GE (fi - fe, 300.0) << "note " << note << ": e " << fe << " Hz, i " << fi << " Hz";
    }
}
} // namespace
} // namespace dolm
