// Tuning measured on the processor's output: Scala scales and mappings, the pitch wheel along a
// tuning, MIDI Tuning Standard messages, adaptive pure intonation, and tuning in saved states.
// Rendered at 48 kHz from synthetic singer material whose wavelets carry exactly known pitches.

#include "processor/VoiceTestSupport.h"
#include "tuning/ScalaTestFiles.h"

#include <gtest/gtest.h>


namespace dolm
{
namespace
{
using test::noteOff;
using test::noteOn;
using test::TimedMidi;
constexpr double rate = 48000.0;

double equalTempered (int note) { return test::noteFrequency (note); }

double peakFrequency (const float* x, int from, int to, double guess, double spanCents = 40.0)
{
    return test::peakFrequency (x, from, to, guess, rate, spanCents);
}

class TuningRendering : public test::NeutralSingerTest
{
protected:
    void useScala (const char* scl, const char* kbm = nullptr, double a4 = 440.0)
    {
        TuningSettings t;
        t.mode = TuningMode::scala;
        t.a4 = a4;
        t.scaleText = scl;
        t.mappingText = kbm != nullptr ? kbm : "";
        ASSERT_EQ (processor->setTuning (t), "");
    }

    void usePure (double glideSeconds)
    {
        TuningSettings t;
        t.mode = TuningMode::pure;
        t.glideSeconds = glideSeconds;
        ASSERT_EQ (processor->setTuning (t), "");
        processor->setLegatoMode (false);
    }

