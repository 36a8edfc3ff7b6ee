#include "room/PartitionedConvolver.h"

#include "dsp/Vec4.h"
#include "platform/MemoryArena.h"

#include <algorithm>
#include <cstring>

namespace dolm
{
namespace
{
    int nextPowerOfTwo (int n) noexcept
    {
        int p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }

    int log2Of (int powerOfTwo) noexcept
    {
        int order = 0;
        while ((1 << order) < powerOfTwo)
            ++order;
        return order;
    }

    /** Later stages grow by this factor and are never longer than this many first-stage
        partitions (a longer one would make its transforms too big a share of one block). */
    constexpr int growth = 4;
    constexpr int longestStageInFirstPartitions = 32;

    /** Spectrum slots start on 64-byte boundaries, as the transforms were planned for. */
    int roundUpToAlignment (int floats) noexcept
    {
        constexpr int perLine = (int) (FloatBuffer::alignment / sizeof (float));
        return (floats + perLine - 1) / perLine * perLine;
    }

    /** Work of a transform of 2T points, in units of one T-bin multiply-add (measured with
        FFTW; it only balances the slices, it changes no result). */
    int transformWeight (int partitionSize) noexcept { return std::max (1, log2Of (2 * partitionSize) / 3); }
} // namespace

//==============================================================================
/** One partition size: the response's partitions from `start` on, as spectra, with the matching
    spectra of past input (a frequency-domain delay line). Overlap-save with transforms of twice
    the partition size. */
struct PartitionedConvolver::Stage
{
    Stage (const float* response, int begin, int end, int partitionSize, int firstPartitionSize, MemoryArena& memory)
        : size (partitionSize),
          stride (roundUpToAlignment (partitionSize + 1)),
          numPartitions (std::max (1, (end - begin + partitionSize - 1) / partitionSize)),
          fft (log2Of (2 * partitionSize)),
          responseRe ((size_t) (numPartitions * stride), memory), responseIm (responseRe.size(), memory),
          historyRe (responseRe.size(), memory), historyIm (responseRe.size(), memory),
          sumRe ((size_t) stride, memory), sumIm ((size_t) stride, memory),
          bins ((size_t) (2 * stride), memory),
          work ((size_t) (2 * partitionSize), memory),
          input ((size_t) (2 * partitionSize), memory),
          ready ((size_t) partitionSize, memory), pending ((size_t) partitionSize, memory),
          ticksPerPeriod (partitionSize / firstPartitionSize)
    {
        // The inverse transform is unscaled: the response carries its 1 / (2 * size) instead.
        const float scale = 1.0f / (float) (2 * size);
        for (int k = 0; k < numPartitions; ++k)
        {
            work.clear();
            const int from = begin + k * size;
            const int count = std::max (0, std::min (size, end - from));
            for (int i = 0; i < count; ++i)
                work[(size_t) i] = response[from + i] * scale;
            fft.forward (work.data(), bins.data());
            split (responseRe.data() + k * stride, responseIm.data() + k * stride);
        }

        totalWeight = 2 * transformWeight (size) + numPartitions;
        clear();
    }

    void clear() noexcept
    {
        for (auto* v : { &historyRe, &historyIm, &sumRe, &sumIm, &input, &ready, &pending })
            v->clear();
        newest = 0;
        readPosition = 0;
        tick = 0;
        unitsDone = 0;
        weightDone = totalWeight; // nothing pending
    }

    //==============================================================================
    /** Transforms `input` (previous partition, then the current one) into history slot `slot`. */
    void transformInput (int slot) noexcept
    {
        fft.forward (input.data(), bins.data());
        split (historyRe.data() + slot * stride, historyIm.data() + slot * stride);
    }

    /** The spectrum in `bins` into separate real and imaginary parts. */
    void split (float* re, float* im) noexcept
    {
        // Four bins at a time (the size is a power of two of at least 64), then the last one.
        static_assert (smallestPartition % 4 == 0, "whole groups of four bins");
        const float* in = bins.data();
        for (int b = 0; b < size; b += 4)
        {
            Vec4 r, i;
            deinterleave (Vec4::load (in + 2 * b), Vec4::load (in + 2 * b + 4), r, i);
            r.store (re + b);
            i.store (im + b);
        }
        re[size] = in[2 * size];
        im[size] = in[2 * size + 1];
        for (int b = size + 1; b < stride; ++b)
            re[b] = im[b] = 0.0f;
    }

    /** Separate real and imaginary parts of bins 0 .. size into `bins`, interleaved. */
    void join (const float* re, const float* im) noexcept
    {
        float* out = bins.data();
        for (int b = 0; b < size; b += 4)
        {
            Vec4 low, high;
            interleave (Vec4::load (re + b), Vec4::load (im + b), low, high);
            low.store (out + 2 * b);
            high.store (out + 2 * b + 4);
        }
        out[2 * size] = re[size];
        out[2 * size + 1] = im[size];
    }

