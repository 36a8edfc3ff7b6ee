#pragma once

// Damped feedback comb whose output tap wanders behind its fixed feedback tap, driven by a slow
// sine LFO per lane. The moving tap breaks up the metallic ringing of the fixed combs.
//
// Threads: allocate() and the SineTable constructor on the message thread; the rest on the
// audio thread.

#include "reverb/ReverbBlocks.h"

#include <cstring>
#include <vector>

namespace dolm
{
/** One cycle of 0.5 + 0.5 sin, 65536 entries (plus a copy of entry 0 at the end, so that
    interpolation never wraps). */
class SineTable
{
public:
    static constexpr int size = 65536;

    SineTable();
    const float* data() const noexcept { return values.data(); }

private:
    std::vector<float> values;
};

class ModCombLine4
{
public:
    explicit ModCombLine4 (const SineTable& table) noexcept : sine (table.data()) {}

    void allocate (int frames) { line.allocate (frames); }

    void setDelay (Vec4 delaySamples) noexcept { tap.setDelay (delaySamples, line); }
    Vec4 getDelay() const noexcept { return tap.getDelay(); }
    void clear() noexcept { line.clear(); tap.restart (line); state = Vec4 (0.0f); }

    /** LFO phase increment per sample, in table entries, per lane. */
    void setPhaseIncrement (Vec4 entriesPerSample) noexcept { increment = entriesPerSample; }
    /** Largest distance of the moving tap behind the fixed one, in samples, per lane (kept
        below the line's length). */
    void setDepth (Vec4 samples) noexcept { depth = min (samples, Vec4 ((float) (line.getLength() - 2))); }

    CombFeedback4 feedback;

    Vec4 process (Vec4 x) noexcept
    {
        const Int4 base = tap.getByteOffsets();
        const Vec4 r = tap.read (line);

        // LFO, linearly interpolated from the table; the phase stays in [0, size).
        const Int4 index = truncateToInt (phase);
        alignas (16) int32_t i0[4];
        std::memcpy (i0, &index, sizeof (i0));
        const Vec4 lower (sine[i0[0]], sine[i0[1]], sine[i0[2]], sine[i0[3]]);
        const Vec4 upper (sine[i0[0] + 1], sine[i0[1] + 1], sine[i0[2] + 1], sine[i0[3] + 1]);
        const Vec4 f = phase - toFloat (index);
        const Vec4 lfo = upper * f + lower * (Vec4 (1.0f) - f);

        const Vec4 tableSize ((float) SineTable::size);
        phase = phase + increment;
        phase = select (phase >= tableSize, phase - tableSize, phase);
        phase = select (phase < Vec4 (0.0f), phase + tableSize, phase);

        // Moving tap, 0 to `depth` samples behind the fixed one (the depth is kept below the
        // line's length, so one wrap suffices).
        const Vec4 md = lfo * depth;
        const Int4 behind = truncateToInt (md);
        const Vec4 mf = md - toFloat (behind);
        const Int4 o0 = line.wrapBytes (base - shiftLeft<4> (behind));
        const Int4 o1 = line.wrapBytes (o0 - Int4 (16));
        const Vec4 y = (Vec4 (1.0f) - mf) * line.gatherBytes (o0) + mf * line.gatherBytes (o1);

        state = feedback.onePlusK * r - feedback.k * state;
        line.write (x + feedback.gain * state);
        return y;
    }

private:
    const float* sine;
    DelayLine4 line;
    FixedTap4 tap;
    Vec4 state, phase, increment, depth;
};
} // namespace dolm
