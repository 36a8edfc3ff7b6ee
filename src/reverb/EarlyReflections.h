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
        for (int j = 0; j < tapCount; ++j)
        {
            Tap& tap = taps[j];
            const float* h = history.data();
            const int32_t* p = tap.position;
            const Vec4 currentLeft (h[2 * p[0]], h[2 * p[1]], h[2 * p[2]], h[2 * p[3]]);
            const Vec4 currentRight (h[2 * p[0] + 1], h[2 * p[1] + 1], h[2 * p[2] + 1], h[2 * p[3] + 1]);
            sumLeft += gainsLeft[j] * (tap.oneMinusFraction * currentLeft + tap.fraction * tap.previousLeft);
            sumRight += gainsRight[j] * (tap.oneMinusFraction * currentRight + tap.fraction * tap.previousRight);
            tap.previousLeft = currentLeft;
            tap.previousRight = currentRight;
            for (int lane = 0; lane < 4; ++lane)
                if (++tap.position[lane] == length)
                    tap.position[lane] = 0;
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
        alignas (16) int32_t position[4] {};
    };

    void place (Tap& tap) noexcept;

    std::vector<float> history = std::vector<float> (2, 0.0f);
    int length = 1;
    int writeIndex = 0;
    Tap taps[maxTaps];
    int tapCount = 0;
};
} // namespace dolm
