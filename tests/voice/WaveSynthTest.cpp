// Note handling (polyphonic and legato), channel folding and the Ctrl 1 / Ctrl 2 sources of
// WaveSynth, driven through its MIDI dispatch with voices that record what they are asked to do.

#include "voice/WaveSound.h"
#include "voice/WaveSynth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dolm
{
namespace
{
/** Records every call; a note stopped with tail-off keeps sounding until finishTail(). */
class RecordingVoice : public LegatoVoice
{
public:
    // All voices push into one shared log, tagged by id, so a test can read the order of calls
    // across voices.
    explicit RecordingVoice (std::vector<std::string>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}

    // Only WaveSound is accepted, so the harness's single sound reaches every voice.
    bool canPlaySound (juce::SynthesiserSound* s) override { return dynamic_cast<WaveSound*> (s) != nullptr; }

    void startNote (int note, float velocity, juce::SynthesiserSound*, int wheel) override
    {
        current = note;
        released = false;
        lastWheel = wheel;
        // The velocity goes back to 0..127 with rounding, so a key sent at 100 logs "v100".
        add ("start " + std::to_string (note) + " v" + std::to_string ((int) std::lround (velocity * 127)));
    }

    // With tail-off the current note stays set, so the synth still sees the voice as busy until
    // finishTail(). Without tail-off it is freed at once and logged as "kill", which is how a
    // steal shows up.
    void stopNote (float, bool allowTailOff) override
    {
        released = true;
        add (allowTailOff ? "release" : "kill");
        if (! allowTailOff)
            clearCurrentNote();
    }

    // A glide changes only the note. The released flag and the voice's slot are left as they are.
    void legatoNoteChange (int note, float velocity) override
    {
        current = note;
        add ("glide " + std::to_string (note) + " v" + std::to_string ((int) std::lround (velocity * 127)));
    }

    void pitchWheelMoved (int value) override { lastWheel = value; }
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    bool isNoteReleased() const noexcept override { return released; }
    int getCurrentNote() const noexcept override { return current; }

    // Stands in for the end of a release tail and frees the voice for the next key.
    void finishTail() { clearCurrentNote(); }

    // -1 until a note start or a wheel message delivers a position.
    int lastWheel = -1;

private:
    void add (const std::string& what) { log.push_back ("voice" + std::to_string (id) + " " + what); }

    std::vector<std::string>& log;
    int id;
    int current = -1;
    bool released = false;
};

// One WaveSound and 24 recording voices; voice(i) is voice i in the order they were added.
class SynthHarness : public ::testing::Test
{
protected:
    WaveSynth synth;
    std::vector<std::string> log;
    juce::AudioBuffer<float> buffer { 2, 64 };

    void SetUp() override
    {
        // The synthesiser needs a sample rate before it can render a block.
        synth.setCurrentPlaybackSampleRate (48000.0);
        synth.addSound (new WaveSound());
        for (int i = 0; i < 24; ++i)
            synth.addVoice (new RecordingVoice (log, i));
    }

    RecordingVoice& voice (int i) { return *static_cast<RecordingVoice*> (synth.getVoice (i)); }

    // Each message is sent alone at sample 0 of a 64-sample block, so it has been dispatched
    // before send() returns. The voices render nothing.
    void send (const juce::MidiMessage& m)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    }

    void on (int note, int velocity = 100, int channel = 1) { send (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity)); }
    void off (int note, int channel = 1) { send (juce::MidiMessage::noteOff (channel, note)); }
    void cc (int number, int value, int channel = 1) { send (juce::MidiMessage::controllerEvent (channel, number, value)); }

    // Returns the calls logged so far and clears the log for the next check.
    std::vector<std::string> takeLog() { return std::exchange (log, {}); }
};

using Log = std::vector<std::string>;

//==============================================================================
TEST_F (SynthHarness, LegatoGlidesUpAndBackWithoutRestarting)
{
    // Legato mode is on by default.
    ASSERT_TRUE (synth.getLegatoMode()); // the default
    on (60, 64);
    on (64, 100);
    off (64);
    // The glide back to 60 uses velocity 100, from the last key pressed, not the 64 that first
    // started 60.
    EXPECT_EQ (takeLog(), (Log { "voice0 start 60 v64", "voice0 glide 64 v100", "voice0 glide 60 v100" }));
    EXPECT_EQ (synth.getHeldNoteCount(), 1);

    off (60);
    EXPECT_EQ (takeLog(), (Log { "voice0 release" }));
    EXPECT_EQ (synth.getHeldNoteCount(), 0);
    EXPECT_TRUE (synth.getHeldNotes().isEmpty());
}

