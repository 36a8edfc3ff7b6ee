#pragma once

// Adaptive pure intonation: how far each note of a chord moves from equal temperament so that
// the chord sounds in pure intervals.
//
// The chord's root is the pitch class against which the chord's intervals are simplest (small
// whole-number ratios: thirds 5:4 and 6:5, fifths 3:2, the harmonic seventh 7:4 over a major
// third); every note is tuned to its pure interval above that root, and the whole chord is then
// shifted so that the average of its notes stays where equal temperament puts it. A chord is
// therefore tuned afresh from equal temperament every time, and a long progression cannot drift.
// A single note (or notes an octave apart) stays exactly in equal temperament.
//
// Any thread; no allocation.

namespace dolm
{
namespace JustIntonation
{
    /** Cents from equal temperament of the pure interval `semitones` (0..11) above a root;
        dominantSeventh selects 7:4 for the minor seventh instead of 9:5. */
    double pureOffset (int semitones, bool dominantSeventh) noexcept;

    /** Fills cents[i] with the offset of notes[i] (MIDI note numbers, any order, doublings
        allowed). count may be 0. */
    void chordOffsets (const int* notes, int count, float* cents) noexcept;
} // namespace JustIntonation
} // namespace dolm
