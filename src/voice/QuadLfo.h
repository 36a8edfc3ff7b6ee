#pragma once

// The four LFOs of one sub-voice, advanced and evaluated together in one Vec4. Lanes: pitch,
// vowel, dynamics, gain (the order of the LFO parameters and of the coefficient table).
//
// Threads: audio thread only (start at note start, advance() per control interval or next() per
// sample).

#include "dsp/Vec4.h"
#include "params/ParameterTable.h"
#include "voice/LfoCoefficientTable.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

    /** A phase is a fraction of a cycle in 32-bit fixed point: adding wraps by itself, and k
        increments at once are exactly k increments one at a time. */
    using Phases = std::array<uint32_t, 4>;

    /** Per-sample phase increments (cycles per sample) in the fixed point advance() takes. */
    static Phases incrementsFor (Vec4 cyclesPerSample) noexcept
    {
        Phases p;
        for (int lane = 0; lane < 4; ++lane)
            p[(size_t) lane] = toFixed (cyclesPerSample[lane]);
        return p;
    }

    /** Note start: phases 0.5 R^2 |r| from one draw per LFO (lanes pitch, vowel, dynamics, gain),
        R being "Voice Randomness". A legato move leaves the phases alone. */
    void start (float randomness, Vec4 draws) noexcept
    {
        setPhases (Vec4 (0.5f * randomness * randomness) * abs (draws));
    }

    /** Phases in cycles; whole cycles are dropped. */
    void setPhases (Vec4 newPhases) noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
            phase[(size_t) lane] = toFixed (newPhases[lane]);
    }

    /** Control rate: advances the phases `samples` samples and returns the four LFO shapes there,
        before their depths. The phases count in fixed point, so any split of the same samples
        into steps lands on the same phases. */
    Vec4 advance (const LfoCoefficientTable::Reader& table, const Phases& increments, int samples) noexcept
    {
        phaseAtAdvanceStart = phase;
        lastIncrement = increments;
        phase = movedOn (phase, increments, samples);
        return table.evaluate (phasesForTable(), cache);
    }

    /** The four LFO shapes at the current phases, before their depths. */
    Vec4 shapes (const LfoCoefficientTable::Reader& table) const noexcept { return table.evaluate (phasesForTable()); }

    /** The interval the last advance() covered was cut short after `samples` samples (a release):
        the phases return to that sample, so that the LFOs do not run ahead of the sound. */
    void cutAdvanceAfter (int samples) noexcept { phase = movedOn (phaseAtAdvanceStart, lastIncrement, samples); }

    /** The entries kept from the table are valid while one Reader pins it: call at every block
        start (a new table may hold other curves at the same address). */
    void forgetTableEntries() noexcept { cache = {}; }

    /** Phases in cycles, 0 <= phase < 1. */
    Vec4 getPhases() const noexcept
    {
        return Vec4 (toCycles (phase[0]), toCycles (phase[1]), toCycles (phase[2]), toCycles (phase[3]));
    }

    /** Advances the four phases by `phaseIncrement` (cycles per sample) and returns the four LFO
        values at the new phases, multiplied by `depth`. The table must be the one read since the
        last forgetTableEntries(). */
    Vec4 next (const LfoCoefficientTable::Reader& table, Vec4 phaseIncrement, Vec4 depth) noexcept
    {
        phase = movedOn (phase, incrementsFor (phaseIncrement), 1);
        return table.evaluate (phasesForTable(), cache) * depth;
    }

private:
    static uint32_t toFixed (float cycles) noexcept
    {
        const double fraction = std::isfinite (cycles) ? (double) cycles - std::floor ((double) cycles) : 0.0;
        return (uint32_t) (uint64_t) std::llround (fraction * 4294967296.0);
    }

    static float toCycles (uint32_t fixed) noexcept
    {
        constexpr float belowOne = 0x1.fffffep-1f;
        const float cycles = (float) ((double) fixed * (1.0 / 4294967296.0));
        return cycles < belowOne ? cycles : belowOne;
    }

    /** The phases to 24 bits, which converts exactly and stays below 1. */
    Vec4 phasesForTable() const noexcept
    {
        int32_t bits[4];
        std::memcpy (bits, phase.data(), sizeof (bits));
        return toFloat (shiftRightLogical<8> (Int4::loadUnaligned (bits))) * Vec4 (1.0f / 16777216.0f);
    }

    static Phases movedOn (Phases p, const Phases& increment, int samples) noexcept
    {
        for (size_t lane = 0; lane < 4; ++lane)
            p[lane] += increment[lane] * (uint32_t) samples;
        return p;
    }

    Phases phase {}, phaseAtAdvanceStart {}, lastIncrement {};
    LfoCoefficientTable::EntryCache cache;
};
} // namespace dolm
