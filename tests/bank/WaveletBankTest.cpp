// The bank model: frequency-to-position table, splits, index transfer and the reads.

#include "WaveletFixtures.h"

#include "bank/WaveletBank.h"
#include "bank/WaveletFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dolm::test
{
// Three files at falling pitches 400, 300 and 200 Hz sit at positions 0, 1 and 2, and positions
// between them are linear in hertz. For example, 325.5 Hz gives (400 - 325.5) / (400 - 300) =
// 0.745. Anything above the first file holds at 0, anything below the last holds at 2, and NaN
// falls to the last position.
TEST (PositionByFrequency, FallsLinearlyBetweenFilesAndHoldsOutside)
{
    PositionByFrequency table;
    const float files[] = { 400.0f, 300.0f, 200.0f };
    table.build (files, 3);

    struct Case { float hz, position; };
    for (const auto& c : { Case { 350.0f, 0.5f }, Case { 450.0f, 0.0f }, Case { 150.0f, 2.0f }, Case { 250.0f, 1.5f },
                           Case { 400.0f, 0.0f }, Case { 300.0f, 1.0f }, Case { 200.0f, 2.0f }, Case { 325.5f, 0.745f },
                           Case { 0.0f, 2.0f }, Case { 19999.0f, 0.0f }, Case { 1.0e9f, 0.0f }, Case { -5.0f, 2.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 2.0f },
                           Case { std::numeric_limits<float>::infinity(), 0.0f } })
        EXPECT_NEAR (table.positionFor (c.hz), c.position, 1.0e-4f) << c.hz << " Hz";
}

TEST (PositionByFrequency, FractionalFrequenciesAreSampledAtThemselves)
{
    PositionByFrequency table;
    const float files[] = { 300.5f, 200.25f };
    table.build (files, 2);
    // Entry 200 holds the value at 200.25 Hz itself, i.e. the last position.
    EXPECT_FLOAT_EQ (table[200], 1.0f);
    EXPECT_NEAR (table[250], 1.0f - (250.25 - 200.25) / (300.5 - 200.25), 1.0e-6);
    // Below the lowest file, the entry holds the last position, 1.
    EXPECT_FLOAT_EQ (table[199], 1.0f);
    // Above 300.5 Hz the entry holds position 0.
    EXPECT_FLOAT_EQ (table[301], 0.0f);
}

// Whatever the list holds (rising, equal, beyond the table, NaN, negative or zero), every entry
// must stay within [0, n - 1].
TEST (PositionByFrequency, AnyFrequenciesKeepEveryEntryInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> lists = {
        { 200.0f, 300.0f, 400.0f },          // rising
        { 300.0f, 300.0f, 300.0f },          // equal
        { 3.0e38f, 25000.0f, 100.0f },       // beyond the table
        { nan, 200.0f, -50.0f, 0.0f },       // nonsense
        { 20000.0f, 19999.5f },              // at the very top
    };
    PositionByFrequency table;
    // One table is rebuilt for each list, so each build must overwrite every entry left by the one
    // before.
    for (const auto& list : lists)
    {
        const int n = (int) list.size();
        table.build (list.data(), n);
        for (int i = 0; i < PositionByFrequency::size; ++i)
            ASSERT_TRUE (table[i] >= 0.0f && table[i] <= (float) (n - 1)) << i;
    }
}

// Positions clamp to [0, files - 1], and at either end both files are the same with weight 0. An
// interior integer such as 1.0 pairs file 1 with file 2 at weight 0. For example, 1.25 of 3 files
// gives 1 and 2 with weight 0.25. NaN and a single file both give 0 and 0.
TEST (WaveletBank, PositionSplitUsesOneFileAtTheEnds)
{
    struct Case { float position; int files, lower, upper; float weight; };
    const Case cases[] = {
        { 0.0f, 3, 0, 0, 0.0f }, { 2.0f, 3, 2, 2, 0.0f }, { 0.5f, 3, 0, 1, 0.5f }, { 1.25f, 3, 1, 2, 0.25f },
        { 1.0f, 3, 1, 2, 0.0f }, { 5.0f, 3, 2, 2, 0.0f }, { -1.0f, 3, 0, 0, 0.0f }, { 0.7f, 1, 0, 0, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 3, 0, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = WaveletBank::splitPosition (c.position, c.files);
        EXPECT_EQ (s.lower, c.lower) << c.position;
        EXPECT_EQ (s.upper, c.upper) << c.position;
        EXPECT_NEAR (s.weight, c.weight, 1.0e-6f) << c.position;
    }
}

// Dynamics 0 .. 1 spread over layers - 1 gaps, so 0.25 of 3 layers is 0.5 and splits 0/1 at 0.5.
// Unlike positions, the two layers differ whenever there are at least two. A dynamics of 1.0 is
// expected to read like 0.999 (1 and 2 at 0.998), so the split never reaches lower = 2. Negative
// dynamics give 0 and 1 at weight 0.
TEST (WaveletBank, DynamicsSplitBlendsNeighbouringLayers)
{
    struct Case { float dynamics; int layers, lower, upper; float weight; };
    const Case cases[] = {
        { 0.0f, 3, 0, 1, 0.0f }, { 0.999f, 3, 1, 2, 0.998f }, { 0.25f, 3, 0, 1, 0.5f }, { 0.5f, 3, 1, 2, 0.0f },
        { 1.0f, 3, 1, 2, 0.998f }, { -0.5f, 3, 0, 1, 0.0f }, { 0.6f, 1, 0, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = WaveletBank::splitDynamics (c.dynamics, c.layers);
        EXPECT_EQ (s.lower, c.lower) << c.dynamics;
        EXPECT_EQ (s.upper, c.upper) << c.dynamics;
        EXPECT_NEAR (s.weight, c.weight, 1.0e-4f) << c.dynamics;
    }
}

// The expected indices match floor(i * to / from). For example, 10 of 40 into 30 is 7.5, giving 7,
// and 39 of 40 into 80 is 78.
TEST (WaveletBank, IndexTransferScalesToTheOtherSet)
{
    EXPECT_EQ (WaveletBank::transferIndex (10, 40, 30), 7);
    EXPECT_EQ (WaveletBank::transferIndex (0, 40, 30), 0);
    EXPECT_EQ (WaveletBank::transferIndex (39, 40, 30), 29);
    EXPECT_EQ (WaveletBank::transferIndex (39, 40, 80), 78);
    for (int n : { 9, 22, 23, 37, 65 }) // a set maps onto itself
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (WaveletBank::transferIndex (i, n, n), i) << i << " of " << n;
    // Out-of-range indices from a voice never leave the target set.
    EXPECT_EQ (WaveletBank::transferIndex (500, 40, 30), 29);
    EXPECT_EQ (WaveletBank::transferIndex (-3, 40, 30), 0);
    EXPECT_EQ (WaveletBank::transferIndex (5, 0, 30), 0);
}

// Phase k / 8 reads sample k - 1, so phase 0 reads the last sample. Between samples the read is
// linear, so 0.5 / 8 lies halfway between 800 and 100, giving 450. Samples are scaled by 1 /
// 32767.
TEST (WaveletBank, WaveletReadIsOneSampleLateAndWraps)
{
    FixtureRecord r;
    r.samples = { 100, 200, 300, 400, 500, 600, 700, 800 };
    const auto set = WaveletFile::parse (encode ({ r }).data(), encode ({ r }).size(), 1.0f);
    const auto& w = set[0];

    EXPECT_FLOAT_EQ (WaveletBank::readWavelet (w, 0.0f), 800.0f / 32767.0f);            // the last sample
    EXPECT_FLOAT_EQ (WaveletBank::readWavelet (w, 1.0f / 8.0f), 100.0f / 32767.0f);     // k = 1: sample 0
    EXPECT_FLOAT_EQ (WaveletBank::readWavelet (w, 1.5f / 8.0f), 150.0f / 32767.0f);
    EXPECT_FLOAT_EQ (WaveletBank::readWavelet (w, 0.5f / 8.0f), 450.0f / 32767.0f);     // across the wrap
    EXPECT_NEAR (WaveletBank::readWavelet (w, std::nextafter (1.0f, 0.0f)), 800.0f / 32767.0f, 1.0e-5f);
    // NaN phase reads like phase 0.
    EXPECT_FLOAT_EQ (WaveletBank::readWavelet (w, std::numeric_limits<float>::quiet_NaN()), 800.0f / 32767.0f);

    // The float copy the voices read: the last sample in front, then the samples in order.
    ASSERT_NE (w.pairs, nullptr);
    EXPECT_FLOAT_EQ (w.pairs[0], 800.0f / 32767.0f);
    // Entry k + 1 holds sample k, so the one-sample lag of the reads is built into the copy.
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ (w.pairs[k + 1], (float) r.samples[(size_t) k] / 32767.0f);
}

// Every sample of wavelet i in a set equals base + i, so the read is the same at any phase and
// shows which wavelet index each set used. The four sets have different sizes, so each one takes a
// different transferred index.
TEST (WaveletBank, BankReadBlendsWaveletsPositionsAndLayers)
{
    // Four sets of constant wavelets: value = (set base + wavelet index) / 32767.
    auto constantSet = [] (int base, int count)
    {
        std::vector<FixtureRecord> records ((size_t) count);
        for (int i = 0; i < count; ++i)
            records[(size_t) i].samples.assign (8, (int16_t) (base + i));
        const auto bytes = encode (records);
        return WaveletFile::parse (bytes.data(), bytes.size(), 1.0f);
    };
    const WaveletSet sets[4] = { constantSet (1000, 40), constantSet (2000, 30), constantSet (3000, 20), constantSet (4000, 10) };

    auto grid = std::make_unique<WaveletSlotGrid>();
    // Each slot keeps a pointer to its set, so the sets must outlive the grid.
    auto place = [&] (int position, int layer, const WaveletSet& set) { grid->at (position, layer).set = &set; grid->at (position, layer).count = set.size(); };
    place (0, 0, sets[0]);
    place (1, 0, sets[1]);
    place (0, 1, sets[2]);
    place (1, 1, sets[3]);

    // Position 0 weighs 0.75 and position 1 weighs 0.25, and the two layers weigh half each.
    const BankSplit position { 0, 1, 0.25f }, layer { 0, 1, 0.5f };
    const float crossfade = 0.75f;
    const int current = 10, next = 20; // of the reference set's 40

    auto value = [&] (int base, int count)
    {
        // For the 30-wavelet set, current 10 becomes 7 and next 20 becomes 15, giving (0.25 * 2007
        // + 0.75 * 2015) / 32767.
        const float c = (float) (base + WaveletBank::transferIndex (current, 40, count));
        const float x = (float) (base + WaveletBank::transferIndex (next, 40, count));
        return ((1.0f - crossfade) * c + crossfade * x) / 32767.0f;
    };
    const float lower = 0.75f * value (1000, 40) + 0.25f * value (2000, 30);
    const float upper = 0.75f * value (3000, 20) + 0.25f * value (4000, 10);
    // The phase 0.3 has no effect here, because every wavelet is constant.
    EXPECT_NEAR (WaveletBank::read (*grid, 40, current, next, 0.3f, crossfade, position, layer), 0.5f * lower + 0.5f * upper, 1.0e-6f);

    // An empty slot reads as silence rather than through a null set.
    const BankSplit farPosition { 5, 5, 0.0f };
    EXPECT_EQ (WaveletBank::read (*grid, 40, current, next, 0.3f, crossfade, farPosition, layer), 0.0f);
}
} // namespace dolm::test
