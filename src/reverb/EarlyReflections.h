#pragma once

// The two early-reflection groups. Each group is a multi-tap delay line fed with one channel
// (the same value in all four lanes), read by up to five tap vectors whose lanes sit at
// different delays. Both groups use the same delays, so they share one set of read positions
// over two histories (left and right): the same result as two four-lane lines, with an eighth
// of the memory traffic. Each history is stored twice in a row, so any run of reads shorter
// than the line is contiguous.
//
// Threads: allocate() on the message thread; the rest on the audio thread.

#include "dsp/Vec4.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace dolm
{
/** {E1, E1, E2, E2}: each group's four lane sums added up as (l0 + l2) + (l1 + l3). */
inline Vec4 earlyPairSums (Vec4 sumLeft, Vec4 sumRight) noexcept
{
    const float e1 = (sumLeft[0] + sumLeft[2]) + (sumLeft[1] + sumLeft[3]);
    const float e2 = (sumRight[0] + sumRight[2]) + (sumRight[1] + sumRight[3]);
    return Vec4 (e1, e1, e2, e2);
}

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
        const float* hl = historyLeft.data();
        const float* hr = historyRight.data();

        for (int j = 0; j < tapCount; ++j)
        {
            Tap& tap = taps[j];
            alignas (16) int32_t p[4];
            std::memcpy (p, &tap.position, sizeof (p));
            const Vec4 currentLeft (hl[p[0]], hl[p[1]], hl[p[2]], hl[p[3]]);
            const Vec4 currentRight (hr[p[0]], hr[p[1]], hr[p[2]], hr[p[3]]);
            sumLeft += gainsLeft[j] * (tap.oneMinusFraction * currentLeft + tap.fraction * tap.previousLeft);
            sumRight += gainsRight[j] * (tap.oneMinusFraction * currentRight + tap.fraction * tap.previousRight);
            tap.previousLeft = currentLeft;
            tap.previousRight = currentRight;

            const Int4 next = tap.position + Int4 (1);
            tap.position = selectInt (next == Int4 (length), Int4 (0), next);
        }

        write (left, right);
    }

    /** The longest run processRun() may be given: reads of a run must not reach samples the
        same run writes. */
    int getLongestRun() const noexcept { return longestRun; }

    /** process() for n samples at once (n a multiple of 4, at most getLongestRun()), with fixed
        gains, giving each
        sample's two group sums already added across the lanes as earlyPairSums() adds them: the
        same values, bit for bit. */
    void processRun (const float* left, const float* right, int n, const Vec4* gainsLeft, const Vec4* gainsRight,
                     float* earlyLeft, float* earlyRight) noexcept;

private:
    struct Tap
    {
        Vec4 delay, fraction, oneMinusFraction { 1.0f }, previousLeft, previousRight;
        Int4 position; // frame read by each lane
    };

    void place (Tap& tap) noexcept;
    void updateLongestRun() noexcept;

    void write (float left, float right) noexcept
    {
        historyLeft[(size_t) writeIndex] = historyLeft[(size_t) (writeIndex + length)] = left;
        historyRight[(size_t) writeIndex] = historyRight[(size_t) (writeIndex + length)] = right;
        if (++writeIndex == length)
            writeIndex = 0;
    }

    std::vector<float> historyLeft = std::vector<float> (2, 0.0f), historyRight = std::vector<float> (2, 0.0f);
    int length = 1;
    int writeIndex = 0;
    Tap taps[maxTaps];
    int tapCount = 0;
    int longestRun = 1;
};
} // namespace dolm
