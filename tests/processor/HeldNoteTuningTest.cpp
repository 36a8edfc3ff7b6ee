// Notes that are already sounding when the tuning or the keys around them change: a new reference
// pitch or scale, pure intonation switched off, unmapped keys inside a legato line, chords that
// follow one another in pure intonation, and retuning after a legato change. Measured on the
// processor's output (48 kHz, synthetic singer material with exactly known pitches).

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

double equalTempered (int note, double a4 = 440.0) { return a4 * std::pow (2.0, (note - 69) / 12.0); }

constexpr double pureThird = 386.3137, pureFifth = 701.955; // 5/4 and 3/2 in cents
constexpr double middleC = 261.6255653;

class HeldNoteTuning : public test::NeutralSingerTest
{
protected:
    /** The left channel of everything played so far, block after block. */
    std::vector<float> sung;

    /** Renders `samples` more; the events' sample positions count from the end of what was sung. */
    void play (int samples, const std::vector<TimedMidi>& events = {})
    {
        const auto out = render (events, samples);
        sung.insert (sung.end(), out.getReadPointer (0), out.getReadPointer (0) + samples);
    }

    /** A tuning change from the message thread, between two blocks. */
    void tune (TuningMode mode, double a4 = 440.0, const char* scl = "", const char* kbm = "")
    {
        TuningSettings t;
        t.mode = mode;
        t.a4 = a4;
        t.glideSeconds = 0.05;
        t.scaleText = scl;
        t.mappingText = kbm;
        ASSERT_EQ (processor->setTuning (t), "");
    }

    /** The strongest frequency within 40 cents of `guess` over [from, to) of what was sung. */
    double peak (int from, int to, double guess) const { return test::peakFrequency (sung.data(), from, to, guess, rate); }
};

//==============================================================================
TEST_F (HeldNoteTuning, HeldNotesFollowANewReferencePitchAndANewScale)
{
    processor->setLegatoMode (false);
    const int part = 24000, settled = 2400;
    play (part, { { 0, noteOn (60) }, { 0, noteOn (64) } });
    tune (TuningMode::equal, 415.0);
    play (part);
    tune (TuningMode::scala, 415.0, test::scala::justMajor, test::scala::whiteKeysFromC);
    play (part);

    // C4 and E4 in each part: equal temperament on 440 Hz, on 415 Hz, then the just scale (C4 as
    // the mapping says, moved with A4) with its pure third.
    const double c415 = middleC * 415.0 / 440.0;
    const struct { const char* name; double c, e; } parts[] = {
        { "equal, 440 Hz", middleC, equalTempered (64) },
        { "equal, 415 Hz", equalTempered (60, 415.0), equalTempered (64, 415.0) },
        { "just major, 415 Hz", c415, c415 * 1.25 },
    };
    for (int i = 0; i < 3; ++i)
    {
        const int from = i * part + settled, to = (i + 1) * part;
        EXPECT_NEAR (test::cents (peak (from, to, parts[i].c), parts[i].c), 0.0, 0.1) << parts[i].name << ", C4";
        EXPECT_NEAR (test::cents (peak (from, to, parts[i].e), parts[i].e), 0.0, 0.1) << parts[i].name << ", E4";
    }
}

TEST_F (HeldNoteTuning, LeavingPureIntonationBringsAHeldChordBackToEqualTemperament)
{
    processor->setLegatoMode (false);
    tune (TuningMode::pure);
    const int part = 36000, settled = 4800; // glides of 0.05 s = 2400 samples
    play (part, { { 0, noteOn (60) }, { 0, noteOn (64) }, { 0, noteOn (67) } });
    tune (TuningMode::equal);
    play (part);

    const double c = peak (settled, part, middleC);
    ASSERT_NEAR (test::cents (peak (settled, part, equalTempered (64)), c), pureThird, 1.0); // pure while pure
    for (int note : { 60, 64, 67 })
        EXPECT_NEAR (test::cents (peak (part + settled, 2 * part, equalTempered (note)), equalTempered (note)), 0.0, 0.1)
            << "note " << note;
}

