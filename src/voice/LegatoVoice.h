#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dolm
{
/** A synthesiser voice that can be moved to another note while it sounds, as WaveSynth does in
    legato mode, and retuned while it sounds (tuning messages, pure intonation). All calls come
    from the synthesiser under its lock (audio thread). */
class LegatoVoice : public juce::SynthesiserVoice
{
public:
    /** Moves the sounding voice to `midiNote` without restarting it (pitch glide, velocity tween). */
    virtual void legatoNoteChange (int midiNote, float velocity) = 0;

    /** True once stopNote has been called for the current note (the voice may still be sounding). */
    virtual bool isNoteReleased() const noexcept = 0;

    /** The note set by the last startNote or legatoNoteChange; -1 before the first note. */
    virtual int getCurrentNote() const noexcept = 0;

    /** The synthesiser's tuning has a new frequency for the current note: the sounding note moves
        there at once, keeping any glide and unison detune it is in. (A voice that keeps no pitch
        of its own ignores it.) */
    virtual void tuningChanged() noexcept {}

    /** Pure intonation: sing `cents` away from the note's tuned frequency, gliding there over
        `glideSamples` (a note that has not sounded yet starts there). */
    virtual void setIntonation (float /*cents*/, int /*glideSamples*/) noexcept {}

    /** Forgets whatever carries over from earlier notes (a silent voice only), so that the next
        notes sound as in a fresh instance. */
    virtual void forgetHistory() noexcept {}
};
} // namespace dolm
