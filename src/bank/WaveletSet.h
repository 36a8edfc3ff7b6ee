#pragma once

#include "platform/MemoryArena.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dolm
{
/** One pitch period of singer material, as the voices read it.

    periodLength is at least 1 and never more than sampleCount; the frequencies are finite and
    positive; sampleCount is at least 1; samples points into the owning WaveletSet's sample block.
    The reader establishes these guarantees for any input bytes, so a read never leaves the block. */
struct WaveletEntry
{
    float periodLength = 1.0f;       // period in samples (fractional)
    float waveletFrequency = 1.0f;   // this cycle's own fundamental, carries the natural jitter
    float referenceFrequency = 1.0f; // averaged into the file frequency
    int sampleCount = 0;
    const int16_t* samples = nullptr;

    /** The same samples as floats (full scale 1), one sample later, with the last sample in
        front: pairs[k] and pairs[k + 1] are samples k - 1 and k for every k in 0..sampleCount-1
        (sample -1 being the last), so the reader's two samples come from one load. Set by the
        owning WaveletSet; null in an entry that belongs to none. */
    const float* pairs = nullptr;
};

/** The converted contents of one wavelet file: the entries in file (vowel) order and one sample
    block that holds all their samples with the position's gain already applied, plus the float
    copies the voices read.

    Move-only: the entries point into the block, and moving keeps the block where it is. */
class WaveletSet
{
public:
    WaveletSet() = default;
    WaveletSet (std::vector<WaveletEntry> entries, std::vector<int16_t> sampleBlock);

    /** The same, with the float copies in `memory`, which must keep them as long as the set is
        read (a singer's sets share one arena). */
    WaveletSet (std::vector<WaveletEntry> entries, std::vector<int16_t> sampleBlock, MemoryArena& memory);

    WaveletSet (WaveletSet&&) noexcept = default;
    WaveletSet& operator= (WaveletSet&&) noexcept = default;
    WaveletSet (const WaveletSet&) = delete;
    WaveletSet& operator= (const WaveletSet&) = delete;

    int size() const noexcept { return (int) entries.size(); }
    bool isEmpty() const noexcept { return entries.empty(); }

    const WaveletEntry& operator[] (int index) const noexcept { return entries[(size_t) index]; }
    const WaveletEntry* begin() const noexcept { return entries.data(); }
    const WaveletEntry* end() const noexcept { return entries.data() + entries.size(); }

    /** Total number of 16-bit samples held (for size accounting). */
    size_t getSampleCount() const noexcept { return sampleBlock.size(); }

    /** Bytes of the 16-bit samples and of their float copies together. */
    size_t getSampleBytes() const noexcept { return sampleBlock.size() * sizeof (int16_t) + pairCount * sizeof (float); }

    /** Mean referenceFrequency of wavelets 4 .. N-5, accumulated in double; 0 when the set holds
        fewer than minimumWavelets. */
    float getFileFrequency() const noexcept;

    /** A file must hold at least this many wavelets: the file frequency leaves out the first and
        the last four. */
    static constexpr int minimumWavelets = 9;

private:
    size_t pairsNeeded() const noexcept;
    void fillPairs (float* block) noexcept;

    std::vector<WaveletEntry> entries;
    std::vector<int16_t> sampleBlock;
    std::vector<float> ownPairs; // the float copies when the set is given no arena
    size_t pairCount = 0;        // every entry's float copy, sampleCount + 1 values each
};
} // namespace dolm
