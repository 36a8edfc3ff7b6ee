// The voice's wavelet reader must read exactly what the bank's reference read gives, one sample
// or four at a time, for any split, wavelet pair, phase, crossfade and weights.

#include "bank/WaveletFixtures.h"
#include "bank/WaveletFile.h"
#include "voice/BankReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace dolm::test
{
namespace
{
/** `count` wavelets of random lengths (1..300 samples), periods and samples. */
WaveletSet randomSet (std::mt19937& rng, int count)
{
    // Lengths start at 1 so every wavelet has at least one sample.
    std::uniform_int_distribution<int> length (1, 300), sample (-32767, 32767);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<FixtureRecord> records ((size_t) count);
    for (auto& r : records)
    {
        r.samples.resize ((size_t) length (rng));
        for (auto& s : r.samples)
            s = (int16_t) sample (rng);
        // The period lies between 1 and the sample count; a one-sample wavelet gets exactly 1.
        r.periodLength = 1.0f + unit (rng) * (float) (r.samples.size() - 1);
    }
    const auto bytes = encode (records);
    return WaveletFile::parse (bytes.data(), bytes.size(), 1.0f);
}

struct RandomBank
{
    // Declared before sets, so it is seeded before they draw from it; the tests then keep drawing
    // from the same generator.
    std::mt19937 rng { 2024 };
    WaveletSet sets[4] = { randomSet (rng, 40), randomSet (rng, 30), randomSet (rng, 20), randomSet (rng, 12) };
    std::unique_ptr<WaveletSlotGrid> grid = std::make_unique<WaveletSlotGrid>();

    RandomBank()
    {
        // Slots (0,0), (1,0), (0,1) and (1,1) receive sets of 40, 30, 20 and 12 wavelets, each
        // slot's count taken from its set.
        for (int k = 0; k < 4; ++k)
        {
            auto& slot = grid->at (k & 1, k >> 1);
            slot.set = &sets[k];
            slot.count = sets[k].size();
        }
    }
};
} // namespace

TEST (BankReader, ReadsWhatTheBankReadsOneSampleOrFourAtATime)
{
    RandomBank bank;
    auto& rng = bank.rng;
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> index (0, 39), zeroOrOne (0, 1), fromFive (0, 5);
    // Phase 0, the largest float below 1 and the midpoint, used on every seventh trial to probe
    // both ends of the cycle.
    const float edgePhases[] = { 0.0f, std::nextafter (1.0f, 0.0f), 0.5f };

    BankReader reader (*bank.grid, 40);
    for (int trial = 0; trial < 3000; ++trial)
    {
        // Position 5 is an empty slot: it must read as silence.
        const BankSplit position { zeroOrOne (rng), fromFive (rng) == 5 ? 5 : zeroOrOne (rng), unit (rng) };
        const BankSplit layer { zeroOrOne (rng), zeroOrOne (rng), unit (rng) };
        // Indices range over 0..39 for every slot, including those whose sets hold 30, 20 or 12
        // wavelets.
        const int current = index (rng), next = index (rng);
        reader.use (packSplit (position.lower, position.upper, layer.lower, layer.upper), current, next);

        alignas (16) float phase[4], crossfade[4], positionWeight[4], layerWeight[4];
        for (int i = 0; i < 4; ++i)
        {
            phase[i] = trial % 7 == 0 ? edgePhases[i % 3] : unit (rng);
            crossfade[i] = unit (rng);
            // Every fifth trial gives all four lanes the split's own position weight.
            positionWeight[i] = trial % 5 == 0 ? position.weight : unit (rng);
            layerWeight[i] = unit (rng);
        }
        const Vec4 four = reader.readFour (Vec4::load (phase), Vec4::load (crossfade), Vec4::load (positionWeight),
                                           Vec4::load (layerWeight));
        for (int i = 0; i < 4; ++i)
        {
            // The reference takes the weights inside its splits; the reader takes the split once
            // through use and the weights per sample.
            const float expected = WaveletBank::read (*bank.grid, 40, current, next, phase[i], crossfade[i],
                                                      { position.lower, position.upper, positionWeight[i] },
                                                      { layer.lower, layer.upper, layerWeight[i] });
            ASSERT_NEAR (reader.read (phase[i], crossfade[i], positionWeight[i], layerWeight[i]), expected, 2.0e-6f)
                << "trial " << trial << " phase " << phase[i];
            ASSERT_NEAR (four[i], expected, 2.0e-6f) << "trial " << trial << " lane " << i;
        }
    }
}

TEST (BankReader, FourSamplesAreReadTogetherOnlyWhenAllUseTheWaveletsInUse)
{
    RandomBank bank;
    BankReader reader (*bank.grid, 40);
    const int32_t split = packSplit (0, 1, 0, 1);
    reader.use (split, 3, 4);

    // All four lanes carry exactly what use set up.
    EXPECT_TRUE (reader.isInUse (Int4 (split), Int4 (3), Int4 (4)));
    const int32_t otherSplit[4] = { split, split, packSplit (1, 1, 0, 1), split };
    const int32_t otherCurrent[4] = { 3, 3, 3, 2 };
    const int32_t otherNext[4] = { 4, 5, 4, 4 };
    // Each array differs from what is in use in a single lane, so one differing lane must be
    // enough for isInUse to return false.
    EXPECT_FALSE (reader.isInUse (Int4::loadUnaligned (otherSplit), Int4 (3), Int4 (4)));
    EXPECT_FALSE (reader.isInUse (Int4 (split), Int4::loadUnaligned (otherCurrent), Int4 (4)));
    EXPECT_FALSE (reader.isInUse (Int4 (split), Int4 (3), Int4::loadUnaligned (otherNext)));
}
} // namespace dolm::test
