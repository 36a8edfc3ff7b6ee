#pragma once

// Zero-latency convolution of one channel with a fixed response, in frequency-domain stages
// whose partitions grow by a factor of four.
//
// The first stage covers the start of the response with partitions of (at least) the host's
// block size. It answers every call at once: each call transforms the partly filled partition
// together with the previous one. Every later stage covers the response from twice its own
// partition size on, so once one of its partitions of input is complete it has a whole
// partition's time before the result is due. It spreads that work - one forward transform, one
// multiply-add per partition of the response, one inverse transform - in equal slices over the
// first stage's partitions, so no block carries a long stage's whole update.
//
// Threads: build() allocates (message thread, while processing is stopped). clear() and
// process() allocate nothing.

#include "platform/MemoryArena.h"
#include "room/RealFft.h"

#include <memory>
#include <vector>

namespace dolm
{
class PartitionedConvolver
{
public:
    static constexpr int smallestPartition = 64;
    static constexpr int largestFirstPartition = 1024;

    PartitionedConvolver();
    ~PartitionedConvolver();

    /** Copies the response in and lays out the stages for calls of up to maximumBlockSize
        samples (longer calls work too, a little less efficiently). Clears the state. */
    void build (const float* response, int length, int maximumBlockSize);

    /** build(), with the stages' memory taken from `memory`, which must keep it until the next
        build() or release(). Convolvers built together share an arena and so its huge pages. */
    void build (const float* response, int length, int maximumBlockSize, MemoryArena& memory);

    /** Drops the stages (and the memory of the arena-less build()): as before the first
        build(). */
    void release() noexcept;

    /** Silences the convolution's memory (input history, spectra, pending results). */
    void clear() noexcept;

    /** Replaces the samples with their convolution with the response. Does nothing before
        build(). */
    void process (float* samples, int numSamples) noexcept;

    int getResponseLength() const noexcept { return responseLength; }

    /** Partition sizes of the stages, first to last. */
    std::vector<int> getPartitionSizes() const;

private:
    struct Stage;

    void processChunk (float* samples, int n) noexcept;
    void completeFirstPartition() noexcept;

    MemoryArena ownMemory; // the stages' memory when build() is given no arena
    std::vector<std::unique_ptr<Stage>> stages;
    int responseLength = 0;
    int filled = 0; // samples in the first stage's current partition
};
} // namespace dolm
