#pragma once

// The two early-reflection groups. Each group is a multi-tap delay line fed with one channel
// (the same value in all four lanes), read by up to five tap vectors whose lanes sit at
// different delays. Both groups use the same delays, so they share one history of
// {left, right} pairs and one set of read positions: the same result as two four-lane lines,
// with an eighth of the memory traffic.
//
// Threads: allocate() on the message thread; the rest on the audio thread.

#include "dsp/Vec4.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace dolm
{
class EarlyReflections
{
public:
    static constexpr int maxTaps = 5;

    /** Room for `frames` samples per channel (at least one); the history is zeroed. */
    void allocate (int frames);

    /** Zeroes the history and re-places the taps. */
    void clear() noexcept;

    /** Sets the tap vectors' delays in samples (clamped to [0, length]); taps beyond `count`
        are not read. */
    void setTaps (const Vec4* delaysInSamples, int count) noexcept;
    int getTapCount() const noexcept { return tapCount; }

    /** Sum over the taps of gain * tap value, for each group; then writes the new samples. */
    void process (float left, float right, const Vec4* gainsLeft, const Vec4* gainsRight,
                  Vec4& sumLeft, Vec4& sumRight) noexcept
    {
        sumLeft = sumRight = Vec4 (0.0f);
        const char* h = reinterpret_cast<const char*> (history.data());
        const auto at = [h] (uint32_t offset) { return *reinterpret_cast<const float*> (h + offset); };
        const Int4 step (8), wrapAt (8 * length);

        for (int j = 0; j < tapCount; ++j)
        {
            Tap& tap = taps[j];
            alignas (16) uint32_t o[4]; // byte offsets of the left samples; right ones follow
            std::memcpy (o, &tap.offset, sizeof (o));
            const Vec4 currentLeft (at (o[0]), at (o[1]), at (o[2]), at (o[3]));
            const Vec4 currentRight (at (o[0] + 4), at (o[1] + 4), at (o[2] + 4), at (o[3] + 4));
            sumLeft += gainsLeft[j] * (tap.oneMinusFraction * currentLeft + tap.fraction * tap.previousLeft);
            sumRight += gainsRight[j] * (tap.oneMinusFraction * currentRight + tap.fraction * tap.previousRight);
            tap.previousLeft = currentLeft;
            tap.previousRight = currentRight;

            const Int4 next = tap.offset + step;
            tap.offset = selectInt (next == wrapAt, Int4 (0), next);
        }

        history[(size_t) (2 * writeIndex)] = left;
        history[(size_t) (2 * writeIndex + 1)] = right;
        if (++writeIndex == length)
            writeIndex = 0;
    }

private:
    struct Tap
    {
        Vec4 delay, fraction, oneMinusFraction { 1.0f }, previousLeft, previousRight;
        Int4 offset; // 8 * frame of each lane's read
    };

    void place (Tap& tap) noexcept;

    std::vector<float> history = std::vector<float> (2, 0.0f);
    int length = 1;
    int writeIndex = 0;
    Tap taps[maxTaps];
    int tapCount = 0;
};
} // namespace dolm