    /** sum += history[slot] x response partition k (complex, bin by bin). */
    void multiplyAdd (int slot, int k) noexcept
    {
        const float* xr = historyRe.data() + slot * stride;
        const float* xi = historyIm.data() + slot * stride;
        const float* hr = responseRe.data() + k * stride;
        const float* hi = responseIm.data() + k * stride;
        float* sr = sumRe.data();
        float* si = sumIm.data();
        for (int b = 0; b < stride; b += 4)
        {
            const Vec4 a = Vec4::load (xr + b), c = Vec4::load (xi + b), h = Vec4::load (hr + b), g = Vec4::load (hi + b);
            (Vec4::load (sr + b) + a * h - c * g).store (sr + b);
            (Vec4::load (si + b) + a * g + c * h).store (si + b);
        }
    }

    /** sum = the sum over k = 1 .. numPartitions - 1 of history[slotOf (k - 1)] x partition k,
        each bin summed in registers (in the same order as repeated multiplyAdd() calls). Two
        groups of four bins go side by side, so that their chains of additions overlap; the
        slot moves on by one per partition, without a division. */
    void sumOlderPartitions() noexcept
    {
        static_assert (FloatBuffer::alignment / sizeof (float) % 8 == 0, "whole pairs of bin groups per slot");
        float* sr = sumRe.data();
        float* si = sumIm.data();
        for (int b = 0; b < stride; b += 8)
        {
            Vec4 re0 (0.0f), im0 (0.0f), re1 (0.0f), im1 (0.0f);
            int slot = newest;
            for (int k = 1; k < numPartitions; ++k)
            {
                const float* xr = historyRe.data() + slot * stride + b;
                const float* xi = historyIm.data() + slot * stride + b;
                const float* hr = responseRe.data() + k * stride + b;
                const float* hi = responseIm.data() + k * stride + b;
                const Vec4 a0 = Vec4::load (xr), c0 = Vec4::load (xi), h0 = Vec4::load (hr), g0 = Vec4::load (hi);
                const Vec4 a1 = Vec4::load (xr + 4), c1 = Vec4::load (xi + 4), h1 = Vec4::load (hr + 4), g1 = Vec4::load (hi + 4);
                re0 = re0 + a0 * h0 - c0 * g0;
                im0 = im0 + a0 * g0 + c0 * h0;
                re1 = re1 + a1 * h1 - c1 * g1;
                im1 = im1 + a1 * g1 + c1 * h1;
                slot = slot + 1 == numPartitions ? 0 : slot + 1;
            }
            re0.store (sr + b);
            im0.store (si + b);
            re1.store (sr + b + 4);
            im1.store (si + b + 4);
        }
    }

    /** The history slot holding the input spectrum k partitions older than the newest one. */
    int slotOf (int k) const noexcept { return (newest + k) % numPartitions; }

    /** Inverse transform of `sum`; the valid half of the result lands in `out`. */
    void inverseInto (float* out) noexcept
    {
        join (sumRe.data(), sumIm.data());
        fft.inverse (bins.data(), work.data());
        std::copy (work.begin() + size, work.begin() + 2 * size, out);
    }

    void clearSum() noexcept
    {
        sumRe.clear();
        sumIm.clear();
    }

    //==============================================================================
    // Later stages: fed one first-stage partition of input at a time.

    void feed (const float* samples, int count) noexcept
    {
        std::copy (samples, samples + count, input.begin() + size + tick * count);
        if (++tick < ticksPerPeriod)
        {
            workUntil (totalWeight * (tick + 1) / ticksPerPeriod);
            return;
        }

        // A whole partition of input is in: the result started one partition ago is due now.
        workUntil (totalWeight);
        std::swap (ready, pending);
        readPosition = 0;

        unitsDone = 0;
        weightDone = 0;
        workUntil (std::max (transformWeight (size), totalWeight / ticksPerPeriod)); // transforms `input`
        std::copy (input.begin() + size, input.end(), input.begin());
        tick = 0;
    }

    /** Runs the pending units (forward transform, one multiply-add per partition, inverse
        transform) until `weight` of the period's work is done. */
    void workUntil (int weight) noexcept
    {
        while (weightDone < weight && unitsDone < numPartitions + 2)
        {
            if (unitsDone == 0)
            {
                newest = (newest + numPartitions - 1) % numPartitions;
                transformInput (newest);
                clearSum();
                weightDone += transformWeight (size);
            }
            else if (unitsDone <= numPartitions)
            {
                const int k = unitsDone - 1;
                multiplyAdd (slotOf (k), k);
                weightDone += 1;
            }
            else
            {
                inverseInto (pending.data());
                weightDone += transformWeight (size);
            }
            ++unitsDone;
        }
    }

    const int size, stride, numPartitions;
    RealFft fft;
    // Spectra: one slot of `stride` bins per partition (bins 0 .. size, then zeros).
    FloatBuffer responseRe, responseIm, historyRe, historyIm, sumRe, sumIm;
    FloatBuffer bins;  // a spectrum as the transforms take it (re, im interleaved)
    FloatBuffer work;  // a transform's time-domain side
    FloatBuffer input; // the previous partition of input, then the current one
    int newest = 0;

