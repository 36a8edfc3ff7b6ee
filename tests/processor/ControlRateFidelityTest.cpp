// The voices evaluate their slow modulation (envelopes, LFOs, Body filter) every few samples and
// follow it in straight lines in between, and step their wavelet phases in a form with a short
// chain from sample to sample. Rendered that way and by the reference rendering (modulation at
// every sample, phase steps by their straight formula), the demo song and a sustained chord must
// sound the same, and a line of notes with vibrato, pitch envelope and glides must keep its pitch
// period by period.

#include "processor/VoiceTestSupport.h"
#include "voice/WaveVoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace dolm
{
namespace
{
using test::BuiltContentFolders;
using test::TimedMidi;
constexpr double rate = 48000.0;

void setReferenceRendering (BramorAudioProcessor& p, bool reference)
{
    auto& synth = p.getSynth();
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* v = dynamic_cast<WaveVoice*> (synth.getVoice (i)))
            v->setReferenceRendering (reference);
}

bool builtMaterialPresent()
{
    const auto content = test::builtContentFolder();
    return content != juce::File() && content.getChildFile ("Morvellan/Dolm/appdata/Wavelets").isDirectory()
           && content.getChildFile ("demo/dolm-demo.mid").existsAsFile();
}

/** Every event of every track of a MIDI file, in samples at `rate`. */
std::vector<TimedMidi> readMidiFile (const juce::File& file, int& lastSample)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    EXPECT_TRUE (in.openedOk() && midi.readFrom (in));
    midi.convertTimestampTicksToSeconds();

    std::vector<TimedMidi> events;
    lastSample = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* e : *midi.getTrack (t))
            if (! e->message.isMetaEvent())
            {
                const int sample = (int) std::lround (e->message.getTimeStamp() * rate);
                events.push_back ({ sample, e->message });
                lastSample = juce::jmax (lastSample, sample);
            }
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return events;
}

using Configure = std::function<void (BramorAudioProcessor&)>;

enum class Rendering { fast, reference };

juce::AudioBuffer<float> renderWith (Rendering rendering, const std::vector<TimedMidi>& events, int total, const Configure& setup)
{
    BramorAudioProcessor p;
    EXPECT_TRUE (p.isSingerMaterialLoaded());
    setup (p);
    p.prepareToPlay (rate, 512);
    setReferenceRendering (p, rendering == Rendering::reference);
    return test::render (p, events, total);
}

/** RMS of the difference relative to the RMS of the reference, in dB. */
double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& reference)
{
    double signal = 0.0, difference = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double r = reference.getSample (ch, i), d = a.getSample (ch, i) - r;
            signal += r * r;
            difference += d * d;
        }
    return 10.0 * std::log10 (difference / signal);
}

TEST (ControlRate, DemoSongAndSustainedChordMatchTheReferenceRendering)
{
    if (! builtMaterialPresent())
        GTEST_SKIP() << "the build has not generated the singer material and the demo song";
    BuiltContentFolders folders;

    int last = 0;
    const auto song = readMidiFile (test::builtContentFolder().getChildFile ("demo/dolm-demo.mid"), last);
    ASSERT_FALSE (song.empty());
    const Configure factorySound = [] (BramorAudioProcessor&) {};
    const int songLength = last + (int) rate;
    EXPECT_LT (differenceDb (renderWith (Rendering::fast, song, songLength, factorySound),
                             renderWith (Rendering::reference, song, songLength, factorySound)), -60.0);

    std::vector<TimedMidi> chord;
    for (int note : { 45, 52, 57, 61, 64, 69, 73, 76 })
        chord.push_back ({ 100, juce::MidiMessage::noteOn (1, note, (juce::uint8) 96) });
    for (int note : { 45, 52, 57, 61, 64, 69, 73, 76 })
        chord.push_back ({ 8 * (int) rate, juce::MidiMessage::noteOff (1, note) });
    const Configure polyphonic = [] (BramorAudioProcessor& p)
    {
        p.setLegatoMode (false);
        test::setPlain (p, Param::numVoices, 2.0f); // both layers, whose oscillators run side by side
        test::setPlain (p, Param::pitchLfoRange, 0.01f);
        test::setPlain (p, Param::vowelLfoRange, 0.05f);
        test::setPlain (p, Param::gainLfoRange, 0.1f);
    };
    const int chordLength = 9 * (int) rate;
    EXPECT_LT (differenceDb (renderWith (Rendering::fast, chord, chordLength, polyphonic),
                             renderWith (Rendering::reference, chord, chordLength, polyphonic)), -60.0);
}

TEST (ControlRate, PitchStaysWithinHalfACentOfTheReferenceRendering)
{
    test::SyntheticSingerFolders folders;
    const Configure expressive = [] (BramorAudioProcessor& p)
    {
        test::setNeutralSound (p);
        test::setPlain (p, Param::pitchLfoRange, 0.02f);
        test::setPlain (p, Param::pitchLfoRate, 6.0f);
        test::setPlain (p, Param::pitchAdsrWeight, 0.5f);
        test::setPlain (p, Param::pitchAttack, 0.3f);
        test::setPlain (p, Param::pitchAttackCurve, 0.5f);
        test::setPlain (p, Param::gainAttackCurve, 2.0f);
        test::setPlain (p, Param::legatoPitchGlideTime, 0.4f);
    };
    const std::vector<TimedMidi> line { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) },
                                        { 30000, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) },
                                        { 60000, juce::MidiMessage::noteOff (1, 62) },
                                        { 90000, juce::MidiMessage::noteOff (1, 57) } };
    const auto fast = renderWith (Rendering::fast, line, 96000, expressive);
    const auto reference = renderWith (Rendering::reference, line, 96000, expressive);

    const auto a = test::periodFrequencies (fast.getReadPointer (0), 0, 90000, rate);
    const auto b = test::periodFrequencies (reference.getReadPointer (0), 0, 90000, rate);
    ASSERT_GT (b.size(), 200u);
    ASSERT_EQ (a.size(), b.size());
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = juce::jmax (worst, std::abs (test::cents (a[i], b[i])));
    EXPECT_LT (worst, 0.5);
}
} // namespace
} // namespace dolm
