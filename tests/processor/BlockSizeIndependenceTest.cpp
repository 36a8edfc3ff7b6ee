// A performance renders the same whatever the host's block size: chords with the factory sound
// (randomness and fluctuation at their defaults) through the whole processor, in blocks from 32 to
// 30000 samples, against 512-sample blocks. The voices match to float rounding; room and reverb
// add their own rounding, which follows how their block processing is cut.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
using test::TimedMidi;

juce::MidiMessage on (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

/** Two chords of eight notes, the second overlapping the first one's release, with events a few
    samples apart (closer than the synthesiser's usual sub-block) and a controller and pitch-wheel
    move while they sound. */
std::vector<TimedMidi> chords()
{
    std::vector<TimedMidi> events;
    const int first[] = { 48, 52, 55, 59, 62, 65, 69, 72 };
    const int second[] = { 50, 53, 57, 60, 64, 67, 71, 74 };
    for (int i = 0; i < 8; ++i)
    {
        events.push_back ({ 700 + 5 * i, on (first[i], 70 + 7 * i) });
        events.push_back ({ 30000 + 11 * i, off (first[i]) });
        events.push_back ({ 36000 + 3 * i, on (second[i], 110 - 6 * i) });
        events.push_back ({ 62000 + 17 * i, off (second[i]) });
    }
    events.push_back ({ 12345, juce::MidiMessage::controllerEvent (1, 1, 90) });
    events.push_back ({ 12350, juce::MidiMessage::pitchWheel (1, 10000) });
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return events;
}

struct Settings
{
    int layers = 2;
    bool roomAndReverb = true;
    double limitDb = -120.0; // largest difference allowed, relative to the peak
};

constexpr int totalSamples = 80000;

juce::AudioBuffer<float> renderChords (int blockSize, Settings settings)
{
    BramorAudioProcessor p;
    EXPECT_TRUE (p.isSingerMaterialLoaded());
    p.setLegatoMode (false);
    test::setPlain (p, Param::numVoices, (float) settings.layers);
    if (! settings.roomAndReverb)
    {
        test::setPlain (p, Param::roomLevel, 0.0f);
        test::setPlain (p, Param::reverbLevel, 0.0f);
    }
    p.prepareToPlay (48000.0, juce::jmin (blockSize, 10000));
    return test::render (p, chords(), totalSamples, blockSize);
}

/** Largest sample difference relative to the reference's peak, in dB. */
double peakDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& reference)
{
    double peak = 0.0, difference = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            peak = juce::jmax (peak, (double) std::abs (reference.getSample (ch, i)));
            difference = juce::jmax (difference, (double) std::abs (a.getSample (ch, i) - reference.getSample (ch, i)));
        }
    return juce::Decibels::gainToDecibels (difference / peak, -300.0);
}

TEST (BlockSizeIndependence, ChordsRenderAlikeInEveryBlockSize)
{
    test::SyntheticSingerFolders folders;

    const Settings cases[] = { { 1, false, -120.0 }, { 2, false, -120.0 }, { 2, true, -105.0 } };
    for (const auto settings : cases)
    {
        const auto reference = renderChords (512, settings);
        ASSERT_GT (reference.getMagnitude (0, totalSamples), 0.05f);

        for (int blockSize : { 32, 333, 4096, 30000 })
            EXPECT_LT (peakDifferenceDb (renderChords (blockSize, settings), reference), settings.limitDb)
                << "block size " << blockSize << ", layers " << settings.layers
                << (settings.roomAndReverb ? ", room and reverb" : "");
    }
}
} // namespace
} // namespace dolm