    FloatBuffer ready, pending;
    int readPosition = 0;
    const int ticksPerPeriod;
    int tick = 0, unitsDone = 0, weightDone = 0, totalWeight = 0;
};

//==============================================================================
PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::build (const float* response, int length, int maximumBlockSize)
{
    release();
    build (response, length, maximumBlockSize, ownMemory);
}

void PartitionedConvolver::release() noexcept
{
    stages.clear();
    ownMemory.release();
}

void PartitionedConvolver::build (const float* response, int length, int maximumBlockSize, MemoryArena& memory)
{
    stages.clear();
    if (&memory != &ownMemory)
        ownMemory.release(); // an earlier arena-less build's memory
    responseLength = std::max (1, length);
    std::vector<float> padded ((size_t) responseLength, 0.0f);
    if (length > 0)
        std::copy (response, response + length, padded.begin());

    const int first = std::clamp (nextPowerOfTwo (maximumBlockSize), smallestPartition, largestFirstPartition);

    // Stage i covers [2 * size_i, 2 * size_(i+1)), the first one from 0 and the last to the end.
    std::vector<int> sizes { first };
    for (;;)
    {
        const int next = sizes.back() * growth;
        if (next > first * longestStageInFirstPartitions || responseLength - 2 * next < next)
            break;
        sizes.push_back (next);
    }

    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const int begin = i == 0 ? 0 : 2 * sizes[i];
        const int end = i + 1 < sizes.size() ? 2 * sizes[i + 1] : responseLength;
        stages.push_back (std::make_unique<Stage> (padded.data(), begin, std::min (end, responseLength), sizes[i], first, memory));
    }
    clear();
}

void PartitionedConvolver::clear() noexcept
{
    for (auto& stage : stages)
        stage->clear();
    filled = 0;
}

std::vector<int> PartitionedConvolver::getPartitionSizes() const
{
    std::vector<int> sizes;
    for (const auto& stage : stages)
        sizes.push_back (stage->size);
    return sizes;
}

void PartitionedConvolver::process (float* samples, int numSamples) noexcept
{
    if (stages.empty())
        return;

    const int partition = stages.front()->size;
    while (numSamples > 0)
    {
        const int n = std::min (numSamples, partition - filled);
        processChunk (samples, n);
        samples += n;
        numSamples -= n;
    }
}

void PartitionedConvolver::processChunk (float* samples, int n) noexcept
{
    Stage& head = *stages.front();
    const int size = head.size;
    const int current = (head.newest + head.numPartitions - 1) % head.numPartitions; // the oldest slot, free now

    if (filled == 0)
    {
        // The older partitions' share of this whole partition of output, once.
        head.sumOlderPartitions();
    }

    std::copy (samples, samples + n, head.input.begin() + size + filled);
    head.transformInput (current);

    // sum + current x first partition, without disturbing sum (later chunks reuse it).
    const int stride = head.stride;
    const float* xr = head.historyRe.data() + current * stride;
    const float* xi = head.historyIm.data() + current * stride;
    const float* hr = head.responseRe.data();
    const float* hi = head.responseIm.data();
    const float* sr = head.sumRe.data();
    const float* si = head.sumIm.data();
    float* bins = head.bins.data();
    for (int b = 0; b < size; b += 4)
    {
        const Vec4 a = Vec4::load (xr + b), c = Vec4::load (xi + b), h = Vec4::load (hr + b), g = Vec4::load (hi + b);
        Vec4 low, high;
        interleave (Vec4::load (sr + b) + a * h - c * g, Vec4::load (si + b) + a * g + c * h, low, high);
        low.store (bins + 2 * b);
        high.store (bins + 2 * b + 4);
    }
    bins[2 * size] = sr[size] + xr[size] * hr[size] - xi[size] * hi[size];
    bins[2 * size + 1] = si[size] + xr[size] * hi[size] + xi[size] * hr[size];
    head.fft.inverse (bins, head.work.data());
    std::copy (head.work.begin() + size + filled, head.work.begin() + size + filled + n, samples);

    for (size_t s = 1; s < stages.size(); ++s)
    {
        Stage& later = *stages[s];
        const float* tail = later.ready.data() + later.readPosition;
        for (int i = 0; i < n; ++i)
            samples[i] += tail[i];
        later.readPosition += n;
    }

    filled += n;
    if (filled == size)
        completeFirstPartition();
}

void PartitionedConvolver::completeFirstPartition() noexcept
{
    Stage& head = *stages.front();
    const int size = head.size;
    head.newest = (head.newest + head.numPartitions - 1) % head.numPartitions; // the slot just filled

    for (size_t s = 1; s < stages.size(); ++s)
        stages[s]->feed (head.input.data() + size, size);

    std::copy (head.input.begin() + size, head.input.end(), head.input.begin());
    std::fill (head.input.begin() + size, head.input.end(), 0.0f);
    filled = 0;
}
} // namespace dolm