TEST_F (SynthHarness, LegatoReleasingTheLowerKeyStaysOnTheUpper)
{
    on (60);
    on (64);
    off (60);
    // Releasing the lower key logs a second glide to 64 even though the voice is already on 64.
    EXPECT_EQ (takeLog(), (Log { "voice0 start 60 v100", "voice0 glide 64 v100", "voice0 glide 64 v100" }));
    EXPECT_EQ (voice (0).getCurrentNote(), 64);

    off (64);
    EXPECT_EQ (takeLog(), (Log { "voice0 release" }));
}

TEST_F (SynthHarness, LegatoKeyDuringReleaseStartsAFreshVoiceAndNeverSteals)
{
    on (60);
    off (60);
    on (62); // voice 0 is still in its release tail
    EXPECT_EQ (takeLog(), (Log { "voice0 start 60 v100", "voice0 release", "voice1 start 62 v100" }));

    // With every voice busy releasing, a new key is dropped rather than stealing.
    off (62);
    // Voices 0 and 1 are already releasing; this loop leaves voices 2 to 23 in release as well, so
    // all 24 are busy.
    for (int i = 2; i < 24; ++i)
    {
        on (40 + i);
        off (40 + i);
    }
    takeLog();
    on (90);
    EXPECT_TRUE (takeLog().empty());

    // Once voice 5 has finished its tail it is the only free voice, so the next key goes to it.
    voice (5).finishTail();
    on (91);
    EXPECT_EQ (takeLog(), (Log { "voice5 start 91 v100" }));
}

TEST_F (SynthHarness, LegatoNoteOffForAnUnheldKeyEndsTheLine)
{
    on (60);
    on (64);
    off (70); // never pressed while two keys are counted
    EXPECT_EQ (takeLog(), (Log { "voice0 start 60 v100", "voice0 glide 64 v100", "voice0 release" }));
    EXPECT_EQ (synth.getHeldNoteCount(), 0);
    EXPECT_TRUE (synth.getHeldNotes().isEmpty());
}

TEST_F (SynthHarness, SwitchingLegatoReleasesEveryNoteWithItsTail)
{
    on (60);
    on (64);
    takeLog();
    synth.setLegatoMode (false);
    EXPECT_EQ (takeLog(), (Log { "voice0 release" }));
    EXPECT_EQ (synth.getHeldNoteCount(), 0);
    EXPECT_TRUE (synth.getHeldNotes().isEmpty());

    // Voice 0 is still in its tail from the switch, so these two notes go to voices 1 and 2.
    on (50);
    on (52);
    takeLog();
    synth.setLegatoMode (true);
    const auto released = takeLog();
    // Switching back to legato releases both polyphonic notes with their tails and cuts none.
    EXPECT_EQ (std::count (released.begin(), released.end(), "voice1 release"), 1);
    EXPECT_EQ (std::count (released.begin(), released.end(), "voice2 release"), 1);
    EXPECT_EQ (std::count_if (released.begin(), released.end(), [] (auto& s) { return s.find ("kill") != std::string::npos; }), 0);

    synth.setLegatoMode (true); // unchanged: nothing happens
    EXPECT_TRUE (takeLog().empty());
}

TEST_F (SynthHarness, PolyphonicModeStealsExactlyOneVoiceForTheTwentyFifthKey)
{
    synth.setLegatoMode (false);
    for (int i = 0; i < 25; ++i)
        on (40 + i);

    const auto calls = takeLog();
    // 24 voices and 25 keys: every key starts, and exactly one voice is cut without a tail to make
    // room.
    EXPECT_EQ (std::count_if (calls.begin(), calls.end(), [] (auto& s) { return s.find ("start") != std::string::npos; }), 25);
    EXPECT_EQ (std::count_if (calls.begin(), calls.end(), [] (auto& s) { return s.find ("kill") != std::string::npos; }), 1);
    int sounding = 0;
    for (int i = 0; i < 24; ++i)
        sounding += voice (i).isVoiceActive() ? 1 : 0;
    EXPECT_EQ (sounding, 24);
}

TEST_F (SynthHarness, EveryChannelActsAsChannelOne)
{
    synth.setLegatoMode (false);
    on (60, 100, 7);
    // The note was sent on channel 7 but is stored as channel 1, so a note-off on channel 1
    // matches it.
    EXPECT_TRUE (voice (0).isPlayingChannel (1));
    off (60, 1); // released from another channel: the same note
    EXPECT_EQ (takeLog(), (Log { "voice0 start 60 v100", "voice0 release" }));
    // Frees voice 0 again, so the next note goes to voice 0.
    voice (0).finishTail();

    on (62, 100, 9);
    // A pitch wheel on channel 3 still reaches the note that came in on channel 9.
    send (juce::MidiMessage::pitchWheel (3, 16383));
    EXPECT_EQ (voice (0).lastWheel, 16383);

    on (64, 100, 12); // a note started later receives the last wheel position
    EXPECT_EQ (voice (1).lastWheel, 16383);
}

