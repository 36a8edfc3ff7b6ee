#pragma once

// The building blocks of the reverb network: the crossfading pre-delay, the allpass and the
// damped feedback comb. Each owns one DelayLine4 and works on four lanes at once.
//
// Threads: allocate() on the message thread (prepare); the rest on the audio thread.

#include "reverb/DelayLine4.h"

namespace dolm
{
class PreDelay4
{
public:
    static constexpr int crossfadeLength = 4096;

    void allocate (int frames) { line.allocate (frames); }
    void allocate (int frames, MemoryArena& memory) { line.allocate (frames, memory); }
    int getLength() const noexcept { return line.getLength(); }

    /** Both taps at `delaySamples`, the active one at full gain, no fade running. */
    void setDelayImmediately (Vec4 delaySamples) noexcept;

    /** Starts a crossfade to `delaySamples` on the idle tap. The caller checks isCrossfading()
        first: a change must wait for the running fade. */
    void startCrossfade (Vec4 delaySamples) noexcept;
    bool isCrossfading() const noexcept { return crossfadeRemaining > 0; }

    /** Zeroes the line and re-places both taps at their delays. */
    void clear() noexcept;

    Vec4 process (Vec4 x) noexcept
    {
        Vec4 p;
        if (crossfadeRemaining > 0)
        {
            --crossfadeRemaining;
            const Vec4 outgoing ((float) crossfadeRemaining * (1.0f / (float) crossfadeLength));
            tapGain[1 - activeTap] = outgoing;
            tapGain[activeTap] = Vec4 (1.0f) - outgoing;
            p = taps[0].read (line, x) * tapGain[0] + taps[1].read (line, x) * tapGain[1];
        }
        else
        {
            // Only the active tap is heard (at gain 1); the idle one is placed afresh when the
            // next change starts, so it need not be read. A zero delay passes x through.
            p = taps[activeTap].read (line, x);
        }
        line.write (x);
        return p;
    }

    /** process() over n samples in place. */
    void processBlock (Vec4* samples, int n) noexcept;

    Vec4 getTapDelay (int tap) const noexcept { return taps[tap & 1].getDelay(); }
    Vec4 getTapGain (int tap) const noexcept { return tapGain[tap & 1]; }
    int getActiveTap() const noexcept { return activeTap; }

private:
    DelayLine4 line;
    FixedTap4 taps[2];
    Vec4 tapGain[2] { Vec4 (1.0f), Vec4 (0.0f) };
    int activeTap = 0;
    int crossfadeRemaining = 0;
};

/** Schroeder allpass: w = x + g r, y = r - g w, with r the delayed w. A lane whose delay is 0
    passes its input straight through the delay. */
class Allpass4
{
public:
    void allocate (int frames) { line.allocate (frames); }
    void allocate (int frames, MemoryArena& memory) { line.allocate (frames, memory); }

    void setDelay (Vec4 delaySamples) noexcept { tap.setDelay (delaySamples, line); }
    void setCoefficient (Vec4 g) noexcept { coefficient = g; }
    void clear() noexcept { line.clear(); tap.restart (line); }

    Vec4 process (Vec4 x) noexcept
    {
        const Vec4 r = tap.read (line, x);
        const Vec4 w = x + coefficient * r;
        line.write (w);
        return r - coefficient * w;
    }

    /** process() of x[i] into out[i] over n samples, the state in registers meanwhile. */
    void processBlock (const Vec4* x, Vec4* out, int n) noexcept;

private:
    DelayLine4 line;
    FixedTap4 tap;
    Vec4 coefficient;
};

/** Feedback gain and damping shared by the comb lines. */
struct CombFeedback4
{
    Vec4 gain;               // per-lane feedback gain
    Vec4 k, onePlusK { 1.0f }; // damping low-pass: s = (1 + k) r - k s
};

/** Damped feedback comb: r = delayed, s = (1 + k) r - k s, writes g (s + x), outputs s. */
class CombLine4
{
public:
    void allocate (int frames) { line.allocate (frames); }
    void allocate (int frames, MemoryArena& memory) { line.allocate (frames, memory); }

    void setDelay (Vec4 delaySamples) noexcept { tap.setDelay (delaySamples, line); }
    Vec4 getDelay() const noexcept { return tap.getDelay(); }
    void clear() noexcept { line.clear(); tap.restart (line); state = Vec4 (0.0f); }

    CombFeedback4 feedback;

    Vec4 process (Vec4 x) noexcept
    {
        const Vec4 r = tap.read (line);
        state = feedback.onePlusK * r - feedback.k * state;
        line.write (feedback.gain * (state + x));
        return state;
    }

    /** process() of `count` combs over the same input x[0..n-1], adding their outputs to
        sum[i], a few combs per loop: their feedback chains then overlap instead of running one
        after another. Each sum adds the combs' outputs in comb order. */
    static void processAddingSideBySide (CombLine4* combs, int count, const Vec4* x, Vec4* sum, int n) noexcept;

private:
    template <int count>
    static void runSideBySide (CombLine4* combs, const Vec4* x, Vec4* sum, int n) noexcept;

    DelayLine4 line;
    FixedTap4 tap;
    Vec4 state;
};
} // namespace dolm
