#pragma once

#include "bank/WaveletBank.h"
#include "dsp/Vec4.h"

#include <cmath>
#include <cstdint>

namespace dolm
{
/** The position and dynamics split of one sample in one word: lower and upper position in the
    low two bytes, lower and upper layer in the high two (positions < 48, layers < 16). */
inline int32_t packSplit (int positionLower, int positionUpper, int layerLower, int layerUpper) noexcept
{
    return positionLower | (positionUpper << 8) | (layerLower << 16) | (layerUpper << 24);
}

/** The bank read of one layer (WaveletBank::read) with the four sets around the position and
    dynamics read together: lanes (lower position, lower layer), (upper, lower), (lower, upper),
    (upper, upper). The wavelets of the four sets are looked up again only when the split or the
    wavelet pair changes, which happens rarely compared with the sample rate; while they stay,
    four samples are read at once.

    Reads the wavelets' float copies (WaveletEntry::pairs), whose layout gives the two samples
    around a read position in one load. Audio thread; no allocation. */
class BankReader
{
public:
    BankReader (const WaveletSlotGrid& g, int count) noexcept : grid (g), referenceCount (count) {}

    /** Makes the reader read the wavelets of this split and wavelet pair. */
    void use (int32_t split, int currentIndex, int nextIndex) noexcept
    {
        if (split == key[0] && currentIndex == key[1] && nextIndex == key[2])
            return;
        key[0] = split;
        key[1] = currentIndex;
        key[2] = nextIndex;
        const int positions[4] = { split & 0xff, (split >> 8) & 0xff, split & 0xff, (split >> 8) & 0xff };
        const int layers[4] = { (split >> 16) & 0xff, (split >> 16) & 0xff, (split >> 24) & 0xff, (split >> 24) & 0xff };
        current.lookUp (grid, positions, layers, currentIndex, referenceCount);
        next.lookUp (grid, positions, layers, nextIndex, referenceCount);
        onePair = currentIndex == nextIndex;
    }

    /** True when four samples' splits and wavelet pairs are all the ones in use. */
    bool isInUse (Int4 splits, Int4 currentIndices, Int4 nextIndices) const noexcept
    {
        return allLanes ((splits == Int4 (key[0])) & (currentIndices == Int4 (key[1])) & (nextIndices == Int4 (key[2])));
    }

    /** One sample of the wavelets in use. */
    float read (float phase, float crossfade, float positionWeight, float layerWeight) const noexcept
    {
        const Vec4 a = current.read (phase);
        const Vec4 v = onePair ? a : a + Vec4 (crossfade) * (next.read (phase) - a);
        alignas (16) float lane[4];
        v.store (lane);
        const float lower = lane[0] + positionWeight * (lane[1] - lane[0]);
        const float upper = lane[2] + positionWeight * (lane[3] - lane[2]);
        return lower + layerWeight * (upper - lower);
    }

    /** Four successive samples of the wavelets in use. */
    Vec4 readFour (Vec4 phase, Vec4 crossfade, Vec4 positionWeight, Vec4 layerWeight) const noexcept
    {
        // A steady vowel crossfades a wavelet into itself: one read per set is enough.
        if (onePair)
            return blend ([&] (int s) noexcept { return current.readSet (s, phase); }, positionWeight, layerWeight);
        return blend ([&] (int s) noexcept
                      {
                          const Vec4 a = current.readSet (s, phase);
                          return a + crossfade * (next.readSet (s, phase) - a);
                      },
                      positionWeight, layerWeight);
    }

private:
    /** The four sets blended by position and layer, each pair as soon as it is read (fewer
        values live at once: they stay in registers). */
    template <typename ReadSet>
    static Vec4 blend (ReadSet&& readSet, Vec4 positionWeight, Vec4 layerWeight) noexcept
    {
        const Vec4 lowerFirst = readSet (0);
        const Vec4 lower = lowerFirst + positionWeight * (readSet (1) - lowerFirst);
        const Vec4 upperFirst = readSet (2);
        const Vec4 upper = upperFirst + positionWeight * (readSet (3) - upperFirst);
        return lower + layerWeight * (upper - lower);
    }

    /** One wavelet from each of the four sets. */
    struct FourWavelets
    {
        Vec4 periodLength { 1.0f }, lastPosition { 0.0f }; // per set
        Vec4 setPeriod[4], setLast[4];                     // the same, one set in all lanes
        const float* pairs[4] { silence, silence, silence, silence };

        void lookUp (const WaveletSlotGrid& g, const int* positions, const int* layers, int index, int referenceCount) noexcept
        {
            alignas (16) float period[4], last[4];
            for (int k = 0; k < 4; ++k)
            {
                const auto& slot = g.at (positions[k], layers[k]);
                const bool loaded = slot.set != nullptr && slot.count > 0;
                const auto* w = loaded ? &(*slot.set)[WaveletBank::transferIndex (index, referenceCount, slot.count)] : nullptr;
                const bool usable = w != nullptr && w->sampleCount > 0 && w->pairs != nullptr;
                period[k] = usable ? w->periodLength : 1.0f;
                // The largest position below the sample count: rounding at phase ~1 must not
                // read past the wavelet (it lands on the last sample, as phase 0 does).
                last[k] = usable ? std::nextafter ((float) w->sampleCount, 0.0f) : 0.0f;
                pairs[k] = usable ? w->pairs : silence;
                setPeriod[k] = Vec4 (period[k]);
                setLast[k] = Vec4 (last[k]);
            }
            periodLength = Vec4::load (period);
            lastPosition = Vec4::load (last);
        }

        /** WaveletBank::readWavelet of the four wavelets at one phase. */
        Vec4 read (float phase) const noexcept
        {
            return interpolate (periodLength * Vec4 (phase), lastPosition, pairs[0], pairs[1], pairs[2], pairs[3]);
        }

        /** WaveletBank::readWavelet of wavelet s at four phases. */
        Vec4 readSet (int s, Vec4 phase) const noexcept
        {
            const float* p = pairs[s];
            return interpolate (setPeriod[s] * phase, setLast[s], p, p, p, p);
        }

        /** Lane i between samples k - 1 and k of wavelet w_i, k = floor (x_i), x_i limited to
            0..last_i (phases are never negative; a bad one reads position 0). */
        static Vec4 interpolate (Vec4 x, Vec4 last, const float* w0, const float* w1, const float* w2, const float* w3) noexcept
        {
            x = min (max (x, Vec4 (0.0f)), last);
            const Int4 k = truncateToInt (x);
            const Vec4 a = x - toFloat (k);
            int32_t at[4];
            k.storeUnaligned (at);
            Vec4 before, after;
            loadPairs (w0 + at[0], w1 + at[1], w2 + at[2], w3 + at[3], before, after);
            return before + a * (after - before);
        }

        static inline const float silence[2] = { 0.0f, 0.0f };
    };

    const WaveletSlotGrid& grid;
    const int referenceCount;
    int32_t key[3] = { -1, -1, -1 };
    bool onePair = false; // the wavelet pair is one wavelet twice
    FourWavelets current, next;
};
} // namespace dolm