//==============================================================================
TEST_F (SynthHarness, KeyTrackFollowsNoteOnsOnly)
{
    synth.setLegatoMode (false);
    // Ctrl 2 follows key tracking by default.
    ASSERT_EQ (synth.getControllerSource (2), WaveSynth::sourceKeyTrack); // the default
    struct Case { int note; float value; };
    // Expected values: 0 at or below note 32, 52/52.001 at or above 84, and 26/52.001 at 58,
    // halfway between.
    for (auto c : { Case { 20, 0.0f }, Case { 32, 0.0f }, Case { 58, 26.0f / 52.001f },
                    Case { 84, 52.0f / 52.001f }, Case { 100, 52.0f / 52.001f } })
    {
        on (c.note);
        EXPECT_FLOAT_EQ (synth.getControllerValue (2), c.value) << "note " << c.note;
        off (c.note);
        EXPECT_FLOAT_EQ (synth.getControllerValue (2), c.value) << "note-off changed the value";
    }
    EXPECT_NEAR (WaveSynth::keyTrackValue (58), 0.49999f, 1e-5f);
    EXPECT_EQ (synth.getControllerValue (1), 0.0f); // Ctrl 1 stays on the mod wheel
}

TEST_F (SynthHarness, ControllersDriveTheirControlOnAnyChannel)
{
    // 127 maps to 1.0 and 0 to 0.0, whatever the channel.
    cc (1, 127, 10);
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 1.0f);
    cc (1, 0, 16);
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 0.0f);

    // A source can be any controller number; here CC 11 at 64 gives 64/127, and Ctrl 1, still on
    // CC 1, does not move.
    synth.setControllerSource (2, 11);
    cc (11, 64, 5);
    EXPECT_FLOAT_EQ (synth.getControllerValue (2), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 0.0f);
}

TEST_F (SynthHarness, ChannelPressureDrivesOnlyPressureSources)
{
    synth.setControllerSource (1, WaveSynth::sourceChannelPressure);
    // Ctrl 2 is on CC 2, so channel pressure must leave it at 0.
    synth.setControllerSource (2, 2);
    send (juce::MidiMessage::channelPressureChange (4, 100));
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ (synth.getControllerValue (2), 0.0f);

    send (juce::MidiMessage::aftertouchChange (1, 60, 30)); // polyphonic aftertouch drives nothing
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ (synth.getControllerValue (2), 0.0f);
}

TEST_F (SynthHarness, LearnTakesTheNextControllerAndAppliesIt)
{
    synth.setLearnArmed (1, true);
    synth.setLearnArmed (2, true);
    // While learn is armed, picking a source from the list changes the source but does not disarm
    // learn.
    synth.setControllerSource (1, 4); // picking a list entry while armed leaves learn armed
    EXPECT_TRUE (synth.isLearnArmed (1));

    // All-notes-off and all-sound-off are dispatched as such and can never be learned.
    cc (123, 0);
    cc (120, 0);
    EXPECT_TRUE (synth.isLearnArmed (1));
    EXPECT_TRUE (synth.isLearnArmed (2));
    EXPECT_FALSE (synth.hasLearned (1));

    // Learning applies the controller's current value at once, so 127 already shows as 1.0.
    cc (74, 127, 9); // both armed controls take the same controller, and its value
    for (int control : { 1, 2 })
    {
        EXPECT_EQ (synth.getControllerSource (control), 74);
        EXPECT_FALSE (synth.isLearnArmed (control));
        EXPECT_TRUE (synth.hasLearned (control));
        EXPECT_FLOAT_EQ (synth.getControllerValue (control), 1.0f);
    }

    // Disarming control 1 clears only its own learned flag.
    synth.setLearnArmed (1, false);
    EXPECT_FALSE (synth.hasLearned (1));
    EXPECT_TRUE (synth.hasLearned (2));
}

TEST_F (SynthHarness, LearnedSustainPedalStillSustains)
{
    synth.setLegatoMode (false);
    synth.setLearnArmed (1, true);
    // Learning CC 64 makes the pedal drive Ctrl 1 as well; it does not take the pedal away from
    // sustain.
    cc (64, 127, 3);
    EXPECT_EQ (synth.getControllerSource (1), 64);
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 1.0f);

    on (60);
    off (60);
    // The pedal is down, so the note-off only marks the key up and the voice keeps playing.
    EXPECT_EQ (takeLog(), (Log { "voice0 start 60 v100" })); // held by the pedal

    cc (64, 0);
    EXPECT_EQ (takeLog(), (Log { "voice0 release" }));
    EXPECT_FLOAT_EQ (synth.getControllerValue (1), 0.0f);
}
} // namespace
} // namespace dolm
