#include "voice/BreathAndBody.h"

#include "dsp/Vec4.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace dolm
{
namespace
{
/** Samples the lanes' filters run per chunk (their inputs and outputs are staged on the stack). */
constexpr int chunkSize = 64;
} // namespace

void BreathAndBody::setSampleRate (double newRate) noexcept
{
    if (newRate > 0.0 && std::isfinite (newRate))
        rate = newRate;
    resetBreathFilter();
}

void BreathAndBody::startNote (RandomSource& shared) noexcept
{
    // The noise runs on a generator of the voice's own, so that which values reach which voice
    // never depends on how the host cuts the blocks of notes sounding together.
    breathRandom.seedFrom (shared);
    body[0] = body[1] = {};
    bodyControl = {};
    resetBreathFilter();
}

void BreathAndBody::resetBreathFilter() noexcept
{
    const double k = std::tan (juce::MathConstants<double>::pi * 7000.0 / rate);
    const double norm = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * k + k * k);
    breathB0 = (float) norm;
    breathB1 = (float) (-2.0 * norm);
    breathB2 = (float) norm;
    breathA1 = (float) (2.0 * (k * k - 1.0) * norm);
    breathA2 = (float) ((1.0 - juce::MathConstants<double>::sqrt2 * k + k * k) * norm);
    breath = {};
}

void BreathAndBody::beginBodyInterval (float noteFrequency, int interval) noexcept
{
    // A peaking filter at the note's frequency (at most 10 kHz), Body -12..+12 dB.
    const float f0 = juce::jmin (noteFrequency, 10000.0f);
    const float w0 = (float) (2.0 * juce::MathConstants<double>::pi / rate) * f0;
    const float A = bodyGain;
    const float alpha = std::sin (w0), cosine = std::cos (w0);
    const float inverseA0 = 1.0f / (1.0f + alpha / A);
    const float target[4] = { (1.0f + alpha * A) * inverseA0, -2.0f * cosine * inverseA0, // b0, b1 (= a1)
                              (1.0f - alpha * A) * inverseA0, (1.0f - alpha / A) * inverseA0 }; // b2, a2

    // Coefficients move in straight lines from the last control point to this one's.
    auto& c = bodyControl;
    const float perSample = 1.0f / (float) interval;
    for (int k = 0; k < 4; ++k)
    {
        if (! c.started)
            c.coefficient[k] = target[k];
        c.step[k] = c.started ? (target[k] - c.coefficient[k]) * perSample : 0.0f;
    }
    c.started = true;
    c.left = interval;
}

void BreathAndBody::setBodyGain (float bodyAmount) noexcept
{
    bodyGain = (float) std::sqrt (std::pow (10.0, (24.0 * bodyAmount - 12.0) / 20.0));
}

void BreathAndBody::process (Input in, float* left, float* right, int start, int count, float bodyAmount, int interval) noexcept
{
    Lane lane;
    lane.filters = this;
    lane.in = in;
    lane.count = count;
    lane.bodyAmount = bodyAmount;
    lane.interval = interval;
    processLanes (&lane, 1, left, right, start);
}

/** The filters of up to four voices while they run side by side: lane l of every vector is the
    voice of lanes[l]. Lanes past laneCount hold zeros and stay silent. */
struct BreathAndBody::LaneRun
{
    const Lane* lanes;
    const int laneCount;
    int end[maxLanes] {};      // buffer sample after each lane's last
    int left[maxLanes] {};     // samples to each lane's next control point
    bool done[maxLanes] {};    // the lane has reached its end and handed its state back

    Int4 x, y, z, w;           // the lanes' breath-noise generators
    Vec4 nb0, na1, na2, noiseC1, noiseC2;
    Vec4 noise1, noise2, left1, left2, right1, right2;
    alignas (16) float coefficient[4][maxLanes] {}; // b0, b1 (= a1), b2, a2 of each lane
    alignas (16) float step[4][maxLanes] {};

    LaneRun (const Lane* l, int count, int start) noexcept : lanes (l), laneCount (count)
    {
        alignas (16) uint32_t random[4][maxLanes] {};
        alignas (16) float f[11][maxLanes] {};
        for (int lane = 0; lane < laneCount; ++lane)
        {
            auto& b = *lanes[lane].filters;
            b.setBodyGain (lanes[lane].bodyAmount);
            end[lane] = start + juce::jmax (0, lanes[lane].count);
            left[lane] = b.bodyControl.left;

            uint32_t xyzw[4];
            b.breathRandom.saveState (xyzw);
            for (int k = 0; k < 4; ++k)
            {
                random[k][lane] = xyzw[k];
                coefficient[k][lane] = b.bodyControl.coefficient[k];
                step[k][lane] = b.bodyControl.step[k];
            }
            const float values[11] = { b.breathB0, b.breathA1, b.breathA2, b.breathB1 - b.breathA1 * b.breathB0,
                                       b.breathB2 - b.breathA2 * b.breathB0, b.breath.s1, b.breath.s2,
                                       b.body[0].s1, b.body[0].s2, b.body[1].s1, b.body[1].s2 };
            for (int k = 0; k < 11; ++k)
                f[k][lane] = values[k];
        }
        auto words = [] (const uint32_t* p) noexcept { return Int4::loadUnaligned (reinterpret_cast<const int32_t*> (p)); };
        x = words (random[0]);
        y = words (random[1]);
        z = words (random[2]);
        w = words (random[3]);
        Vec4* const targets[11] = { &nb0, &na1, &na2, &noiseC1, &noiseC2, &noise1, &noise2, &left1, &left2, &right1, &right2 };
        for (int k = 0; k < 11; ++k)
            *targets[k] = Vec4::load (f[k]);
    }

