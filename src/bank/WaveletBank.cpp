#include "bank/WaveletBank.h"

#include <algorithm>

namespace dolm
{
PositionByFrequency::PositionByFrequency()
    : table (new float[(size_t) size]())
{
}

void PositionByFrequency::build (const float* f, int n) noexcept
{
    std::fill (table.get(), table.get() + size, 0.0f);
    if (f == nullptr || n <= 0)
        return;

    // Integer parts are taken only of values known to lie inside the table.
    auto entryOf = [] (double hz) { return hz > 0.0 ? (int) std::min (std::floor (hz), (double) size) : 0; };

    // At and above the highest file: position 0 (already there). Below the lowest: the last one.
    const int last = n - 1;
    std::fill (table.get(), table.get() + entryOf (f[last]), (float) last);

    // Between neighbouring files the position falls linearly from k at f_k to k-1 at f_(k-1).
    // The value is computed at w itself (not an integer) and stored at its integer part.
    for (int k = last; k >= 1; --k)
    {
        const double lower = f[k], upper = f[k - 1];
        if (! (upper > lower && lower >= 0.0) || lower >= (double) size)
            continue;
        for (double w = lower; w < upper && w < (double) size; w += 1.0)
            table[(size_t) entryOf (w)] = (float) ((double) k - (w - lower) / (upper - lower));
    }
}

void WaveletBank::fillSlotGrid (WaveletSlotGrid& grid) const noexcept
{
    for (auto& slot : grid.slots)
        slot = WaveletSlot {};

    grid.filesPerLayer = filesPerLayer;
    grid.layerCount = layerCount;

    for (int p = 0; p < filesPerLayer; ++p)
        for (int l = 0; l < layerCount; ++l)
        {
            auto& slot = grid.at (p, l);
            slot.set = &getSet (l, p);
            slot.count = slot.set->size();
            slot.fileFrequency = fileFrequency[(size_t) p];
        }
}

void WaveletBank::resetBankSlots (double sampleRate) noexcept
{
    for (int p = 0; p < bankSlots->filesPerLayer; ++p)
        for (int l = 0; l < bankSlots->layerCount; ++l)
            bankSlots->at (p, l).resetPlayback ((float) sampleRate);
}

size_t WaveletBank::getSampleBytes() const noexcept
{
    size_t bytes = 0;
    for (const auto& set : sets)
        bytes += set.getSampleBytes();
    return bytes;
}
} // namespace dolm
