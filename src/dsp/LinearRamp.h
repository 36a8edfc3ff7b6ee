#pragma once

// A value that slides linearly to its target over a fixed number of samples. Block-rate targets
// (parameters, controllers, pitch glides) are smoothed per sample with it.
//
// Works for float, double and Vec4 (all four lanes ramp together; a Vec4 target "differs" when
// any lane differs). Everything here is allocation-free and noexcept; a ramp belongs to the one
// thread that reads it (normally the audio thread).

#include "dsp/Vec4.h"

namespace dolm
{
namespace detail
{
    inline bool differs (float a, float b) noexcept { return a != b; }
    inline bool differs (double a, double b) noexcept { return a != b; }
    inline bool differs (Vec4 a, Vec4 b) noexcept { return anyLane (! (a == b)); }
} // namespace detail

template <typename Value>
class LinearRamp
{
public:
    static constexpr int defaultLength = 256;

    LinearRamp() noexcept = default;
    explicit LinearRamp (Value initial, int lengthInSamples = defaultLength) noexcept
        : current (initial), target (initial), length (clampLength (lengthInSamples)) {}

    /** Jumps to v with no ramp in progress; the length returns to the default. */
    void reset (Value v) noexcept
    {
        current = target = v;
        step = Value (0.0f);
        remaining = 0;
        length = defaultLength;
    }

    /** The length used by the next target change; a running ramp keeps its step. */
    void setLength (int lengthInSamples) noexcept { length = clampLength (lengthInSamples); }

    /** Starts a ramp to newTarget, unless it equals the stored target (then a running ramp just
        continues). A length of 0 jumps at once. */
    void setTarget (Value newTarget) noexcept
    {
        if (! detail::differs (newTarget, target))
            return;

        target = newTarget;
        if (length <= 0)
        {
            current = target;
            step = Value (0.0f);
            remaining = 0;
            return;
        }
        remaining = length;
        step = (target - current) * Value (1.0f / (float) length);
    }

    /** Stores the length first, then applies setTarget (newTarget). */
    void setTarget (Value newTarget, int lengthInSamples) noexcept
    {
        setLength (lengthInSamples);
        setTarget (newTarget);
    }

    /** Sets every field of a ramp explicitly: from `from`, by `stepPerSample`, for `samples`
        samples, ending on `to` (used where a ramp must restart even if the target is unchanged). */
    void rampFrom (Value from, Value to, Value stepPerSample, int samples) noexcept
    {
        current = from;
        target = to;
        step = stepPerSample;
        remaining = samples > 0 ? samples : 0;
        if (remaining == 0)
            current = to;
    }

    /** Multiplies where the ramp stands, where it goes and its step by `factor`: a ramp of
        frequencies moved by a ratio keeps its course and its remaining length. */
    void scale (Value factor) noexcept
    {
        current = current * factor;
        target = target * factor;
        step = step * factor;
    }

    /** The next per-sample value: current + step while samples remain, afterwards the target. */
    Value next() noexcept
    {
        if (remaining <= 0)
            return target;

        --remaining;
        current = current + step;
        return current;
    }

    Value getCurrent() const noexcept { return remaining > 0 ? current : target; }
    Value getTarget() const noexcept { return target; }
    Value getStep() const noexcept { return step; }
    int getRemaining() const noexcept { return remaining; }
    int getLength() const noexcept { return length; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    static int clampLength (int n) noexcept { return n > 0 ? n : 0; }

    Value current { 0.0f };
    Value target { 0.0f };
    Value step { 0.0f };
    int remaining = 0;
    int length = defaultLength;
};
} // namespace dolm
