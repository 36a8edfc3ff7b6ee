#pragma once

// Damped feedback comb whose output tap wanders behind its fixed feedback tap, driven by a slow
// sine LFO per lane. The moving tap breaks up the metallic ringing of the fixed combs.
//
// The line keeps every frame twice, at i and at i + length, and the fixed tap reads the upper
// copy: the moving tap, at most the line's length behind it, then never has to wrap, and a run
// of samples reads and writes straight through memory.
//
// Threads: allocate() and the SineTable constructor on the message thread; the rest on the
// audio thread.

#include "platform/MemoryArena.h"
#include "reverb/ReverbBlocks.h"

#include <cstdint>
#include <memory>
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

    /** Room for `frames` frames (at least two); reallocates only when the length changes. The
        contents are zeroed and the write position reset in any case. */
    void allocate (int frames);

    /** The same, with the frames taken from `memory`, which must keep them as long as the line
        is used. */
    void allocate (int frames, MemoryArena& memory);

    /** The fixed tap's delay per lane in samples (clamped to [0, length]), placed relative to
        the current write position. */
    void setDelay (Vec4 delaySamples) noexcept;
    Vec4 getDelay() const noexcept { return delay; }

    /** Zeroes the line and the damping state and re-places the fixed tap (the delay stays). */
    void clear() noexcept;

    /** LFO phase increment per sample, in table entries, per lane. */
    void setPhaseIncrement (Vec4 entriesPerSample) noexcept { increment = entriesPerSample; }
    /** The LFO back to its first phase, as after construction (a fade in progress ends). */
    void restartModulation() noexcept
    {
        phase = Vec4 (0.0f);
        fadeRemaining = 0;
        restartPending = false;
    }

    /** The LFO back to its first phase while the line still rings: over the next `fadeSamples`
        samples the output crossfades from the moving tap at the old phase to the one at the new
        phase, so the output never jumps (the feedback reads the fixed tap, which the phase does
        not move). A restart asked for while a fade runs follows when it ends, at the phase the
        LFO would then have reached from that request. */
    void restartModulationSmoothly (int fadeSamples) noexcept;
    /** Largest distance of the moving tap behind the fixed one, in samples, per lane (kept
        below the line's length). */
    void setDepth (Vec4 samples) noexcept { depth = min (samples, Vec4 ((float) (length - 2))); }

    CombFeedback4 feedback;

    Vec4 process (Vec4 x) noexcept
    {
        Vec4 y;
        processBlock (&x, &y, 1);
        return y;
    }

    /** process() over n samples into out[i]. */
    void processBlock (const Vec4* x, Vec4* out, int n) noexcept;

private:
    template <bool fading>
    void run (const Vec4* x, Vec4* out, int n) noexcept;
    void beginFade() noexcept;

    const float* sine;
    std::unique_ptr<Vec4[]> owned { new Vec4[2] }; // the frames when allocate() is given no arena
    Vec4* frames = owned.get();
    int length = 1;
    int writeIndex = 0;

    // The fixed tap: each lane's next frame (in [0, length)) and its interpolation.
    alignas (16) int32_t position[4] {};
    Vec4 delay, fraction, oneMinusFraction { 1.0f }, previous;

    Vec4 state, phase, increment, depth;

    // Restart crossfade: the LFO phase the output fades away from, the samples left and the
    // fade's length; a restart asked for during a fade, and the new phase it was asked at.
    Vec4 fadingPhase, pendingOffset;
    int fadeRemaining = 0, fadeLength = 1;
    bool restartPending = false;
};
} // namespace dolm
