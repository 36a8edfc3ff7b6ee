#pragma once

// Damped feedback comb whose output tap wanders behind its fixed feedback tap, driven by a slow
// sine LFO per lane. The moving tap breaks up the metallic ringing of the fixed combs.
//
// Threads: allocate() and the SineTable constructor on the message thread; the rest on the
// audio thread.

#include "reverb/ReverbBlocks.h"

#include <vector>

namespace dolm
{
/** One cycle of 0.5 + 0.5 sin, 65536 entries. */
class SineTable
{
public:
    static constexpr int size = 65536;

    SineTable();
    float operator[] (int index) const noexcept { return values[(size_t) index]; }

private:
    std::vector<float> values;
};

class ModCombLine4
{
public:
    explicit ModCombLine4 (const SineTable& table) noexcept : sine (table) {}

    void allocate (int frames) { line.allocate (frames); }

    void setDelay (Vec4 delaySamples) noexcept { tap.setDelay (delaySamples, line); }
    Vec4 getDelay() const noexcept { return tap.getDelay(); }
    void clear() noexcept { line.clear(); tap.restart (line); state = Vec4 (0.0f); }

    /** LFO phase increment per sample, in table entries, per lane. */
    void setPhaseIncrement (Vec4 entriesPerSample) noexcept { increment = entriesPerSample; }
    /** Largest distance of the moving tap behind the fixed one, in samples, per lane. */
    void setDepth (Vec4 samples) noexcept { depth = samples; }

    CombFeedback4 feedback;

    Vec4 process (Vec4 x) noexcept
    {
        alignas (16) int32_t base[4];
        for (int lane = 0; lane < 4; ++lane)
            base[lane] = tap.getPositions()[lane];

        const Vec4 r = tap.read (line);

        // LFO, linearly interpolated from the table.
        alignas (16) float phases[4];
        phase.store (phases);
        alignas (16) float lowerValues[4], upperValues[4], fractions[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            int i0 = (int) phases[lane];
            i0 = i0 < 0 ? 0 : (i0 >= SineTable::size ? SineTable::size - 1 : i0);
            const int i1 = i0 + 1 == SineTable::size ? 0 : i0 + 1;
            fractions[lane] = phases[lane] - (float) i0;
            lowerValues[lane] = sine[i0];
            upperValues[lane] = sine[i1];
        }
        const Vec4 f = Vec4::load (fractions);
        const Vec4 lfo = Vec4::load (upperValues) * f + Vec4::load (lowerValues) * (Vec4 (1.0f) - f);

        phase = phase + increment;
        const Vec4 tableSize ((float) SineTable::size);
        phase = select (phase >= tableSize, phase - tableSize, phase);
        phase = select (phase < Vec4 (0.0f), phase + tableSize, phase);

        // Moving tap.
        const Vec4 md = lfo * depth;
        const Int4 whole = truncateToInt (md);
        const Vec4 mf = md - toFloat (whole);
        alignas (16) int32_t p0[4], p1[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            p0[lane] = line.wrap (base[lane] - whole[lane]);
            p1[lane] = line.wrap (p0[lane] - 1);
        }
        const Vec4 y = (Vec4 (1.0f) - mf) * line.gather (p0) + mf * line.gather (p1);

        state = feedback.onePlusK * r - feedback.k * state;
        line.write (x + feedback.gain * state);
        return y;
    }

private:
    const SineTable& sine;
    DelayLine4 line;
    FixedTap4 tap;
    Vec4 state, phase, increment, depth;
};
} // namespace dolm
