#pragma once

// Circular storage of four-lane frames and the read taps of the reverb's building blocks.
//
// Each lane of a frame carries its own signal, so a tap reads lane l from its own position
// (a gather). A tap at a fixed delay reads one frame per sample and keeps the previous one for
// the fractional part, which lets the whole part of a delay equal the line's length.
//
// Threads: allocate() runs on the message thread (prepare); everything else on the audio thread.

#include "dsp/Vec4.h"
#include "platform/MemoryArena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace dolm
{
class DelayLine4
{
public:
    /** Makes room for `frames` frames (at least one). Reallocates only when the length changes;
        the contents are zeroed and the write index reset in any case. */
    void allocate (int frames);

    /** The same, with the frames taken from `memory`, which must keep them as long as the line
        is used (the reverb's lines share one arena). */
    void allocate (int frames, MemoryArena& memory);

    /** Zeroes every frame and resets the write index. */
    void clear() noexcept;

    int getLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }

    /** For loops that keep the write position in a local: the frames, and setWriteIndex() to
        store the position back afterwards. */
    Vec4* frameData() noexcept { return frames; }
    const Vec4* frameData() const noexcept { return frames; }
    void setWriteIndex (int index) noexcept { writeIndex = index; }

    void write (Vec4 x) noexcept
    {
        frames[(size_t) writeIndex] = x;
        if (++writeIndex == length)
            writeIndex = 0;
    }

    /** Lane l of the frame at positions[l]; every position must lie in [0, length). */
    Vec4 gather (const int32_t* positions) const noexcept
    {
        const float* base = reinterpret_cast<const float*> (frames);
        return Vec4 (base[positions[0] * 4],
                     base[positions[1] * 4 + 1],
                     base[positions[2] * 4 + 2],
                     base[positions[3] * 4 + 3]);
    }

    /** Byte offsets of lane l's sample in the frames at positions p0..p3. */
    static Int4 byteOffsets (int32_t p0, int32_t p1, int32_t p2, int32_t p3) noexcept
    {
        alignas (16) const int32_t o[4] { 16 * p0, 16 * p1 + 4, 16 * p2 + 8, 16 * p3 + 12 };
        Int4 result;
        std::memcpy (static_cast<void*> (&result), o, sizeof (o));
        return result;
    }

    /** The samples at byte offsets made by byteOffsets() (each inside the line). */
    Vec4 gatherBytes (Int4 offsets) const noexcept
    {
        alignas (16) uint32_t o[4];
        std::memcpy (o, &offsets, sizeof (o));
        const char* base = reinterpret_cast<const char*> (frames);
        return Vec4 (*reinterpret_cast<const float*> (base + o[0]), *reinterpret_cast<const float*> (base + o[1]),
                     *reinterpret_cast<const float*> (base + o[2]), *reinterpret_cast<const float*> (base + o[3]));
    }

    /** Wraps byte offsets from [-16 * length, 16 * length) into the line. */
    Int4 wrapBytes (Int4 offsets) const noexcept
    {
        const Int4 negative = Int4 (0) - shiftRightLogical<31> (offsets); // all ones where < 0
        return offsets + (negative & Int4 (16 * length));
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
    std::unique_ptr<Vec4[]> owned { new Vec4[1] }; // the frames when allocate() is given no arena
    Vec4* frames = owned.get();
    int length = 1;
    int writeIndex = 0;
};

/** A read tap at a fixed fractional delay per lane (in samples, clamped to [0, length]).
    Value per lane: (1 - f) * x[n - trunc(D)] + f * x[n - trunc(D) - 1]. Read once per sample,
    before the line's write. The read positions are kept as byte offsets of each lane's sample,
    so a read is four plain loads. */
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
        const Vec4 current = line.gatherBytes (offset);
        const Vec4 y = oneMinusFraction * current + fraction * previous;
        previous = current;
        advance();
        return y;
    }

    /** Like read(), but lanes whose whole delay is zero take `input` (the frame about to be
        written) instead of the frame a whole line ago. */
    Vec4 read (const DelayLine4& line, Vec4 input) noexcept
    {
        const Vec4 current = select (wholeIsZero, input, line.gatherBytes (offset));
        const Vec4 y = oneMinusFraction * current + fraction * previous;
        previous = current;
        advance();
        return y;
    }

    /** A run of reads taken out of the tap, for loops that read several taps side by side:
        each lane's next sample as a byte offset from `base`, the offset at which the lane wraps,
        and the last value read. */
    struct Cursor
    {
        const char* base;
        alignas (16) int32_t offset[4], end[4];
        Vec4 fraction, oneMinusFraction, previous;
        Mask4 wholeIsZero; // lanes that take the frame about to be written (see read (line, input))

        /** Reads before the first lane reaches the line's end (at least 1). */
        int readsUntilWrap() const noexcept
        {
            int run = (end[0] - offset[0]) >> 4;
            for (int lane = 1; lane < 4; ++lane)
                run = std::min (run, (end[lane] - offset[lane]) >> 4);
            return run;
        }

        /** The lanes' samples `k` reads after the cursor (k < readsUntilWrap()). */
        Vec4 current (int k) const noexcept
        {
            const int step = 16 * k;
            return Vec4 (*reinterpret_cast<const float*> (base + offset[0] + step),
                         *reinterpret_cast<const float*> (base + offset[1] + step),
                         *reinterpret_cast<const float*> (base + offset[2] + step),
                         *reinterpret_cast<const float*> (base + offset[3] + step));
        }

        /** The tap's value from a sample just read (current (k), or the input where the whole
            delay is zero), as read() gives it; `current` becomes the one before the next. */
        Vec4 interpolate (Vec4 current) noexcept
        {
            const Vec4 y = oneMinusFraction * current + fraction * previous;
            previous = current;
            return y;
        }

        /** Moves on by `run` reads (at most readsUntilWrap()), wrapping lanes at the end. */
        void advance (int run) noexcept
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                offset[lane] += 16 * run;
                if (offset[lane] == end[lane])
                    offset[lane] = 4 * lane;
            }
        }
    };

    Cursor cursor (const DelayLine4& line) const noexcept
    {
        Cursor c;
        c.base = reinterpret_cast<const char*> (line.frameData());
        std::memcpy (c.offset, &offset, sizeof (c.offset));
        std::memcpy (c.end, &end, sizeof (c.end));
        c.fraction = fraction;
        c.oneMinusFraction = oneMinusFraction;
        c.previous = previous;
        c.wholeIsZero = wholeIsZero;
        return c;
    }

    /** Takes back the positions and last value of a cursor made by cursor(). */
    void resumeFrom (const Cursor& c) noexcept
    {
        std::memcpy (static_cast<void*> (&offset), c.offset, sizeof (c.offset));
        previous = c.previous;
    }

    /** Moves the positions on by one sample without reading. */
    void advance() noexcept
    {
        const Int4 next = offset + Int4 (16);
        offset = selectInt (next == end, laneOffsets(), next);
    }

    /** Byte offsets of this sample's reads (see DelayLine4::byteOffsets), before read()
        advances them. */
    Int4 getByteOffsets() const noexcept { return offset; }

    /** Read positions (frame indices) for this sample, before read() advances them. */
    struct Positions
    {
        alignas (16) int32_t lane[4];
        operator const int32_t*() const noexcept { return lane; }
    };
    Positions positions() const noexcept
    {
        Positions p;
        const Int4 frames = shiftRightLogical<4> (offset);
        std::memcpy (p.lane, &frames, sizeof (p.lane));
        return p;
    }

private:
    static Int4 laneOffsets() noexcept { return DelayLine4::byteOffsets (0, 0, 0, 0); }

    Vec4 delay, fraction, oneMinusFraction { 1.0f }, previous;
    Mask4 wholeIsZero {};
    Int4 offset;       // 16 * frame + 4 * lane
    Int4 end { 16 };   // 16 * length + 4 * lane
};
} // namespace dolm