    /** Mean frequency of one held note over its second half-second (every other note stopped). */
    double sungFrequency (int note)
    {
        processor->reset();
        const auto out = render ({ { 0, noteOn (note) } }, 48000);
        return test::meanFrequency (out.getReadPointer (0), 24000, 48000, rate);
    }
};

//==============================================================================
TEST_F (TuningRendering, ScalaScalesSoundAsTheirFilesSay)
{
    useScala (test::scala::justMajor, test::scala::whiteKeysFromC);
    EXPECT_NEAR (test::cents (sungFrequency (64), equalTempered (64)), -13.69, 0.05); // E4
    EXPECT_NEAR (test::cents (sungFrequency (67), equalTempered (67)), 1.96, 0.05);   // G4
    EXPECT_NEAR (test::cents (sungFrequency (60), equalTempered (60)), 0.0, 0.05);    // C4

    // Unmapped (black) keys are silent.
    processor->reset();
    const auto silent = render ({ { 0, noteOn (61) }, { 20000, noteOff (61) } }, 24000);
    EXPECT_EQ (silent.getMagnitude (0, 0, 24000), 0.0f);

    useScala (test::scala::edo19);
    EXPECT_NEAR (test::cents (sungFrequency (61), sungFrequency (60)), 63.16, 0.05);

    useScala (test::scala::edo19, test::scala::a432);
    EXPECT_NEAR (sungFrequency (69), 432.0, 0.02);
}

TEST_F (TuningRendering, ReferencePitchMovesScalaTuningsOnEveryKey)
{
    // 19 equal steps: without a mapping A4 sings the reference pitch; with a mapping of the
    // keys 60..72 only, the keys outside sing equal temperament on the reference pitch.
    const char* partial = "0\n60\n72\n60\n69\n440.0\n0\n";
    struct Case { double a4; const char* kbm; int key; double expected; };
    const Case cases[] = {
        { 415.0, nullptr, 69, 415.0 },
        { 466.0, nullptr, 69, 466.0 },
        { 415.0, partial, 57, 207.5 },
        { 466.0, partial, 57, 233.0 },
        { 415.0, partial, 76, 415.0 * std::pow (2.0, 7.0 / 12.0) },
        { 466.0, partial, 76, 466.0 * std::pow (2.0, 7.0 / 12.0) },
    };
    for (const auto& c : cases)
    {
        useScala (test::scala::edo19, c.kbm, c.a4);
        EXPECT_NEAR (test::cents (sungFrequency (c.key), c.expected), 0.0, 0.05)
            << "A4 " << c.a4 << (c.kbm != nullptr ? ", keys 60..72 mapped" : ", no mapping") << ", key " << c.key;
    }
}

TEST_F (TuningRendering, PitchWheelBendsAlongTheTuning)
{
    // Bend range 4 keys on the just scale: C4 bent fully up reaches the pure third, E4.
    test::setPlain (*processor, Param::pitchBendRange, 4.0f);
    test::setPlain (*processor, Param::pitchBendAttack, 0.0f);
    useScala (test::scala::justMajor, test::scala::whiteKeysFromC);
    const auto out = render ({ { 0, noteOn (60) }, { 0, juce::MidiMessage::pitchWheel (1, 16383) } }, 48000);
    const double bent = test::meanFrequency (out.getReadPointer (0), 24000, 48000, rate);
    // The wheel's top stops just short of +1, between key 63 (silent, halfway from D to E) and
    // key 64 (E): a hair below the pure third.
    const double fullUp = 4.0 * 8191.0 / 8192.0;
    EXPECT_NEAR (test::cents (bent, 261.6255653), 386.31 - (4.0 - fullUp) * (386.31 - 0.5 * (203.91 + 386.31)), 0.05);
}

TEST_F (TuningRendering, PitchWheelRisesEvenlyThroughARunOfUnmappedKeys)
{
    // The just scale without D: keys 61, 62 and 63 are silent between C4 and the pure third E4.
    // With a range of 4 keys, each quarter of the wheel moves one key: a quarter of the third.
    test::setPlain (*processor, Param::pitchBendRange, 4.0f);
    test::setPlain (*processor, Param::pitchBendAttack, 0.0f);
    useScala (test::scala::justMajor, "12\n0\n127\n60\n60\n261.6255653\n7\n0\nx\nx\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    const int step = 9600;
    std::vector<TimedMidi> events { { 0, noteOn (60) } };
    for (int k = 1; k <= 3; ++k)
        events.push_back ({ k * step, juce::MidiMessage::pitchWheel (1, 8192 + 2048 * k) });
    const auto out = render (events, 4 * step);
    for (int k = 0; k <= 3; ++k)
    {
        const double f = test::meanFrequency (out.getReadPointer (0), k * step + 1200, (k + 1) * step, rate);
        EXPECT_NEAR (test::cents (f, 261.6255653), k * 386.3137 / 4.0, 0.1) << "wheel at key " << k;
    }
}

TEST_F (TuningRendering, MidiTuningMessagesRetuneKeys)
{
    processor->setLegatoMode (false);
    // Real time, single note: key 64 to 4 cents below equal temperament; 60 is not addressed.
    // 64 - 0.04 semitones = 63 + 0.96 -> fraction 0.96 * 16384 = 15729 (0x7A 0x71).
    const uint8_t change[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 64, 63, 0x7a, 0x71 };
    const auto message = juce::MidiMessage::createSysExMessage (change, (int) sizeof (change));
    const double sent = test::cents (midiTuningFrequency (63, 0x7a, 0x71), equalTempered (64));

    // C4 and E4 sound, the message arrives halfway: E4 moves at once, C4 stays.
    const auto out = render ({ { 0, noteOn (60) }, { 0, noteOn (64) }, { 48000, message } }, 96000);
    const float* x = out.getReadPointer (0);
    EXPECT_NEAR (test::cents (peakFrequency (x, 0, 48000, 329.63), equalTempered (64)), 0.0, 0.05);
    EXPECT_NEAR (test::cents (peakFrequency (x, 48000, 96000, 329.63), equalTempered (64)), sent, 0.05);
    EXPECT_NEAR (test::cents (peakFrequency (x, 48000, 96000, 261.63), equalTempered (60)), 0.0, 0.05);

    // Non-real-time (with bank): sounding notes keep their pitch; the next note takes the new one.
    processor->reset();
    const uint8_t later[] = { 0x7e, 0x7f, 0x08, 0x07, 0x00, 0x00, 0x01, 69, 69, 0x40, 0x00 }; // A4 +50 cents
    const auto held = render ({ { 0, noteOn (69) }, { 12000, juce::MidiMessage::createSysExMessage (later, (int) sizeof (later)) },
                                { 47000, noteOff (69) } }, 48000);
    EXPECT_NEAR (test::meanFrequency (held.getReadPointer (0), 24000, 46000, rate), 440.0, 0.02);
    EXPECT_NEAR (test::cents (sungFrequency (69), 440.0), 50.0, 0.05);
}

//==============================================================================
TEST_F (TuningRendering, PureIntonationTunesAHeldTriadWithinItsGlide)
{
    usePure (0.1);
    const auto out = render ({ { 0, noteOn (60) }, { 24000, noteOn (64) }, { 48000, noteOn (67) } }, 120000);
    const float* x = out.getReadPointer (0);

    // The held triad, from one glide after its last note: a pure third and fifth above the root.
    const int from = 48000 + 4800, to = 120000;
    const double c = peakFrequency (x, from, to, equalTempered (60));
    const double e = peakFrequency (x, from, to, equalTempered (64));
    const double g = peakFrequency (x, from, to, equalTempered (67));
    EXPECT_NEAR (test::cents (e, c), 386.31, 1.0);
    EXPECT_NEAR (test::cents (g, c), 701.96, 1.0);
    // The average stays at equal temperament.
    const double meanOffset = (test::cents (c, equalTempered (60)) + test::cents (e, equalTempered (64))
                               + test::cents (g, equalTempered (67))) / 3.0;
    EXPECT_NEAR (meanOffset, 0.0, 0.1);

    // The single note before the chord was in equal temperament.
    EXPECT_NEAR (test::cents (test::meanFrequency (x, 4800, 24000, rate), equalTempered (60)), 0.0, 0.05);

    // No click: the retuning (a glide of the pitch) never steps the waveform more than it steps
    // while the chord holds still.
    auto largestStep = [x] (int a, int b) {
        float m = 0.0f;
        for (int i = a + 1; i < b; ++i)
            m = std::max (m, std::abs (x[i] - x[i - 1]));
        return m;
    };
    EXPECT_LE (largestStep (48000, 48000 + 4800), 1.05f * largestStep (96000, 120000));
}

TEST_F (TuningRendering, PureIntonationDoesNotDriftOverALongProgression)
{
    usePure (0.05);
    // Sixty triads around the circle of fifths and back, common tones held across the changes.
    const int chordSamples = 14400; // 0.3 s
    auto triad = [] (int step) {
        const int root = 60 + (7 * step) % 12;
        return std::vector<int> { root, root + 4, root + 7 };
    };
    std::vector<int> steps;
    for (int k = 0; k < 30; ++k)
        steps.push_back (k);
    for (int k = 29; k >= 0; --k)
        steps.push_back (k);

    std::vector<TimedMidi> events;
    std::vector<int> sounding;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto chord = triad (steps[i]);
        const int at = (int) i * chordSamples;
        for (int n : sounding)
            if (std::find (chord.begin(), chord.end(), n) == chord.end())
                events.push_back ({ at, noteOff (n) });
        for (int n : chord)
            if (std::find (sounding.begin(), sounding.end(), n) == sounding.end())
                events.push_back ({ at, noteOn (n) });
        sounding = chord;
    }
    const int total = (int) steps.size() * chordSamples;
    const auto out = render (events, total);
    const float* x = out.getReadPointer (0);

    // The first chord and the last (both C major), each after its glide.
    const int window = chordSamples - 4800;
    const double firstRoot = peakFrequency (x, 4800, chordSamples, equalTempered (60), 30.0);
    const double lastRoot = peakFrequency (x, total - window, total, equalTempered (60), 30.0);
    EXPECT_NEAR (test::cents (lastRoot, firstRoot), 0.0, 3.0);
    const double lastThird = peakFrequency (x, total - window, total, equalTempered (64), 30.0);
    EXPECT_NEAR (test::cents (lastThird, lastRoot), 386.31, 1.0);
}

TEST_F (TuningRendering, PureIntonationLeavesSingleNotesAndMelodiesInEqualTemperament)
{
    usePure (0.1);
    EXPECT_NEAR (test::cents (sungFrequency (64), equalTempered (64)), 0.0, 0.05);
    // A legato line is one voice: no chord, no retuning.
    processor->setLegatoMode (true);
    const auto out = render ({ { 0, noteOn (60) }, { 12000, noteOn (64) }, { 24000, noteOn (67) } }, 72000);
    EXPECT_NEAR (test::cents (test::meanFrequency (out.getReadPointer (0), 48000, 72000, rate), equalTempered (67)), 0.0, 0.05);
}

//==============================================================================
TEST_F (TuningRendering, SavedStateRestoresTheTuningInANewInstance)
{
    TuningSettings t;
    t.mode = TuningMode::scala;
    t.scaleName = "ptolemy_major.scl";
    t.scaleText = test::scala::justMajor;
    t.mappingName = "white.kbm";
    t.mappingText = test::scala::whiteKeysFromC;
    ASSERT_EQ (processor->setTuning (t), "");
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    processor = makeProcessor();
    EXPECT_TRUE (processor->getTuning().isDefault());
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (processor->getTuning() == t);
    EXPECT_NEAR (test::cents (sungFrequency (64), equalTempered (64)), -13.69, 0.05);
}

TEST_F (TuningRendering, PureIntonationComesBackFromAStateAndAPreset)
{
    usePure (0.05);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto preset = processor->getPresetData();

    for (bool asPreset : { false, true })
    {
        SCOPED_TRACE (asPreset ? "preset" : "state");
        processor = makeProcessor(); // equal temperament, legato on
        if (asPreset)
            processor->setPresetData (preset.getData(), preset.getSize());
        else
            processor->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (processor->getTuning().mode, TuningMode::pure);
        EXPECT_DOUBLE_EQ (processor->getTuning().glideSeconds, 0.05);

        // A held triad settles into a pure third and fifth.
        const auto out = render ({ { 0, noteOn (60) }, { 0, noteOn (64) }, { 0, noteOn (67) } }, 48000);
        const float* x = out.getReadPointer (0);
        const double c = peakFrequency (x, 4800, 48000, equalTempered (60));
        EXPECT_NEAR (test::cents (peakFrequency (x, 4800, 48000, equalTempered (64)), c), 386.31, 1.0);
        EXPECT_NEAR (test::cents (peakFrequency (x, 4800, 48000, equalTempered (67)), c), 701.96, 1.0);
    }
}

TEST_F (TuningRendering, StatesAndPresetsFromBeforeTuningSoundAsBefore)
{
    // A state written without tuning, rendered by a fresh instance ...
    juce::MemoryBlock oldState;
    processor->getStateInformation (oldState);
    ASSERT_EQ (oldState.getSize(), StateBlob::size);
    const std::vector<TimedMidi> song { { 0, noteOn (60) }, { 0, noteOn (64) }, { 9000, juce::MidiMessage::pitchWheel (1, 12000) },
                                        { 20000, noteOff (64) }, { 30000, noteOff (60) } };
    const auto fresh = render (song, 40000);

    // ... and by an instance that was in a Scala tuning before loading it, as a state and as a preset.
    for (bool asPreset : { false, true })
    {
        processor = makeProcessor();
        useScala (test::scala::edo19, test::scala::a432);
        if (asPreset)
        {
            const auto preset = processor->getPresetData();
            processor->setStateInformation (oldState.getData(), (int) oldState.getSize());
            processor->setPresetData (preset.getData(), preset.getSize()); // the tuned preset ...
            ASSERT_FALSE (processor->getTuning().isDefault());
            juce::MemoryBlock oldPreset;
            oldPreset.append (oldState.getData(), StateBlob::size);
            processor->setPresetData (oldPreset.getData(), oldPreset.getSize()); // ... then one from before
        }
        else
        {
            processor->setStateInformation (oldState.getData(), (int) oldState.getSize());
        }
        EXPECT_TRUE (processor->getTuning().isDefault());
        const auto again = render (song, 40000);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (again.getReadPointer (ch), fresh.getReadPointer (ch), 40000 * sizeof (float)), 0)
                << (asPreset ? "preset" : "state") << ", channel " << ch;
    }
}
} // namespace
} // namespace dolm
