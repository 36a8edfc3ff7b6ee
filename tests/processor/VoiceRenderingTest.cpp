// The singing voice measured on the processor's output: pitch, pitch wheel, channels, legato,
// unison layers, Body, and voices ending. Rendered at 48 kHz from synthetic singer material whose
// wavelets carry exactly known pitches.

#include "processor/VoiceTestSupport.h"
#include "voice/WaveVoice.h"

#include <gtest/gtest.h>

#include <complex>
#include <iostream>

namespace dolm
{
namespace
{
using test::TimedMidi;
constexpr double rate = 48000.0;

juce::MidiMessage noteOn (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage noteOff (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

class VoiceRendering : public test::NeutralSingerTest
{
protected:
    void set (int index, float value) { test::setPlain (*processor, index, value); }

    WaveVoice* voice (int i) { return dynamic_cast<WaveVoice*> (processor->getSynth().getVoice (i)); }

    int activeVoices()
    {
        int n = 0;
        for (int i = 0; i < processor->getSynth().getNumVoices(); ++i)
            n += processor->getSynth().getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    }
};

/** Every single period in [from, to) lies within `tolerance` cents of `expected`. */
void expectPeriodsNear (const float* x, int from, int to, double expected, double tolerance)
{
    const auto periods = test::periodFrequencies (x, from, to, rate);
    ASSERT_GT (periods.size(), 3u);
    for (size_t i = 0; i < periods.size(); ++i)
        ASSERT_NEAR (test::cents (periods[i], expected), 0.0, tolerance) << "period " << i << ": " << periods[i] << " Hz";
}

//==============================================================================
TEST_F (VoiceRendering, A440IsInTuneFromTheFirstPeriod)
{
    const auto out = render ({ { 0, noteOn (69) } }, 24000);
    const float* left = out.getReadPointer (0);

    // The very first crossings come half a period in: the note is on pitch from its first cycle.
    const auto crossings = test::downwardCrossings (left, 0, 24000);
    ASSERT_GT (crossings.size(), 100u);
    EXPECT_LT (crossings.front(), rate / 440.0);
    expectPeriodsNear (left, 0, 24000, 440.0, 1.0);
    EXPECT_EQ (out.getMagnitude (0, 0, 24000), out.getMagnitude (1, 0, 24000)); // centred
}

TEST_F (VoiceRendering, RandomisedStartSlidesOntoPitchWithinHalfASecond)
{
    set (Param::voiceRandomness, 1.0f);
    const auto out = render ({ { 0, noteOn (69) } }, 48000);
    const float* left = out.getReadPointer (0);

    // Up to 2.5 % off at the start, on pitch once the slide (at most half a second) has ended.
    for (double f : test::periodFrequencies (left, 0, 24000, rate))
        EXPECT_LE (std::abs (f / 440.0 - 1.0), 0.026) << f;
    expectPeriodsNear (left, 24100, 48000, 440.0, 1.0);
}

TEST_F (VoiceRendering, PitchWheelOnAnyChannelBendsByTheRangeAfterTheAttackTime)
{
    // Note on channel 9, wheel on channel 3; range 2, attack 0.1 s = 4800 samples.
    const auto out = render ({ { 0, noteOn (69, 9) }, { 24000, juce::MidiMessage::pitchWheel (3, 16383) } }, 40000);
    const float* left = out.getReadPointer (0);

    const double bent = 440.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0);
    EXPECT_NEAR (test::cents (test::meanFrequency (left, 12000, 23900, rate), 440.0), 0.0, 1.0);
    EXPECT_NEAR (test::cents (test::meanFrequency (left, 29000, 40000, rate), bent), 0.0, 1.0);
    EXPECT_NEAR (test::cents (bent, 440.0), 199.98, 0.01);

    // Half-way through the attack the pitch is half-way (in semitones) there.
    const double halfWay = test::meanFrequency (left, 26400 - 300, 26400 + 300, rate);
    EXPECT_NEAR (test::cents (halfWay, 440.0), 100.0, 8.0);
}

TEST_F (VoiceRendering, ANoteOnChannel7SoundsExactlyAsOnChannel1)
{
    const auto onOne = render ({ { 0, noteOn (62, 1) }, { 9000, noteOff (62, 1) } }, 24000);
    processor = makeProcessor();
    const auto onSeven = render ({ { 0, noteOn (62, 7) }, { 9000, noteOff (62, 1) } }, 24000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ (onOne.getSample (ch, i), onSeven.getSample (ch, i)) << "channel " << ch << " sample " << i;
    EXPECT_GT (onOne.getMagnitude (0, 0, 24000), 0.01f);
}

//==============================================================================
TEST_F (VoiceRendering, LegatoGlidesUpAndBackWithoutRestartingTheEnvelope)
{
    set (Param::legatoPitchGlideTime, 0.5f); // 0.25 s = 12000 samples each way
    const auto out = render ({ { 0, noteOn (60) }, { 24000, noteOn (64) }, { 48000, noteOff (64) } }, 72000);
    const float* left = out.getReadPointer (0);
    const double c = test::noteFrequency (60), e = test::noteFrequency (64);

    EXPECT_NEAR (test::cents (test::meanFrequency (left, 12000, 23900, rate), c), 0.0, 1.0);
    const double midGlide = test::meanFrequency (left, 30000 - 400, 30000 + 400, rate);
    EXPECT_GT (test::cents (midGlide, c), 100.0);
    EXPECT_LT (test::cents (midGlide, e), -100.0);
    expectPeriodsNear (left, 36100, 47900, e, 1.0);
    expectPeriodsNear (left, 60100, 72000, c, 1.0);

    // One voice, never restarted: the level never dips while the line moves.
    EXPECT_EQ (activeVoices(), 1);
    const double level = test::rms (left, 20000, 24000);
    for (int from = 20000; from + 480 <= 72000; from += 480)
        ASSERT_GT (test::rms (left, from, from + 480), 0.7 * level) << "at " << from;
}

TEST_F (VoiceRendering, LegatoReleasingTheLowerKeyStaysOnTheUpperThenReleases)
{
    const auto out = render ({ { 0, noteOn (60) }, { 12000, noteOn (64) }, { 24000, noteOff (60) },
                               { 36000, noteOff (64) } }, 60000);
    const float* left = out.getReadPointer (0);

    expectPeriodsNear (left, 14000, 36000, test::noteFrequency (64), 1.0);

    // The release (0.2 s) starts at the last key: gone well before the end, voice freed.
    EXPECT_GT (test::rms (left, 36000, 37000), 0.5 * test::rms (left, 34000, 35000));
    EXPECT_LT (out.getMagnitude (0, 36000 + 9700, 60000 - 45700), 1.0e-6f);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (VoiceRendering, LegatoReleasingTheNewestOfThreeKeysReturnsToTheMostRecentStillHeld)
{
    set (Param::legatoPitchGlideTime, 0.2f); // 0.04 s glides
    const auto out = render ({ { 0, noteOn (60) }, { 12000, noteOn (64) }, { 24000, noteOn (67) },
                               { 36000, noteOff (67) } }, 48000);
    const float* left = out.getReadPointer (0);

    expectPeriodsNear (left, 28000, 36000, test::noteFrequency (67), 1.0);
    expectPeriodsNear (left, 40000, 48000, test::noteFrequency (64), 1.0); // E, not the older C
}

TEST_F (VoiceRendering, LegatoKeyDuringTheReleaseStartsANewVoiceWithItsOwnAttack)
{
    set (Param::gainAttack, 0.2f); // 0.2 s attack
    const auto out = render ({ { 0, noteOn (60) }, { 14400, noteOff (60) }, { 16800, noteOn (67) } }, 28800);
    const float* left = out.getReadPointer (0);

    auto& synth = processor->getSynth();
    ASSERT_EQ (activeVoices(), 1); // the first voice's release (0.2 s) has ended
    EXPECT_EQ (voice (1)->getCurrentNote(), 67);
    EXPECT_FALSE (voice (1)->isNoteReleased());
    EXPECT_EQ (synth.getHeldNoteCount(), 1);

    // G rises from nothing over its attack, beside C's falling tail.
    const double g = test::noteFrequency (67);
    const double early = test::amplitudeAt (left, 16800, 16800 + 2400, g, rate);
    const double later = test::amplitudeAt (left, 24000, 24000 + 2400, g, rate);
    EXPECT_GT (later, 3.0 * early);
}

TEST_F (VoiceRendering, SwitchingLegatoReleasesSoundingNotesWithTheirTails)
{
    std::vector<TimedMidi> events { { 0, noteOn (60) } };
    const auto before = render (events, 12000);
    processor->setLegatoMode (false);
    const auto after = render ({}, 24000);

    const float* left = after.getReadPointer (0);
    EXPECT_GT (test::rms (left, 0, 480), 0.5 * test::rms (before.getReadPointer (0), 11000, 12000));
    EXPECT_LT (after.getMagnitude (0, 9700, 24000 - 9700), 1.0e-6f); // 0.2 s release
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (processor->getSynth().getHeldNoteCount(), 0);
}

TEST_F (VoiceRendering, PolyphonicTwentyFifthKeyStealsExactlyOneVoice)
{
    processor->setLegatoMode (false);
    std::vector<TimedMidi> events;
    for (int i = 0; i < 25; ++i)
        events.push_back ({ 64 * i, noteOn (40 + i) });
    render (events, 4800);

    EXPECT_EQ (activeVoices(), 24);
    int missing = 0;
    for (int note = 40; note < 65; ++note)
    {
        bool found = false;
        for (int i = 0; i < 24; ++i)
            found = found || processor->getSynth().getVoice (i)->getCurrentlyPlayingNote() == note;
        missing += found ? 0 : 1;
    }
    EXPECT_EQ (missing, 1);
}

//==============================================================================
TEST_F (VoiceRendering, DubbingPanPutsLayerZeroLeftAndLayerOneRight)
{
    set (Param::numVoices, 2.0f);
    set (Param::spatialType, 2.0f);
    set (Param::spatialWidth, 1.0f);
    set (Param::voiceRandomness, 1.0f); // detunes the two layers
    const auto out = render ({ { 0, noteOn (69) } }, 60000);

    const auto* v = voice (0);
    ASSERT_EQ (v->getSubVoiceCount(), 2);
    EXPECT_EQ (v->getSubVoice (0).pan.left, 1.0f);
    EXPECT_EQ (v->getSubVoice (0).pan.right, 0.0f);
    EXPECT_EQ (v->getSubVoice (1).pan.left, 0.0f);
    EXPECT_EQ (v->getSubVoice (1).pan.right, 1.0f);

    // Each side carries one clean layer: steady periods, and the two pitches differ.
    const float* left = out.getReadPointer (0);
    const float* right = out.getReadPointer (1);
    const double fl = test::meanFrequency (left, 30000, 60000, rate);
    const double fr = test::meanFrequency (right, 30000, 60000, rate);
    expectPeriodsNear (left, 30000, 60000, fl, 0.5);
    expectPeriodsNear (right, 30000, 60000, fr, 0.5);
    EXPECT_GT (std::abs (test::cents (fl, fr)), 3.0);
    EXPECT_LT (std::abs (test::cents (fl, 440.0)), 18.0); // unison detune is at most 1 %
    EXPECT_LT (std::abs (test::cents (fr, 440.0)), 18.0);
}

TEST_F (VoiceRendering, ReleaseCurveShapesTheFallWhateverTheAttackCurve)
{
    // A 0.8 s release from the sustain level s falls as s (1 - t^curve): half-way through it the
    // level is 1 - 0.5^curve of the sustain level.
    struct Case { float attackCurve, releaseCurve; };
    for (const auto c : { Case { 1.0f, 2.0f }, Case { 1.0f, 0.5f }, Case { 2.0f, 1.0f }, Case { 0.5f, 2.0f } })
    {
        processor = makeProcessor();
        set (Param::envelopeRelease, 0.4f);
        set (Param::gainAttackCurve, c.attackCurve);
        set (Param::gainReleaseCurve, c.releaseCurve);
        const auto out = render ({ { 0, noteOn (69) }, { 24000, noteOff (69) } }, 72000);
        const float* left = out.getReadPointer (0);

        const double sustained = test::rms (left, 19200, 24000);
        const double halfWay = test::rms (left, 24000 + 19200 - 480, 24000 + 19200 + 480);
        EXPECT_NEAR (halfWay / sustained, 1.0 - std::pow (0.5, c.releaseCurve), 0.02)
            << "attack curve " << c.attackCurve << ", release curve " << c.releaseCurve;
    }
}

TEST_F (VoiceRendering, VibratoDepthFollowsCtrl1NotCtrl2)
{
    // Pitch LFO depth 0 + Ctrl 1 x 0.05 at 5 Hz; Ctrl 2 (controller 2) is held at another value.
    struct Case { int ctrl1, ctrl2; double depth; };
    for (const auto c : { Case { 127, 0, 0.05 }, Case { 0, 127, 0.0 }, Case { 64, 127, 0.05 * 64.0 / 127.0 } })
    {
        processor = makeProcessor();
        processor->getSynth().setControllerSource (2, 2);
        set (Param::pitchLfoRate, 5.0f);
        set (Param::ctrl1ToPitchLfoRange, 0.05f);
        const auto out = render ({ { 0, juce::MidiMessage::controllerEvent (1, 1, c.ctrl1) },
                                   { 0, juce::MidiMessage::controllerEvent (1, 2, c.ctrl2) },
                                   { 0, noteOn (69) } }, 48000);

        double swing = 0.0;
        for (double f : test::periodFrequencies (out.getReadPointer (0), 4800, 48000, rate))
            swing = juce::jmax (swing, std::abs (f / 440.0 - 1.0));
        // The sine shape peaks at 0.9913; a period averages the pitch over 1/440 s.
        EXPECT_NEAR (swing, 0.9913 * c.depth, 0.002 + 0.03 * c.depth) << "Ctrl 1 " << c.ctrl1 << ", Ctrl 2 " << c.ctrl2;
    }
}

TEST_F (VoiceRendering, BodyBoostsOrCutsTwelveDecibelsAtTheNoteFrequency)
{
    auto fundamentalWithBody = [this] (float body)
    {
        processor = makeProcessor();
        set (Param::body, body);
        const auto out = render ({ { 0, noteOn (69) } }, 36000);
        // 40 whole periods of the sustained note.
        return test::amplitudeAt (out.getReadPointer (0), 12000, 12000 + (int) (40 * rate / 440.0), 440.0, rate);
    };

    const double flat = fundamentalWithBody (0.5f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (fundamentalWithBody (1.0f) / flat), 12.0, 0.2);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (fundamentalWithBody (0.0f) / flat), -12.0, 0.2);
}

TEST_F (VoiceRendering, BodyIsAWidePeakThatAlsoShapesTheSecondHarmonic)
{
    // The synthetic voice has a second harmonic; Body's peak is an octave wide on either side of
    // the note, so it moves that harmonic too, by what the designed peaking response gives there.
    auto harmonicsWithBody = [this] (float body)
    {
        processor = makeProcessor();
        set (Param::body, body);
        const auto out = render ({ { 0, noteOn (69) } }, 36000);
        const int length = (int) (40 * rate / 440.0);
        const float* left = out.getReadPointer (0);
        return std::pair { test::amplitudeAt (left, 12000, 12000 + length, 440.0, rate),
                           test::amplitudeAt (left, 12000, 12000 + length, 880.0, rate) };
    };

    // |H| of the peaking equaliser at `f` for a peak at 440 Hz: A = 10^(dB/40), alpha = sin w0.
    auto designedGainDb = [] (double gainDb, double f)
    {
        const double w0 = juce::MathConstants<double>::twoPi * 440.0 / rate, A = std::pow (10.0, gainDb / 40.0);
        const double alpha = std::sin (w0), a0 = 1.0 + alpha / A;
        const std::complex<double> z = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / rate);
        const auto h = ((1.0 + alpha * A) / a0 - 2.0 * std::cos (w0) / a0 * z + (1.0 - alpha * A) / a0 * z * z)
                       / (1.0 - 2.0 * std::cos (w0) / a0 * z + (1.0 - alpha / A) / a0 * z * z);
        return juce::Decibels::gainToDecibels (std::abs (h));
    };

    const auto flat = harmonicsWithBody (0.5f);
    for (const auto [body, gainDb] : { std::pair { 1.0f, 12.0 }, std::pair { 0.0f, -12.0 } })
    {
        const auto shaped = harmonicsWithBody (body);
        const double secondDb = juce::Decibels::gainToDecibels (shaped.second / flat.second);
        EXPECT_NEAR (secondDb, designedGainDb (gainDb, 880.0), 0.3) << "Body " << body;
        std::cout << "Body " << body << ": second harmonic " << secondDb << " dB (designed "
                  << designedGainDb (gainDb, 880.0) << " dB)\n";
        EXPECT_GT (std::abs (secondDb), 5.0) << "Body " << body; // a wide peak, not a narrow one
        EXPECT_NEAR (juce::Decibels::gainToDecibels (shaped.first / flat.first), gainDb, 0.2) << "Body " << body;
    }
}

TEST_F (VoiceRendering, AVowelSweepChangesTheToneSmoothlyAcrossWaveletChanges)
{
    // The synthetic wavelets' second harmonic rises along the vowel axis by 0.03 of the first
    // from one wavelet to the next. Swept from one end to the other over 1.5 s, the voice passes
    // several crossfades from one pair of wavelets to the next; period by period the tone must
    // move on smoothly, never jump by a sizeable part of one wavelet step.
    constexpr int block = 512, lead = 9600, sweep = 72000;
    set (Param::vowel, 0.0f);
    std::vector<float> left;
    for (int start = 0; start < lead + sweep + 9600; start += block)
    {
        const float progress = juce::jlimit (0.0f, 1.0f, (float) (start - lead) / (float) sweep);
        set (Param::vowel, progress);
        const auto out = test::render (*processor, start == 0 ? std::vector<TimedMidi> { { 0, noteOn (69) } }
                                                              : std::vector<TimedMidi> {}, block);
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
    }

    // The second harmonic's share, over two periods from each downward crossing on (a window of
    // fixed length, so that its leakage is the same in every period).
    const auto crossings = test::downwardCrossings (left.data(), 4800, (int) left.size() - 300);
    const int window = (int) std::lround (2.0 * rate / 440.0);
    std::vector<double> share;
    for (const double c : crossings)
    {
        const int from = (int) std::ceil (c);
        share.push_back (test::amplitudeAt (left.data(), from, from + window, 880.0, rate)
                         / test::amplitudeAt (left.data(), from, from + window, 440.0, rate));
    }
    ASSERT_GT (share.size(), 500u);

    EXPECT_NEAR (share.front(), 0.13, 0.03);     // the first wavelet but one
    EXPECT_NEAR (share.back(), 0.43, 0.03);      // the last wavelet
    double largestStep = 0.0;
    size_t at = 0;
    for (size_t k = 1; k < share.size(); ++k)
        if (std::abs (share[k] - share[k - 1]) > largestStep)
        {
            largestStep = std::abs (share[k] - share[k - 1]);
            at = k;
        }
    EXPECT_LT (largestStep, 0.005) << "period " << at << " of " << share.size();
    std::cout << "vowel sweep: second harmonic " << share.front() << " .. " << share.back()
              << ", largest change from one period to the next " << largestStep << "\n";
}

TEST_F (VoiceRendering, NoteOffWithoutTailOffFreesTheVoiceInTheSameBlock)
{
    render ({ { 0, noteOn (69) } }, 4800);
    auto* v = voice (0);
    ASSERT_TRUE (v->isVoiceActive());
    {
        const juce::ScopedLock sl (processor->getSynth().getLock());
        v->stopNote (1.0f, false);
    }
    EXPECT_FALSE (v->isVoiceActive());

    const auto out = render ({}, 512);
    EXPECT_LT (out.getMagnitude (0, 64, 448), 1.0e-6f); // only the output filters' last samples ring
}

TEST (VoiceRenderingWithoutMaterial, StaysSilentAndAlive)
{
    test::TemporaryDataFolders emptyFolders;
    BramorAudioProcessor p;
    EXPECT_FALSE (p.isSingerMaterialLoaded());
    EXPECT_EQ (p.getVoiceType(), 0);

    p.prepareToPlay (rate, 512);
    const auto out = test::render (p, { { 0, noteOn (60) }, { 100, noteOn (64) }, { 2000, noteOff (60) } }, 4096);
    EXPECT_EQ (out.getMagnitude (0, 4096), 0.0f);
}
} // namespace
} // namespace dolm