    int lastEnd() const noexcept
    {
        int last = 0;
        for (int lane = 0; lane < laneCount; ++lane)
            last = juce::jmax (last, end[lane]);
        return last;
    }

    /** Hands each lane that has reached its end (or every lane: finishing) its state back. */
    void handBack (int j, bool finishing) noexcept
    {
        alignas (16) int32_t random[4][maxLanes];
        alignas (16) float f[6][maxLanes];
        bool stored = false;
        for (int lane = 0; lane < laneCount; ++lane)
        {
            if (done[lane] || (j < end[lane] && ! finishing))
                continue;
            if (! stored)
            {
                const Int4 words[4] = { x, y, z, w };
                for (int k = 0; k < 4; ++k)
                    words[k].storeUnaligned (random[k]);
                const Vec4 states[6] = { noise1, noise2, left1, left2, right1, right2 };
                for (int k = 0; k < 6; ++k)
                    states[k].store (f[k]);
                stored = true;
            }
            auto& b = *lanes[lane].filters;
            const uint32_t xyzw[4] = { (uint32_t) random[0][lane], (uint32_t) random[1][lane],
                                       (uint32_t) random[2][lane], (uint32_t) random[3][lane] };
            b.breathRandom.restoreState (xyzw);
            b.breath = { f[0][lane], f[1][lane] };
            b.body[0] = { f[2][lane], f[3][lane] };
            b.body[1] = { f[4][lane], f[5][lane] };
            for (int k = 0; k < 4; ++k)
            {
                b.bodyControl.coefficient[k] = coefficient[k][lane];
                b.bodyControl.step[k] = step[k][lane];
            }
            b.bodyControl.left = left[lane];
            done[lane] = true;
        }
    }

    /** Starts a control interval in every sounding lane at its control point (buffer sample j). */
    void beginIntervals (int j) noexcept
    {
        for (int lane = 0; lane < laneCount; ++lane)
        {
            if (done[lane] || left[lane] > 0)
                continue;
            auto& c = lanes[lane].filters->bodyControl;
            for (int k = 0; k < 4; ++k)
                c.coefficient[k] = coefficient[k][lane];
            lanes[lane].filters->beginBodyInterval (lanes[lane].in.frequency[j], juce::jmax (1, lanes[lane].interval));
            for (int k = 0; k < 4; ++k)
            {
                coefficient[k][lane] = c.coefficient[k];
                step[k][lane] = c.step[k];
            }
            left[lane] = c.left;
        }
    }

    /** Samples from buffer sample j that every sounding lane can run without a control point or
        its end in between (at most `limit`). */
    int runLength (int j, int limit) const noexcept
    {
        int run = limit;
        for (int lane = 0; lane < laneCount; ++lane)
            if (! done[lane])
                run = juce::jmin (run, left[lane], end[lane] - j);
        jassert (run > 0); // every lane at its end has been handed back, at its control point begun
        return juce::jmax (1, run);
    }

    void advance (int run) noexcept
    {
        for (int lane = 0; lane < laneCount; ++lane)
            if (! done[lane])
                left[lane] -= run;
    }

