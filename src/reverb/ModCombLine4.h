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
    /** The LFO back to its first phase, as after construction. */
    void restartModulation() noexcept { phase = Vec4 (0.0f); }
    /** Largest distance of the moving tap behind the fixed one, in samples, per lane (kept
        below the line's length). */
    void setDepth (Vec4 samples) noexcept { depth = min (samples, Vec4 ((float) (line.getLength() - 2))); }

    CombFeedback4 feedback;

    Vec4 process (Vec4 x) noexcept { return step (x, tap, state, phase, line.frameData()); }

    /** process() over n samples into out[i]; the state lives in registers meanwhile. */
    void processBlock (const Vec4* x, Vec4* out, int n) noexcept
    {
        FixedTap4 t = tap;
        Vec4 s = state, p = phase;
        Vec4* frames = line.frameData();
        for (int i = 0; i < n; ++i)
            out[i] = step (x[i], t, s, p, frames);
        tap = t;
        state = s;
        phase = p;
    }

private:
    Vec4 step (Vec4 x, FixedTap4& t, Vec4& s, Vec4& p, Vec4* frames) noexcept
    {
        const Int4 base = t.getByteOffsets();
        const Vec4 r = t.read (line);

        // LFO, linearly interpolated from the table; the phase p stays in [0, size).
        const Int4 index = truncateToInt (p);
        alignas (16) int32_t i0[4];
        std::memcpy (i0, &index, sizeof (i0));
        const Vec4 lower (sine[i0[0]], sine[i0[1]], sine[i0[2]], sine[i0[3]]);
        const Vec4 upper (sine[i0[0] + 1], sine[i0[1] + 1], sine[i0[2] + 1], sine[i0[3] + 1]);
        const Vec4 f = p - toFloat (index);
        const Vec4 lfo = upper * f + lower * (Vec4 (1.0f) - f);

        const Vec4 tableSize ((float) SineTable::size);
        p = p + increment;
        p = select (p >= tableSize, p - tableSize, p);
        p = select (p < Vec4 (0.0f), p + tableSize, p);

        // Moving tap, 0 to `depth` samples behind the fixed one (the depth is kept below the
        // line's length, so one wrap suffices).
        const Vec4 md = lfo * depth;
        const Int4 behind = truncateToInt (md);
        const Vec4 mf = md - toFloat (behind);
        const Int4 o0 = line.wrapBytes (base - shiftLeft<4> (behind));
        const Int4 o1 = line.wrapBytes (o0 - Int4 (16));
        const Vec4 y = (Vec4 (1.0f) - mf) * line.gatherBytes (o0) + mf * line.gatherBytes (o1);

        s = feedback.onePlusK * r - feedback.k * s;
        int w = line.getWriteIndex();
        frames[w] = x + feedback.gain * s;
        line.setWriteIndex (++w == line.getLength() ? 0 : w);
        return y;
    }

    const float* sine;
    DelayLine4 line;
    FixedTap4 tap;
    Vec4 state, phase, increment, depth;
};
} // namespace dolm
