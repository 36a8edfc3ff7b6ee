#pragma once

// Circular storage of four-lane frames and the read taps of the reverb's building blocks.
//
// Each lane of a frame carries its own signal, so a tap reads lane l from its own position
// (a gather). A tap at a fixed delay reads one frame per sample and keeps the previous one for
// the fractional part, which lets the whole part of a delay equal the line's length.
//
// Threads: allocate() runs on the message thread (prepare); everything else on the audio thread.

#include "dsp/Vec4.h"

#include <cstdint>
#include <memory>

namespace dolm
{
class DelayLine4
{
public:
    /** Makes room for `frames` frames (at least one). Reallocates only when the length changes;
        the contents are zeroed and the write index reset in any case. */
    void allocate (int frames);

    /** Zeroes every frame and resets the write index. */
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }

    void write (Vec4 x) noexcept
    {
        frames[(size_t) writeIndex] = x;
        if (++writeIndex == length)
            writeIndex = 0;
    }

    /** Lane l of the frame at positions[l]; every position must lie in [0, length). */
    Vec4 gather (const int32_t* positions) const noexcept
    {
        const float* base = reinterpret_cast<const float*> (frames.get());
        return Vec4 (base[positions[0] * 4],
                     base[positions[1] * 4 + 1],
                     base[positions[2] * 4 + 2],
                     base[positions[3] * 4 + 3]);
    }

    /** Brings a position from [-length, 2 * length) into [0, length). */
    int32_t wrap (int32_t position) const noexcept
    {
        if (position < 0)
            return position + length;
        if (position >= length)
            return position - length;
        return position;
    }

private:
    std::unique_ptr<Vec4[]> frames { new Vec4[1] };
    int length = 1;
    int writeIndex = 0;
};

/** A read tap at a fixed fractional delay per lane (in samples, clamped to [0, length]).
    Value per lane: (1 - f) * x[n - trunc(D)] + f * x[n - trunc(D) - 1]. Read once per sample,
    before the line's write. */
class FixedTap4
{
public:
    /** Sets the delay and places the read positions relative to the line's write index. */
    void setDelay (Vec4 delaySamples, const DelayLine4& line) noexcept;
    Vec4 getDelay() const noexcept { return delay; }

    /** Re-places the read positions after the line was cleared (the delay stays). */
    void restart (const DelayLine4& line) noexcept { setDelay (delay, line); }

    /** The tap's value for this sample; advances the positions. */
    Vec4 read (const DelayLine4& line) noexcept
    {
        const Vec4 current = line.gather (position);
        const Vec4 y = oneMinusFraction * current + fraction * previous;
        previous = current;
        advance (line);
        return y;
    }

    /** Like read(), but lanes whose whole delay is zero take `input` (the frame about to be
        written) instead of the frame a whole line ago. */
    Vec4 read (const DelayLine4& line, Vec4 input) noexcept
    {
        const Vec4 current = select (wholeIsZero, input, line.gather (position));
        const Vec4 y = oneMinusFraction * current + fraction * previous;
        previous = current;
        advance (line);
        return y;
    }

    /** Moves the positions on by one sample without reading. */
    void advance (const DelayLine4& line) noexcept
    {
        const int32_t length = line.getLength();
        for (int lane = 0; lane < 4; ++lane)
            if (++position[lane] == length)
                position[lane] = 0;
    }

    /** Read positions for this sample (before read() advances them). */
    const int32_t* getPositions() const noexcept { return position; }

private:
    Vec4 delay, fraction, oneMinusFraction { 1.0f }, previous;
    Mask4 wholeIsZero {};
    alignas (16) int32_t position[4] {};
};
} // namespace dolm
