#include "bank/WaveletSet.h"

namespace dolm
{
WaveletSet::WaveletSet (std::vector<WaveletEntry> e, std::vector<int16_t> block) noexcept
    : entries (std::move (e)), sampleBlock (std::move (block))
{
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
