#include "reverb/ModCombLine4.h"

#include <algorithm>
#include <cstring>

namespace dolm
{
void ModCombLine4::allocate (int newLength)
{
    newLength = std::max (2, newLength);
    if (newLength != length || frames != owned.get())
    {
        owned.reset (new Vec4[2 * (size_t) newLength]);
        frames = owned.get();
        length = newLength;
    }
    std::fill (frames, frames + 2 * length, Vec4 (0.0f));
    writeIndex = 0;
    setDelay (delay);
}

void ModCombLine4::allocate (int newLength, MemoryArena& memory)
{
    length = std::max (2, newLength);
    frames = memory.allocateArray<Vec4> (2 * (size_t) length);
    owned.reset();
    std::fill (frames, frames + 2 * length, Vec4 (0.0f));
    writeIndex = 0;
    setDelay (delay);
}

void ModCombLine4::clear() noexcept
{
    std::fill (frames, frames + 2 * length, Vec4 (0.0f));
    writeIndex = 0;
    setDelay (delay);
    state = Vec4 (0.0f);
}

void ModCombLine4::setDelay (Vec4 delaySamples) noexcept
{
    delay = min (max (delaySamples, Vec4 (0.0f)), Vec4 ((float) length));

    const Int4 whole = truncateToInt (delay);
    fraction = delay - toFloat (whole);
    oneMinusFraction = Vec4 (1.0f) - fraction;

    // The frame one sample older than the first read; when the whole delay equals the length
    // that frame has already been overwritten, which only matters for the very first sample.
    alignas (16) float older[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        int32_t p = writeIndex - whole[lane];
        p = p < 0 ? p + length : p;
        position[lane] = p;
        const int32_t before = p == 0 ? length - 1 : p - 1;
        older[lane] = reinterpret_cast<const float*> (frames + before)[lane];
    }
    previous = Vec4::load (older);
}

void ModCombLine4::processBlock (const Vec4* x, Vec4* out, int n) noexcept
{
    const Vec4 tableSize ((float) SineTable::size), one (1.0f), zero (0.0f);
    const Vec4 f = fraction, g = oneMinusFraction, inc = increment, d = depth;
    const CombFeedback4 fb = feedback;
    Vec4 s = state, p = phase, prev = previous;

    for (int i = 0; i < n;)
    {
        // A run ends where the write position or a lane of the fixed tap reaches the line's end.
        int run = std::min (n - i, length - writeIndex);
        for (int lane = 0; lane < 4; ++lane)
            run = std::min (run, length - position[lane]);

        // Each lane's fixed tap in the upper copy; the moving tap reads up to `length` frames
        // below it.
        const float* lanes[4];
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = reinterpret_cast<const float*> (frames + length + position[lane]) + lane;
        Vec4* lower = frames + writeIndex;
        Vec4* upper = lower + length;

        for (int k = 0; k < run; ++k)
        {
            const int at = 4 * k;
            const Vec4 current (lanes[0][at], lanes[1][at], lanes[2][at], lanes[3][at]);
            const Vec4 r = g * current + f * prev;
            prev = current;

            // LFO, linearly interpolated from the table; the phase stays in [0, size).
            const Int4 index = truncateToInt (p);
            alignas (16) int32_t i0[4];
            std::memcpy (i0, &index, sizeof (i0));
            Vec4 below, above;
            loadPairs (sine + i0[0], sine + i0[1], sine + i0[2], sine + i0[3], below, above);
            const Vec4 phaseFraction = p - toFloat (index);
            const Vec4 lfo = above * phaseFraction + below * (one - phaseFraction);

            p = p + inc;
            p = select (p >= tableSize, p - tableSize, p);
            p = select (p < zero, p + tableSize, p);

            // Moving tap, 0 to `depth` samples behind the fixed one, and the sample before it.
            const Vec4 md = lfo * d;
            const Int4 behind = truncateToInt (md);
            const Vec4 mf = md - toFloat (behind);
            alignas (16) int32_t b[4];
            std::memcpy (b, &behind, sizeof (b));
            const float* m0 = lanes[0] + at - 4 * b[0];
            const float* m1 = lanes[1] + at - 4 * b[1];
            const float* m2 = lanes[2] + at - 4 * b[2];
            const float* m3 = lanes[3] + at - 4 * b[3];
            const Vec4 y0 (m0[0], m1[0], m2[0], m3[0]);
            const Vec4 y1 (m0[-4], m1[-4], m2[-4], m3[-4]);
            out[i + k] = (one - mf) * y0 + mf * y1;

            s = fb.onePlusK * r - fb.k * s;
            const Vec4 frame = x[i + k] + fb.gain * s;
            lower[k] = frame;
            upper[k] = frame;
        }

        writeIndex += run;
        if (writeIndex == length)
            writeIndex = 0;
        for (int lane = 0; lane < 4; ++lane)
        {
            position[lane] += run;
            if (position[lane] == length)
                position[lane] = 0;
        }
        i += run;
    }

    state = s;
    phase = p;
    previous = prev;
}
} // namespace dolm