    /** The filters over n samples: inLeft/inRight in, the lanes' outputs out, one vector per sample. */
    void filter (const Vec4* inLeft, const Vec4* inRight, Vec4* outLeft, Vec4* outRight, int n) noexcept
    {
        // States and coefficients in locals: the output stores cannot touch them.
        Int4 rx = x, ry = y, rz = z, rw = w;
        Vec4 n1 = noise1, n2 = noise2, l1 = left1, l2 = left2, r1 = right1, r2 = right2;
        const Vec4 b0n = nb0, a1n = na1, a2n = na2, c1n = noiseC1, c2n = noiseC2;
        Vec4 b0 = Vec4::load (coefficient[0]), b1 = Vec4::load (coefficient[1]);
        Vec4 b2 = Vec4::load (coefficient[2]), a2 = Vec4::load (coefficient[3]);
        const Vec4 db0 = Vec4::load (step[0]), db1 = Vec4::load (step[1]);
        const Vec4 db2 = Vec4::load (step[2]), da2 = Vec4::load (step[3]);
        const Int4 low24 (0xffffff);
        const Vec4 scale (2.0f / 16777215.0f), one (1.0f), level (0.01f);

        for (int i = 0; i < n; ++i)
        {
            b0 += db0;
            b1 += db1;
            b2 += db2;
            a2 += da2;

            // xorshift128 (RandomSource::nextUInt32) in every lane; the low 24 bits give -1..1.
            const Int4 t = rx ^ shiftLeft<11> (rx);
            rx = ry;
            ry = rz;
            rz = rw;
            rw = rw ^ shiftRightLogical<19> (rw) ^ (t ^ shiftRightLogical<8> (t));
            const Vec4 r = toFloat (rw & low24) * scale - one;

            // Transposed direct form II with the output folded into the state updates, so that
            // each state depends on the previous sample through one product and one sum.
            const Vec4 noise = b0n * r + n1;
            const Vec4 noiseNext1 = c1n * r - a1n * n1 + n2;
            n2 = c2n * r - a2n * n1;
            n1 = noiseNext1;

            // Body: a1 equals b1.
            const Vec4 wl = inLeft[i], wr = inRight[i];
            const Vec4 xl = wl + level * abs (wl) * noise;
            const Vec4 xr = wr + level * abs (wr) * noise;
            const Vec4 c1 = b1 * (one - b0), c2 = b2 - a2 * b0;
            outLeft[i] = b0 * xl + l1;
            outRight[i] = b0 * xr + r1;
            const Vec4 leftNext1 = c1 * xl - b1 * l1 + l2;
            const Vec4 rightNext1 = c1 * xr - b1 * r1 + r2;
            l2 = c2 * xl - a2 * l1;
            r2 = c2 * xr - a2 * r1;
            l1 = leftNext1;
            r1 = rightNext1;
        }

        b0.store (coefficient[0]);
        b1.store (coefficient[1]);
        b2.store (coefficient[2]);
        a2.store (coefficient[3]);
        x = rx, y = ry, z = rz, w = rw;
        noise1 = n1, noise2 = n2, left1 = l1, left2 = l2, right1 = r1, right2 = r2;
    }
};

namespace
{
/** Samples 0..n-1 of four lane-major arrays as one vector per sample. */
void toSampleVectors (const float* const* lanes, int n, Vec4* out) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Vec4 a = Vec4::loadUnaligned (lanes[0] + i), b = Vec4::loadUnaligned (lanes[1] + i);
        Vec4 c = Vec4::loadUnaligned (lanes[2] + i), d = Vec4::loadUnaligned (lanes[3] + i);
        transpose (a, b, c, d);
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < n; ++i)
        out[i] = Vec4 (lanes[0][i], lanes[1][i], lanes[2][i], lanes[3][i]);
}

/** The reverse: lane l of the n vectors into row l of `rows`, four samples at a time. */
void toLaneRows (const Vec4* in, int n, float (*rows)[chunkSize + 4]) noexcept
{
    for (int i = 0; i < n; i += 4)
    {
        Vec4 a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 3];
        transpose (a, b, c, d);
        a.storeUnaligned (rows[0] + i);
        b.storeUnaligned (rows[1] + i);
        c.storeUnaligned (rows[2] + i);
        d.storeUnaligned (rows[3] + i);
    }
}
} // namespace

void BreathAndBody::processLanes (const Lane* lanes, int laneCount, float* left, float* right, int start) noexcept
{
    laneCount = juce::jlimit (0, maxLanes, laneCount);
    if (laneCount == 0)
        return;

    LaneRun run (lanes, laneCount, start);

    // One vector per sample (the lanes side by side) for a chunk at a time; the vectors past a
    // chunk's length are never added anywhere (the transposes read them four at a time).
    Vec4 chunkLeft[chunkSize + 4], chunkRight[chunkSize + 4];
    float rowsLeft[maxLanes][chunkSize + 4], rowsRight[maxLanes][chunkSize + 4];
    const float silence[chunkSize] {}; // the lanes without a voice

    const int last = run.lastEnd();
    for (int c0 = start; c0 < last; c0 += chunkSize)
    {
        const int n = juce::jmin (chunkSize, last - c0);
        const float* inLeft[maxLanes] = { silence, silence, silence, silence };
        const float* inRight[maxLanes] = { silence, silence, silence, silence };
        for (int lane = 0; lane < laneCount; ++lane)
        {
            inLeft[lane] = lanes[lane].in.left + c0;
            inRight[lane] = lanes[lane].in.right + c0;
        }
        toSampleVectors (inLeft, n, chunkLeft);
        toSampleVectors (inRight, n, chunkRight);

        for (int i = 0; i < n;)
        {
            run.handBack (c0 + i, false);
            run.beginIntervals (c0 + i);
            const int length = run.runLength (c0 + i, n - i);
            run.filter (chunkLeft + i, chunkRight + i, chunkLeft + i, chunkRight + i, length);
            run.advance (length);
            i += length;
        }

        // Lane after lane, so that each output sample sums the voices in their order.
        toLaneRows (chunkLeft, n, rowsLeft);
        toLaneRows (chunkRight, n, rowsRight);
        for (int lane = 0; lane < laneCount; ++lane)
        {
            const int count = juce::jmin (n, run.end[lane] - c0);
            for (int i = 0; i < count; ++i)
                left[c0 + i] += rowsLeft[lane][i];
            if (right != nullptr)
                for (int i = 0; i < count; ++i)
                    right[c0 + i] += rowsRight[lane][i];
        }
    }
    run.handBack (last, true);
}
} // namespace dolm
