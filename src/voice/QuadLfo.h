#pragma once

// The four LFOs of one sub-voice, advanced and evaluated together in one Vec4. Lanes: pitch,
// vowel, dynamics, gain (the order of the LFO parameters and of the coefficient table).
//
// Threads: audio thread only (start at note start, advance() per control interval or next() per
// sample).

#include "dsp/RepeatedSum.h"
#include "dsp/Vec4.h"
#include "params/ParameterTable.h"
#include "voice/LfoCoefficientTable.h"

namespace dolm
{
/** The LFO parameters in plain units, lanes pitch, vowel, dynamics, gain. Read once per block. */
struct LfoSettings
{
    Vec4 rate { 1.0f };       // Hz: "Pitch LFO Rate", "Vowel LFO Rate", "Dynamics LFO Rate", "Gain LFO Rate"
    Vec4 range { 0.0f };      // "Pitch LFO Range", "Vowel LFO Range", "Dynamics LFO Range", "Gain LFO Range"
    Vec4 ctrl1Range { 0.0f }; // "Ctrl1 to pitch LFO range", ... : added to the range at full Ctrl 1

    static LfoSettings fromPlainValues (const PlainValues& p) noexcept
    {
        LfoSettings s;
        s.rate = Vec4 (p[Param::pitchLfoRate], p[Param::vowelLfoRate], p[Param::dynamicsLfoRate], p[Param::gainLfoRate]);
        s.range = Vec4 (p[Param::pitchLfoRange], p[Param::vowelLfoRange], p[Param::dynamicsLfoRange], p[Param::gainLfoRange]);
        s.ctrl1Range = Vec4 (p[Param::ctrl1ToPitchLfoRange], p[Param::ctrl1ToVowelLfoRange],
                             p[Param::ctrl1ToDynamicsLfoRange], p[Param::ctrl1ToGainLfoRange]);
        return s;
    }

    /** Phase advance per sample: rate / sample rate (negative rates count as 0). */
    Vec4 phaseIncrement (float sampleRate) const noexcept
    {
        return sampleRate > 0.0f ? max (rate, Vec4 (0.0f)) / Vec4 (sampleRate) : Vec4 (0.0f);
    }

    /** Depth of the four LFOs for one sample's Ctrl 1 value (0..1). */
    Vec4 depth (float ctrl1) const noexcept { return range + Vec4 (ctrl1) * ctrl1Range; }
};

class QuadLfo
{
public:
    enum Lane { pitch = 0, vowel = 1, dynamics = 2, gain = 3 };

    /** Note start: phases 0.5 R^2 |r| from one draw per LFO (lanes pitch, vowel, dynamics, gain),
        R being "Voice Randomness". A legato move leaves the phases alone. */
    void start (float randomness, Vec4 draws) noexcept
    {
        phase = Vec4 (0.5f * randomness * randomness) * abs (draws);
    }

    void setPhases (Vec4 newPhases) noexcept { phase = newPhases; }

    /** Control rate: advances the phases `samples` samples, one increment at a time as next()
        would (so the phases do not depend on how many samples a step covers), and returns the
        four LFO shapes there, before their depths. */
    Vec4 advance (const LfoCoefficientTable::Reader& table, Vec4 phaseIncrement, int samples) noexcept
    {
        phaseAtAdvanceStart = phase;
        lastIncrement = phaseIncrement;
        phase = movedOn (phase, phaseIncrement, samples);
        return table.evaluate (phase, cache);
    }

    /** The interval the last advance() covered was cut short after `samples` samples (a release):
        the phases return to that sample, so that the LFOs do not run ahead of the sound. */
    void cutAdvanceAfter (int samples) noexcept { phase = movedOn (phaseAtAdvanceStart, lastIncrement, samples); }

    /** The four LFO shapes at the current phases, before their depths. */
    Vec4 shapes (const LfoCoefficientTable::Reader& table) const noexcept { return table.evaluate (phase); }

    /** The entries kept from the table are valid while one Reader pins it: call at every block
        start (a new table may hold other curves at the same address). */
    void forgetTableEntries() noexcept { cache = {}; }
    Vec4 getPhases() const noexcept { return phase; }

    /** Advances the four phases by `phaseIncrement` (wrapping to 0..1) and returns the four LFO
        values at the new phases, multiplied by `depth`. The table must be the one read since the
        last forgetTableEntries(). */
    Vec4 next (const LfoCoefficientTable::Reader& table, Vec4 phaseIncrement, Vec4 depth) noexcept
    {
        phase = movedOn (phase, phaseIncrement, 1);
        return table.evaluate (phase, cache) * depth;
    }

private:
    /** `samples` steps of one increment each, wrapping to 0..1 after each. */
    static Vec4 movedOn (Vec4 p, Vec4 phaseIncrement, int samples) noexcept
    {
        // Below one cycle the wrap leaves a phase exactly as it is, so while no lane can reach 1
        // (each sum rounds by less than 1e-7) the steps need only their sums.
        if (! anyLane (p + Vec4 ((float) samples) * (phaseIncrement + Vec4 (1.0e-7f)) >= Vec4 (1.0f)))
            return repeatedSum (p, phaseIncrement, samples);
        for (int i = 0; i < samples; ++i)
        {
            p = p + phaseIncrement;
            p = p - toFloat (truncateToInt (p));
        }
        return p;
    }

    Vec4 phase { 0.0f };
    Vec4 phaseAtAdvanceStart { 0.0f }, lastIncrement { 0.0f };
    LfoCoefficientTable::EntryCache cache;
};
} // namespace dolm
