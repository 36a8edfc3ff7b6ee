#include "bank/WaveletSet.h"

namespace dolm
{
WaveletSet::WaveletSet (std::vector<WaveletEntry> e, std::vector<int16_t> block)
    : entries (std::move (e)), sampleBlock (std::move (block))
{
    pairCount = pairsNeeded();
    ownPairs.resize (pairCount);
    fillPairs (ownPairs.data());
}

WaveletSet::WaveletSet (std::vector<WaveletEntry> e, std::vector<int16_t> block, MemoryArena& memory)
    : entries (std::move (e)), sampleBlock (std::move (block))
{
    pairCount = pairsNeeded();
    fillPairs (memory.allocateArray<float> (pairCount));
}

size_t WaveletSet::pairsNeeded() const noexcept
{
    size_t total = 0;
    for (const auto& entry : entries)
        total += (size_t) entry.sampleCount + 1;
    return total;
}

void WaveletSet::fillPairs (float* out) noexcept
{
    constexpr float scale = 1.0f / 32767.0f;
    for (auto& entry : entries)
    {
        const int m = entry.sampleCount;
        if (m <= 0 || entry.samples == nullptr)
            continue; // the reader never makes such an entry; it keeps a null copy
        out[0] = (float) entry.samples[m - 1] * scale;
        for (int k = 0; k < m; ++k)
            out[k + 1] = (float) entry.samples[k] * scale;
        entry.pairs = out;
        out += m + 1;
    }
}

float WaveletSet::getFileFrequency() const noexcept
{
    const int n = size();
    if (n < minimumWavelets)
        return 0.0f;

    // The first and last four cycles of a take are the least steady; they stay out of the mean.
    double sum = 0.0;
    for (int i = 4; i <= n - 5; ++i)
        sum += (double) entries[(size_t) i].referenceFrequency;
    return (float) (sum / (double) (n - 8));
}
} // namespace dolm
