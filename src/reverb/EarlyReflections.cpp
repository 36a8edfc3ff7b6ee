#include "reverb/EarlyReflections.h"

#include <algorithm>
#include <cstring>

namespace dolm
{
void EarlyReflections::allocate (int frames)
{
    length = std::max (1, frames);
    historyLeft.assign ((size_t) length * 2, 0.0f);
    historyRight.assign ((size_t) length * 2, 0.0f);
    writeIndex = 0;
    for (auto& tap : taps)
        place (tap);
    updateLongestRun();
}

void EarlyReflections::clear() noexcept
{
    std::fill (historyLeft.begin(), historyLeft.end(), 0.0f);
    std::fill (historyRight.begin(), historyRight.end(), 0.0f);
    writeIndex = 0;
    for (auto& tap : taps)
        place (tap);
}

void EarlyReflections::setTaps (const Vec4* delaysInSamples, int count) noexcept
{
    tapCount = std::clamp (count, 0, maxTaps);
    for (int j = 0; j < tapCount; ++j)
    {
        taps[j].delay = delaysInSamples[j];
        place (taps[j]);
    }
    updateLongestRun();
}

void EarlyReflections::place (Tap& tap) noexcept
{
    // Clamped here, not when set: a reallocation may have shortened the line since.
    tap.delay = min (max (tap.delay, Vec4 (0.0f)), Vec4 ((float) length));
    const Int4 whole = truncateToInt (tap.delay);
    tap.fraction = tap.delay - toFloat (whole);
    tap.oneMinusFraction = Vec4 (1.0f) - tap.fraction;

    alignas (16) float olderLeft[4], olderRight[4];
    alignas (16) int32_t positions[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        int32_t p = writeIndex - whole[lane];
        if (p < 0)
            p += length;
        positions[lane] = p;
        const int32_t older = p == 0 ? length - 1 : p - 1;
        olderLeft[lane] = historyLeft[(size_t) older];
        olderRight[lane] = historyRight[(size_t) older];
    }
    std::memcpy (static_cast<void*> (&tap.position), positions, sizeof (positions));
    tap.previousLeft = Vec4::load (olderLeft);
    tap.previousRight = Vec4::load (olderRight);
}

void EarlyReflections::updateLongestRun() noexcept
{
    // A lane with a whole delay of d reads, d samples later, what the run writes: a run may be
    // d long. A whole delay of 0 reads the frame before its write, never the run's own.
    longestRun = 256;
    for (int j = 0; j < tapCount; ++j)
    {
        const Int4 whole = truncateToInt (taps[j].delay);
        for (int lane = 0; lane < 4; ++lane)
            if (whole[lane] > 0)
                longestRun = std::min (longestRun, (int) whole[lane]);
    }
}

void EarlyReflections::processRun (const float* left, const float* right, int n, const Vec4* gainsLeft,
                                   const Vec4* gainsRight, float* earlyLeft, float* earlyRight) noexcept
{
    const float* hl = historyLeft.data();
    const float* hr = historyRight.data();

    // Per tap and lane: where its reads start, its factors, and the first group's "previous"
    // values (the one before the run comes from the tap, not the history).
    struct LaneTap
    {
        const float* left;
        const float* right;
        Vec4 firstPreviousLeft, firstPreviousRight, gainLeft, gainRight, oneMinusFraction, fraction;
    };
    LaneTap laneTaps[4][maxTaps];
    for (int j = 0; j < tapCount; ++j)
    {
        const Tap& tap = taps[j];
        alignas (16) int32_t p[4];
        std::memcpy (p, &tap.position, sizeof (p));
        for (int lane = 0; lane < 4; ++lane)
        {
            // Reads p .. p + n - 1 lie in the doubled history without wrapping (n <= length).
            const float* l = hl + p[lane];
            const float* r = hr + p[lane];
            laneTaps[lane][j] = { l, r, Vec4 (tap.previousLeft[lane], l[0], l[1], l[2]),
                                  Vec4 (tap.previousRight[lane], r[0], r[1], r[2]),
                                  Vec4 (gainsLeft[j][lane]), Vec4 (gainsRight[j][lane]),
                                  Vec4 (tap.oneMinusFraction[lane]), Vec4 (tap.fraction[lane]) };
        }
    }

    for (int i = 0; i < n; i += 4)
    {
        Vec4 sumLeft[4], sumRight[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            Vec4 l (0.0f), r (0.0f);
            for (int j = 0; j < tapCount; ++j)
            {
                const LaneTap& t = laneTaps[lane][j];
                const Vec4 previousLeft = i == 0 ? t.firstPreviousLeft : Vec4::loadUnaligned (t.left + i - 1);
                const Vec4 previousRight = i == 0 ? t.firstPreviousRight : Vec4::loadUnaligned (t.right + i - 1);
                l += t.gainLeft * (t.oneMinusFraction * Vec4::loadUnaligned (t.left + i) + t.fraction * previousLeft);
                r += t.gainRight * (t.oneMinusFraction * Vec4::loadUnaligned (t.right + i) + t.fraction * previousRight);
            }
            sumLeft[lane] = l;
            sumRight[lane] = r;
        }
        ((sumLeft[0] + sumLeft[2]) + (sumLeft[1] + sumLeft[3])).storeUnaligned (earlyLeft + i);
        ((sumRight[0] + sumRight[2]) + (sumRight[1] + sumRight[3])).storeUnaligned (earlyRight + i);
    }

    // Positions and "previous" values move on by n; then the run's samples go in.
    for (int j = 0; j < tapCount; ++j)
    {
        Tap& tap = taps[j];
        alignas (16) int32_t p[4];
        alignas (16) float lastLeft[4], lastRight[4];
        std::memcpy (p, &tap.position, sizeof (p));
        for (int lane = 0; lane < 4; ++lane)
        {
            lastLeft[lane] = hl[p[lane] + n - 1];
            lastRight[lane] = hr[p[lane] + n - 1];
            p[lane] = (p[lane] + n) % length;
        }
        std::memcpy (static_cast<void*> (&tap.position), p, sizeof (p));
        tap.previousLeft = Vec4::load (lastLeft);
        tap.previousRight = Vec4::load (lastRight);
    }
    for (int i = 0; i < n; ++i)
        write (left[i], right[i]);
}
} // namespace dolm
