// The singer material the build generates, sung through the processor: every voice type loads,
// notes across its range sound on pitch, and held notes wander as far as "Voice Fluctuation" lets
// them.

#include "processor/PitchTrack.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
        const auto track = test::pitchTrackCents (out.getReadPointer (0), start, start + length, test::noteFrequency (note), rate, 1);
        const double deviation = test::standardDeviation (track);
        std::printf ("type %d, fluctuation %.0f: pitch SD %.2f cents\n", c.voiceType, c.fluctuation, deviation);
        EXPECT_GE (deviation, c.atLeastCents) << "type " << c.voiceType << ", fluctuation " << c.fluctuation;
        EXPECT_LT (deviation, c.belowCents) << "type " << c.voiceType << ", fluctuation " << c.fluctuation;
    }
}

} // namespace
} // namespace dolm
