#pragma once

#include "bank/WaveletSlot.h"
#include "dsp/Vec4.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace dolm
{
/** Maps play frequency in Hz to a fractional file position: entry i holds the position for i Hz,
    falling linearly from k at file k's frequency to k-1 at file k-1's, 0 at and above the highest
    file, filesPerLayer-1 below the lowest. Allocated once; rebuilt only while no voice reads it. */
class PositionByFrequency
{
public:
    static constexpr int size = 20000;

    /** The highest frequency looked up, below size - 1 so that entry i + 1 exists. */
    static constexpr float highest = 19998.998f;

    PositionByFrequency();

    /** Rebuilds the table from the file frequencies of positions 0..count-1 (highest first).
        Every entry ends within 0..count-1 whatever the frequencies are. Loading thread. */
    void build (const float* fileFrequencies, int count) noexcept;

    /** Fractional position for a play frequency; frequencies outside 0..19999 Hz (and NaN) are
        limited to the table. Audio thread, no locks. */
    float positionFor (float frequency) const noexcept
    {
        const float f = frequency > 0.0f ? (frequency < highest ? frequency : highest) : 0.0f;
        const int i = (int) f;
        const float a = f - (float) i;
        return (1.0f - a) * table[(size_t) i] + a * table[(size_t) i + 1];
    }

    /** positionFor of four frequencies. */
    Vec4 positionsFor (Vec4 frequency) const noexcept
    {
        const Vec4 f = limited (frequency);
        const Int4 i = truncateToInt (f);
        const Vec4 a = f - toFloat (i);
        int32_t at[4];
        i.storeUnaligned (at);
        Vec4 below, above;
        const float* t = table.get();
        loadPairs (t + at[0], t + at[1], t + at[2], t + at[3], below, above);
        return below + a * (above - below);
    }

    /** positionsFor() over a run of calls whose frequencies mostly stay between the same two
        whole hertz (a held note, a vibrato of a few hertz a second): the two entries of the last
        such interval are kept, and the table is read only when a frequency leaves it. Gives
        the same values as positionsFor(). Audio thread. */
    class Reader
    {
    public:
        explicit Reader (const PositionByFrequency& t) noexcept : table (t) {}

        Vec4 positionsFor (Vec4 frequency) noexcept
        {
            const Vec4 f = limited (frequency);
            const Int4 i = truncateToInt (f);
            const Vec4 a = f - toFloat (i);
            if (! allLanes (i == Int4 (interval)))
            {
                const int first = i[0];
                if (! allLanes (i == Int4 (first)))
                    return table.positionsFor (frequency); // the four straddle a whole hertz
                interval = first;
                below = Vec4 (table.table[(size_t) first]);
                above = Vec4 (table.table[(size_t) first + 1]);
            }
            return below + a * (above - below);
        }

    private:
        const PositionByFrequency& table;
        int interval = -1; // the whole hertz below the kept interval (none yet)
        Vec4 below, above;
    };

    const float* data() const noexcept { return table.get(); }
    float operator[] (int index) const noexcept { return table[(size_t) index]; }

private:
    /** Frequencies limited to 0..highest, NaN to 0. */
    static Vec4 limited (Vec4 frequency) noexcept
    {
        return min (select (frequency > Vec4 (0.0f), frequency, Vec4 (0.0f)), Vec4 (highest));
    }

    std::unique_ptr<float[]> table;
};

/** The two file positions (or dynamics layers) around a wanted value and the blend between them. */
struct BankSplit
{
    int lower = 0;
    int upper = 0;
    float weight = 0.0f; // share of `upper`
};

/** The loaded singer material of the current voice type, and the rules by which a voice picks and
    blends its wavelets.

    Threads: the material is replaced only by SingerMaterial::setVoiceType, on the message (or
    host) thread, while processing is suspended AND under the synthesiser's lock; the voices are
    rebuilt in the same locked section. The audio thread therefore reads the sets, the counts and
    the table without any lock of its own and never sees them half replaced. The static read
    functions are pure and real-time safe. */
class WaveletBank
{
public:
    WaveletBank() = default;
    WaveletBank (const WaveletBank&) = delete;
    WaveletBank& operator= (const WaveletBank&) = delete;

    //==============================================================================
    // Loaded material (read on any thread while no load is running).

    int getFilesPerLayer() const noexcept { return filesPerLayer; }
    int getLayerCount() const noexcept { return layerCount; }

    /** The set of layer 0..15 at position 0..47 (empty when not loaded). */
    const WaveletSet& getSet (int layer, int position) const noexcept { return sets[(size_t) (layer * maxBankPositions + position)]; }
    int getWaveletCount (int layer, int position) const noexcept { return getSet (layer, position).size(); }

    /** Mean reference frequency of the position's file in the last loaded layer (Hz). */
    float getFileFrequency (int position) const noexcept { return fileFrequency[(size_t) position]; }

    const PositionByFrequency& getPositionByFrequency() const noexcept { return positionTable; }

    /** Fills a grid: for every loaded (position, layer) the set, its count and the position's
        file frequency; playback fields start at zero; other slots are emptied. Called for the
        bank's own grid when material is loaded (message thread, under the synthesiser's lock). */
    void fillSlotGrid (WaveletSlotGrid& grid) const noexcept;

    /** The bank's own slot records (set, count, file frequency per loaded slot), which all the
        voices read (audio thread). */
    const WaveletSlotGrid& getBankSlots() const noexcept { return *bankSlots; }

    /** Resets the playback fields of the bank's own loaded slots (when preparing to play). */
    void resetBankSlots (double sampleRate) noexcept;

    /** Total bytes of converted sample data held, for diagnostics and benchmarks. */
    size_t getSampleBytes() const noexcept;

    //==============================================================================
    // Pure reads used by the voice renderer (audio thread, no locks, no allocation).

    /** Position p (0..filesPerLayer-1) into lower/upper file and blend weight; a position of
        exactly 0 or of the last file uses a single file. */
    static BankSplit splitPosition (float position, int filesPerLayer) noexcept
    {
        const int last = filesPerLayer > 0 ? filesPerLayer - 1 : 0;
        const float p = position > 0.0f ? (position < (float) last ? position : (float) last) : 0.0f;
        BankSplit s;
        s.lower = (int) p;
        s.weight = p - (float) s.lower;
        s.upper = (p != 0.0f && p < (float) last) ? s.lower + 1 : s.lower;
        return s;
    }

    /** Dynamics 0..0.999 into lower/upper layer and blend weight. */
    static BankSplit splitDynamics (float dynamics, int layerCount) noexcept
    {
        const int last = layerCount > 0 ? layerCount - 1 : 0;
        const float d = dynamics > 0.0f ? (dynamics < 0.999f ? dynamics : 0.999f) : 0.0f;
        const float y = d * (float) last;
        BankSplit s;
        s.lower = (int) y;
        s.weight = y - (float) s.lower;
        s.upper = s.lower < last ? s.lower + 1 : s.lower;
        return s;
    }

    /** Index of the reference slot's wavelet `index` (of referenceCount) in a set of `count`:
        floor (index / referenceCount * count), computed exactly in integers (in float the
        quotient rounds down for about one index in ten, so a set would not even map onto
        itself). */
    static int transferIndex (int index, int referenceCount, int count) noexcept
    {
        if (referenceCount <= 0 || count <= 0 || index <= 0)
            return 0;
        const auto mapped = (int) ((long long) index * count / referenceCount);
        return mapped < count ? mapped : count - 1;
    }

    /** The wavelet's value at phase 0..1, interpolated between the sample before k and sample k
        (k = floor (periodLength * phase)); phase 0 reads the last stored sample. */
    static float readWavelet (const WaveletEntry& w, float phase) noexcept
    {
        constexpr float scale = 1.0f / 32767.0f;
        const int m = w.sampleCount;
        float x = w.periodLength * phase;
        if (! (x >= 0.0f && x < (float) m)) // rounding at phase ~1, or a bad phase: start over
            x = 0.0f;
        const int k = (int) x;
        const float a = x - (float) k;
        const int before = k > 0 ? k - 1 : m - 1;
        return ((1.0f - a) * (float) w.samples[before] + a * (float) w.samples[k]) * scale;
    }

    /** The blended sample of the voice's grid: current/next wavelet of the reference slot (of
        referenceCount wavelets) transferred onto the four sets around the position and layer
        splits, crossfaded by `crossfade` (share of next), then blended by position and layer. */
    static float read (const WaveletSlotGrid& grid, int referenceCount, int currentIndex, int nextIndex,
                       float phase, float crossfade, BankSplit position, BankSplit layer) noexcept
    {
        auto value = [&] (int p, int l) noexcept
        {
            const auto& slot = grid.at (p, l);
            if (slot.set == nullptr || slot.count <= 0)
                return 0.0f;
            const auto& set = *slot.set;
            const float a = readWavelet (set[transferIndex (currentIndex, referenceCount, slot.count)], phase);
            const float b = readWavelet (set[transferIndex (nextIndex, referenceCount, slot.count)], phase);
            return (1.0f - crossfade) * a + crossfade * b;
        };

        const float lowerLayer = (1.0f - position.weight) * value (position.lower, layer.lower)
                                 + position.weight * value (position.upper, layer.lower);
        const float upperLayer = (1.0f - position.weight) * value (position.lower, layer.upper)
                                 + position.weight * value (position.upper, layer.upper);
        return (1.0f - layer.weight) * lowerLayer + layer.weight * upperLayer;
    }

private:
    friend class SingerMaterial;

    std::array<WaveletSet, (size_t) (maxBankLayers * maxBankPositions)> sets;
    std::array<float, (size_t) maxBankPositions> fileFrequency {};
    int filesPerLayer = 0;
    int layerCount = 0;
    PositionByFrequency positionTable;
    std::unique_ptr<WaveletSlotGrid> bankSlots = std::make_unique<WaveletSlotGrid>();
};
} // namespace dolm
