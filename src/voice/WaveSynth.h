#pragma once

#include "voice/HeldNotes.h"
#include "voice/LegatoVoice.h"
#include "voice/RandomSource.h"
#include "voice/VoiceScratch.h"
#include "reverb/SettingsMailbox.h"
#include "tuning/MidiTuning.h"
#include "tuning/TuningTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace dolm
{
/** The processor's synthesiser: the framework synthesiser with legato note handling and the two
    assignable performance controls Ctrl 1 and Ctrl 2.

    Every channel message is treated as if it came on MIDI channel 1, so notes, pitch wheel,
    pedals and controllers of all sixteen channels act alike.

    Polyphonic mode (legato off) is the framework's note handling with its voice stealing. Legato
    mode keeps one sung line: while a voice sounds, a new key moves it to the new pitch and
    releasing the top key moves it back to the most recent key still held.

    Ctrl 1 and Ctrl 2 each follow one source: a controller number 0..127, channel pressure
    (sourceChannelPressure) or the note number (sourceKeyTrack). A control armed for learning takes
    the number of the next controller message.

    Tuning: every note sings the frequency of its key in the tuning table (keys a keyboard mapping
    leaves out stay silent). The message thread hands over whole tables; MIDI Tuning Standard
    messages change the table on the audio thread, real-time ones also retune sounding notes. In
    pure intonation, held chords are retuned towards pure intervals (JustIntonation).

    Threads: MIDI handling and rendering run on the audio thread under the synthesiser's lock (the
    framework's renderNextBlock takes it). Sources, learn flags and values are atomics that the
    message thread may set and read at any time; setLegatoMode takes the lock. */
class WaveSynth : public juce::Synthesiser
{
public:
    static constexpr int sourceChannelPressure = -1;
    static constexpr int sourceKeyTrack = -2;

    WaveSynth();

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    // Settings (message thread; saved with the state).

    /** Changing the mode forgets the held keys and releases every sounding note with its tail. */
    void setLegatoMode (bool shouldBeOn);
    bool getLegatoMode() const noexcept { return legatoMode.load(); }

    /** control is 1 or 2; code is a controller number 0..127 or one of the source constants. */
    void setControllerSource (int control, int code) noexcept;
    int getControllerSource (int control) const noexcept;

    /** Arming waits for the next controller message; both arming and disarming clear "learned". */
    void setLearnArmed (int control, bool shouldBeArmed) noexcept;
    bool isLearnArmed (int control) const noexcept;

    /** True once the armed control has taken a controller number (polled by the editor). */
    bool hasLearned (int control) const noexcept;

    /** A new tuning (message thread): taken up by the audio thread before its next MIDI event or
        rendering, and applied to sounding notes as well. pureIntonation retunes held chords, each
        note settling over glideSeconds. Replaces whatever tuning messages changed. */
    void setTuning (const TuningTable& table, bool pureIntonation, double glideSeconds);

    //==============================================================================
    // Read by the voices every block (audio thread).

    /** The tuning the notes sing (audio thread). */
    const TuningTable& getTuning() const noexcept { return tuning; }
    bool isPureIntonation() const noexcept { return pureIntonation; }

    /** Current value 0..1 of Ctrl 1 or Ctrl 2. */
    float getControllerValue (int control) const noexcept;

    /** Key track value of a note: 0 up to note 32, rising to just under 1 at note 84. */
    static float keyTrackValue (int midiNote) noexcept;

    /** The random source every note start draws from (audio thread only). */
    RandomSource& getRandomSource() noexcept { return random; }

    /** The block memory the voices share (they render one after another). */
    VoiceScratch& getVoiceScratch() noexcept { return voiceScratch; }

    /** Back to a fresh instance's history: the random source at its start, the legato velocity
        and every voice's alternation forgotten. For a silent synthesiser (after all notes were
        cut); the caller holds the lock. Settings and controller values stay. */
    void forgetHistory() noexcept;

    /** Sings a short note on every silent voice into `scratch` (which it overwrites) and cuts it
        again, so that a host's first block finds the voices' code and data in the caches. The
        notes go round the voice's range; the synthesiser's own note records are not touched.
        Leaves the voices silent with the history they made: call forgetHistory() afterwards.
        Message thread, while processing is stopped; takes the lock. */
    void warmUpVoices (juce::AudioBuffer<float>& scratch);

    //==============================================================================
    // Legato state (audio thread, under the lock; read by tests).
    const HeldNotes& getHeldNotes() const noexcept { return heldNotes; }
    int getHeldNoteCount() const noexcept { return heldNoteCount; }
    float getLastVelocity() const noexcept { return lastVelocity; }

    /** A system-exclusive message as it stands in a MIDI buffer (F0 .. F7): tuning messages
        retune, others are ignored. Audio thread, under the lock; allocates nothing (the same
        message handed over as a framework MIDI message would be copied to the heap). */
    void handleSystemExclusive (const uint8_t* message, int numBytes) noexcept;

    //==============================================================================
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;

protected:
    /** The framework's choice of a voice to steal (oldest first; the lowest and highest held
        notes protected), made without allocating: the framework's own version frees and
        regrows its list of candidates at every call. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;
    void handleMidiEvent (const juce::MidiMessage&) override;
    void renderVoices (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

private:
    LegatoVoice* firstHeldVoice() const noexcept;
    void releaseAllVoices (float velocity) noexcept;
    void forgetHeldNotes() noexcept;

    /** Takes up a tuning handed over by the message thread (audio thread). */
    void pickUpTuning() noexcept;
    /** Pure intonation: retunes the held notes when the chord they form has changed. */
    void updateIntonation (bool evenIfUnchanged) noexcept;
    static bool keyIn (const std::array<uint32_t, 4>& keys, int key) noexcept
    {
        return (keys[(size_t) (key & 127) >> 5] >> (key & 31) & 1u) != 0;
    }

    std::atomic<bool> legatoMode { true };

    std::atomic<int> ctrl1Source { 1 };
    std::atomic<int> ctrl2Source { sourceKeyTrack };
    std::atomic<float> ctrl1Value { 0.0f };
    std::atomic<float> ctrl2Value { 0.0f };
    std::atomic<bool> learnCtrl1 { false };
    std::atomic<bool> learnCtrl2 { false };
    std::atomic<bool> learnedCtrl1 { false };
    std::atomic<bool> learnedCtrl2 { false };

    // Guarded by the synthesiser's lock.
    HeldNotes heldNotes;
    int heldNoteCount = 0;
    float lastVelocity = 0.0f;

    RandomSource random;
    VoiceScratch voiceScratch;

    struct TuningUpdate
    {
        TuningTable table = TuningTable::equalTemperament();
        int32_t pure = 0;
        float glideSeconds = 0.2f;
    };
    SettingsMailbox<TuningUpdate> tuningMailbox;
    // What the mailbox hands over is fetched into this one record: a fresh record would work out
    // its default table's 128 frequencies again at every event and every block.
    TuningUpdate incomingTuning;

    // Audio thread.
    TuningTable tuning = TuningTable::equalTemperament();
    bool pureIntonation = false;
    float pureGlideSeconds = 0.2f;
    std::array<uint32_t, 4> silencedKeys {}; // note-ons dropped because their key was silent
    std::array<uint32_t, 4> lastChord {};    // the held notes pure intonation last tuned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSynth)
};
} // namespace dolm