TEST_F (HeldNoteTuning, AnUnmappedKeyInsideALegatoLineLeavesTheLineSinging)
{
    // Legato; C4 held, the silent C#4 pressed and released, C4 still held.
    tune (TuningMode::scala, 440.0, test::scala::justMajor, test::scala::whiteKeysFromC);
    play (48000, { { 0, noteOn (60) }, { 12000, noteOn (61) }, { 18000, noteOff (61) } });

    const double before = test::rms (sung.data(), 6000, 12000);
    ASSERT_GT (before, 1.0e-3);
    EXPECT_NEAR (test::rms (sung.data(), 36000, 48000) / before, 1.0, 0.05); // not released
    EXPECT_NEAR (test::cents (test::meanFrequency (sung.data(), 24000, 48000, rate), middleC), 0.0, 0.05);

    // The line goes on: the next key glides there, the same voice singing.
    play (24000, { { 0, noteOn (64) } });
    EXPECT_NEAR (test::cents (test::meanFrequency (sung.data(), 60000, 72000, rate), middleC), pureThird, 0.05);
    int active = 0;
    for (int i = 0; i < processor->getSynth().getNumVoices(); ++i)
        active += processor->getSynth().getVoice (i)->isVoiceActive() ? 1 : 0;
    EXPECT_EQ (active, 1);
}

TEST_F (HeldNoteTuning, AChordStruckWhileThePreviousOneFadesIsTunedOnItsOwn)
{
    // C major released at the moment D major is struck; C, E and G are still in their release.
    processor->setLegatoMode (false);
    tune (TuningMode::pure);
    play (24000, { { 0, noteOn (60) }, { 0, noteOn (64) }, { 0, noteOn (67) } });
    play (48000, { { 0, noteOff (60) }, { 0, noteOff (64) }, { 0, noteOff (67) },
                   { 100, noteOn (62) }, { 100, noteOn (66) }, { 100, noteOn (69) } });

    // After the old chord's release: D major in pure intervals around equal temperament.
    const int from = 24000 + 14400, to = 72000;
    const double d = peak (from, to, equalTempered (62));
    const double fSharp = peak (from, to, equalTempered (66));
    const double a = peak (from, to, equalTempered (69));
    EXPECT_NEAR (test::cents (fSharp, d), pureThird, 1.0);
    EXPECT_NEAR (test::cents (a, d), pureFifth, 1.0);
    EXPECT_NEAR ((test::cents (d, equalTempered (62)) + test::cents (fSharp, equalTempered (66)) + test::cents (a, equalTempered (69))) / 3.0,
                 0.0, 0.1);
}

TEST_F (HeldNoteTuning, ARetuneAfterALegatoChangeLandsWhereTheTuningPutsTheNewKey)
{
    // Legato from C4 to E4 (a short glide), then E4 is retuned: by a new reference pitch, or by
    // a real-time tuning message for key 64 (E4 20 cents sharp: 64 + 3277/16384 semitones).
    const uint8_t eSharp[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 64, 64, 0x19, 0x4d };
    const double eSharpHz = 440.0 * std::pow (2.0, (64.0 + 3277.0 / 16384.0 - 69.0) / 12.0);

    for (bool byMessage : { false, true })
    {
        SCOPED_TRACE (byMessage ? "tuning message" : "reference pitch");
        processor = makeProcessor();
        test::setPlain (*processor, Param::legatoPitchGlideTime, 0.2f); // 0.04 s
        sung.clear();
        play (24000, { { 0, noteOn (60) }, { 12000, noteOn (64) } });
        double expected = 0.0;
        if (byMessage)
        {
            play (24000, { { 0, juce::MidiMessage::createSysExMessage (eSharp, (int) sizeof (eSharp)) } });
            expected = eSharpHz;
        }
        else
        {
            tune (TuningMode::equal, 466.0);
            play (24000);
            expected = equalTempered (64, 466.0);
        }
        EXPECT_NEAR (test::cents (test::meanFrequency (sung.data(), 18000, 24000, rate), equalTempered (64)), 0.0, 0.05);
        EXPECT_NEAR (test::cents (test::meanFrequency (sung.data(), 26400, 48000, rate), expected), 0.0, 0.05);
    }
}
} // namespace
} // namespace dolm
