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

void ModCombLine4::restartModulationSmoothly (int fadeSamples) noexcept
{
    if (fadeRemaining > 0)
    {
        // The LFO restarted now would stand `phase` behind the one fading in; it takes over when
        // this fade ends, with a fade of the same length.
        restartPending = true;
        pendingOffset = phase;
        return;
    }
    fadeLength = std::max (1, fadeSamples);
    fadingPhase = phase;
    phase = Vec4 (0.0f);
    fadeRemaining = fadeLength;
}

void ModCombLine4::beginFade() noexcept
{
    const Vec4 tableSize ((float) SineTable::size);
    restartPending = false;
    fadingPhase = phase;
    Vec4 p = phase - pendingOffset;
    p = select (p < Vec4 (0.0f), p + tableSize, p);
    phase = select (p >= tableSize, p - tableSize, p);
    fadeRemaining = fadeLength;
}

void ModCombLine4::processBlock (const Vec4* x, Vec4* out, int n) noexcept
{
    int done = 0;
    while (fadeRemaining > 0 && done < n)
    {
        const int m = std::min (n - done, fadeRemaining);
        run<true> (x + done, out + done, m);
        done += m;
        fadeRemaining -= m;
        if (fadeRemaining == 0 && restartPending)
            beginFade();
    }
    run<false> (x + done, out + done, n - done);
}

template <bool fading>
void ModCombLine4::run (const Vec4* x, Vec4* out, int n) noexcept
{
    const Vec4 tableSize ((float) SineTable::size), one (1.0f), zero (0.0f);
    const Vec4 f = fraction, g = oneMinusFraction, inc = increment, d = depth;
    const CombFeedback4 fb = feedback;
    Vec4 s = state, p = phase, prev = previous, q = fadingPhase;
    int faded = fadeLength - fadeRemaining; // samples of the restart fade before this one
    const float fadeLengthF = (float) fadeLength;

    // The moving tap with the LFO at `ph`, for the frame `at` floats past each lane's fixed tap
    // (lanes); `ph` moves on by one sample.
    const auto movingTap = [&] (const float* const* lanes, int at, Vec4& ph) noexcept
    {
        // LFO, linearly interpolated from the table; the phase stays in [0, size).
        const Int4 index = truncateToInt (ph);
        alignas (16) int32_t i0[4];
        std::memcpy (i0, &index, sizeof (i0));
        Vec4 below, above;
        loadPairs (sine + i0[0], sine + i0[1], sine + i0[2], sine + i0[3], below, above);
        const Vec4 phaseFraction = ph - toFloat (index);
        const Vec4 lfo = above * phaseFraction + below * (one - phaseFraction);

        ph = ph + inc;
        ph = select (ph >= tableSize, ph - tableSize, ph);
        ph = select (ph < zero, ph + tableSize, ph);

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
        return (one - mf) * y0 + mf * y1;
    };

    for (int i = 0; i < n;)
    {
        // A run ends where the write position or a lane of the fixed tap reaches the line's end.
        int stretch = std::min (n - i, length - writeIndex);
        for (int lane = 0; lane < 4; ++lane)
            stretch = std::min (stretch, length - position[lane]);

        // Each lane's fixed tap in the upper copy; the moving tap reads up to `length` frames
        // below it.
        const float* lanes[4];
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = reinterpret_cast<const float*> (frames + length + position[lane]) + lane;
        Vec4* lower = frames + writeIndex;
        Vec4* upper = lower + length;

        for (int k = 0; k < stretch; ++k)
        {
            const int at = 4 * k;
            const Vec4 current (lanes[0][at], lanes[1][at], lanes[2][at], lanes[3][at]);
            const Vec4 r = g * current + f * prev;
            prev = current;

            const Vec4 y = movingTap (lanes, at, p);
            if constexpr (fading)
            {
                const Vec4 old = movingTap (lanes, at, q);
                const Vec4 w ((float) ++faded / fadeLengthF);
                out[i + k] = old + w * (y - old);
            }
            else
            {
                out[i + k] = y;
            }

            s = fb.onePlusK * r - fb.k * s;
            const Vec4 frame = x[i + k] + fb.gain * s;
            lower[k] = frame;
            upper[k] = frame;
        }

        writeIndex += stretch;
        if (writeIndex == length)
            writeIndex = 0;
        for (int lane = 0; lane < 4; ++lane)
        {
            position[lane] += stretch;
            if (position[lane] == length)
                position[lane] = 0;
        }
        i += stretch;
    }

    state = s;
    phase = p;
    previous = prev;
    if constexpr (fading)
        fadingPhase = q;
}
} // namespace dolm
