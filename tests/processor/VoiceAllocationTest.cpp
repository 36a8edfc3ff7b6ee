// Which note gives way when more notes are played than there are voices (polyphonic mode): a
// voice already singing the new pitch first, then the oldest released note, then the oldest one
// only the pedal holds, then the oldest held one; the lowest and the highest held notes last, so
// that the bass and the top of a chord keep sounding.

#include "processor/VoiceTestSupport.h"
#include "voice/WaveSound.h"
#include "voice/WaveSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace dolm
{
namespace
{
/** A voice whose release tail never ends on its own: a released note keeps its voice until it is
    taken for another note. */
class TailVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound* s) override { return dynamic_cast<WaveSound*> (s) != nullptr; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool allowTailOff) override
    {
        if (! allowTailOff)
            clearCurrentNote();
    }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
};

/** Notes of the sounding voices, lowest first; a released note is marked "r", one the pedal
    holds "p". */
std::string sounding (const juce::Synthesiser& synth)
{
    std::vector<std::pair<int, std::string>> notes;
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        const auto* v = synth.getVoice (i);
        if (! v->isVoiceActive())
            continue;
        notes.push_back ({ v->getCurrentlyPlayingNote(), std::to_string (v->getCurrentlyPlayingNote())
                                                             + (v->isKeyDown() ? "" : v->isPlayingButReleased() ? "r" : "p") });
    }
    std::sort (notes.begin(), notes.end());
    std::string result;
    for (const auto& [note, text] : notes)
        result += (result.empty() ? "" : " ") + text;
    return result;
}

struct StealCase
{
    const char* what;
    int voices;
    const char* played;   // "60" key down, "^60" key up, "ped" / "^ped" sustain pedal, in order
    const char* sounding; // afterwards, as sounding() writes it
};

// Four voices unless stated; every case's last key finds them all busy.
const StealCase stealCases[] = {
    { "a full chord gives up its oldest inner note, never the older bass and top",
      4, "48 72 60 64 67", "48 64 67 72" },
    { "more keys than voices, one after another: the inner notes rotate",
      4, "48 72 60 62 64 65 67", "48 65 67 72" },
    { "a released note goes before older held ones",
      4, "48 72 60 64 ^64 67", "48 60 67 72" },
    { "a released note goes before an older one the pedal holds",
      4, "62 60 ^60 ped ^62 48 72 67", "48 62p 67 72" },
    { "a note the pedal holds goes before an older held key",
      4, "ped 48 72 60 64 ^64 67", "48 60 67 72" },
    { "a released bass is no longer protected",
      4, "48 60 72 64 ^48 67", "60 64 67 72" },
    { "a bass the pedal holds stays protected",
      4, "ped 48 ^48 60 72 64 67", "48p 64 67 72" },
    { "a key played again takes its own voice, leaving the other tails alone",
      4, "48 72 64 ^64 60 60", "48 60 64r 72" },
    { "two voices: the top gives way to keep the bass",
      2, "48 72 60", "48 60" },
    { "one voice: the single note gives way",
      1, "60 64", "64" },
};

TEST (VoiceAllocation, TheNoteGivenUpFollowsTheStealingOrder)
{
    for (const auto& c : stealCases)
    {
        SCOPED_TRACE (std::string (c.what) + ": " + c.played);
        WaveSynth synth;
        synth.setLegatoMode (false);
        synth.setCurrentPlaybackSampleRate (48000.0);
        synth.addSound (new WaveSound());
        for (int i = 0; i < c.voices; ++i)
            synth.addVoice (new TailVoice());

        juce::AudioBuffer<float> buffer (2, 16);
        std::istringstream words (c.played);
        for (std::string word; words >> word;)
        {
            const bool up = word[0] == '^';
            const auto name = up ? word.substr (1) : word;
            const auto message = name == "ped" ? juce::MidiMessage::controllerEvent (1, 64, up ? 0 : 127)
                               : up            ? juce::MidiMessage::noteOff (1, std::stoi (name))
                                               : juce::MidiMessage::noteOn (1, std::stoi (name), (juce::uint8) 100);
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
        }
        EXPECT_EQ (sounding (synth), c.sounding);
    }
}

//==============================================================================
// The processor's 24 voices: a 24-note chord with one inner note released, and one more key. The
// released note gives way; the oldest held inner note, the bass and the top go on singing.
class VoiceAllocationInProcessor : public test::NeutralSingerTest
{
};

TEST_F (VoiceAllocationInProcessor, TheReleasedNoteGivesWayAndBassAndTopSingOn)
{
    test::setPlain (*processor, Param::envelopeRelease, 0.5f); // a 1.25 s release tail
    processor->setLegatoMode (false);
    auto& synth = processor->getSynth();
    ASSERT_EQ (synth.getNumVoices(), 24);

    constexpr int bass = 36, top = 96, released = 60, extra = 74;
    std::vector<test::TimedMidi> events { { 0, juce::MidiMessage::noteOn (1, bass, (juce::uint8) 100) },
                                          { 64, juce::MidiMessage::noteOn (1, top, (juce::uint8) 100) } };
    for (int i = 0; i < 22; ++i)
        events.push_back ({ 128 + 64 * i, juce::MidiMessage::noteOn (1, 50 + i, (juce::uint8) 100) });
    events.push_back ({ 9600, juce::MidiMessage::noteOff (1, released) });
    events.push_back ({ 12000, juce::MidiMessage::noteOn (1, extra, (juce::uint8) 100) });
    const auto out = render (events, 24000);

    std::vector<int> notes;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice (i)->isVoiceActive())
            notes.push_back (synth.getVoice (i)->getCurrentlyPlayingNote());
    EXPECT_EQ (notes.size(), 24u);
    for (int note : { bass, top, 50, extra })
        EXPECT_EQ (std::count (notes.begin(), notes.end(), note), 1) << "note " << note << " is not sounding";
    EXPECT_EQ (std::count (notes.begin(), notes.end(), released), 0);

    // On the output, bass and top keep their level across the steal.
    const float* left = out.getReadPointer (0);
    for (int note : { bass, top })
    {
        const double f = test::noteFrequency (note);
        const double before = test::amplitudeAt (left, 4800, 9600, f, rate);
        const double after = test::amplitudeAt (left, 16800, 21600, f, rate);
        EXPECT_GT (before, 1.0e-4) << "note " << note;
        EXPECT_GT (after, 0.8 * before) << "note " << note;
    }
}
} // namespace
} // namespace dolm
