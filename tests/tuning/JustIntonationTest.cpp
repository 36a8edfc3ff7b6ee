/*
 * Checks JustIntonation::chordOffsets, which writes one cent offset per held note. Chords must
 * come out with pure intervals above their lowest note, while their mean pitch stays at the
 * equal-tempered mean. Lone notes and pure octaves must get zero offsets. The helpers turn offsets
 * into absolute cents above MIDI note 0 and ratios into cents.
 */
#include "tuning/JustIntonation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dolm
{
namespace
{
/** Sounding pitches in cents above 0 (MIDI note 0 in equal temperament). */
std::vector<double> tuned (const std::vector<int>& notes)
{
    // Pitch is 100 cents per note plus its offset. For the triad 60, 64, 67 the equal mean is
    // 6366.67; putting pure 386.31 and 701.96 above a root at 6003.91 keeps that mean, so the
    // offsets come out about +3.91, −9.78 and +5.87.
    std::vector<float> offsets (notes.size());
    JustIntonation::chordOffsets (notes.data(), (int) notes.size(), offsets.data());
    std::vector<double> pitch;
    for (size_t i = 0; i < notes.size(); ++i)
        pitch.push_back (100.0 * notes[i] + offsets[i]);
    return pitch;
}

double mean (const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x;
    return sum / (double) v.size();
}

double centsOf (double ratio) { return 1200.0 * std::log2 (ratio); }

TEST (JustIntonation, ChordsGetPureIntervalsAroundTheirEqualTemperedAverage)
{
    struct Case { const char* name; std::vector<int> notes; std::vector<double> aboveFirst; };
    const Case cases[] = {
        { "major triad", { 60, 64, 67 }, { centsOf (5.0 / 4.0), centsOf (3.0 / 2.0) } },
        { "major, first inversion", { 64, 67, 72 }, { centsOf (6.0 / 5.0), centsOf (8.0 / 5.0) } },
        { "minor triad", { 57, 60, 64 }, { centsOf (6.0 / 5.0), centsOf (3.0 / 2.0) } },
        { "dominant seventh", { 55, 59, 62, 65 }, { centsOf (5.0 / 4.0), centsOf (3.0 / 2.0), centsOf (7.0 / 4.0) } },
        { "minor seventh", { 57, 60, 64, 67 }, { centsOf (6.0 / 5.0), centsOf (3.0 / 2.0), centsOf (9.0 / 5.0) } },
        { "fifth", { 48, 55 }, { centsOf (3.0 / 2.0) } },
        { "major third", { 60, 64 }, { centsOf (5.0 / 4.0) } },
        { "open voicing with doubling", { 48, 60, 64, 67, 72 },
          { 1200.0, 1200.0 + centsOf (5.0 / 4.0), 1200.0 + centsOf (3.0 / 2.0), 2400.0 } },
    };
    for (const auto& c : cases)
    {
        const auto pitch = tuned (c.notes);
        for (size_t i = 1; i < pitch.size(); ++i)
            EXPECT_NEAR (pitch[i] - pitch[0], c.aboveFirst[i - 1], 1e-3) << c.name << ", note " << i;

        double equalMean = 0.0;
        // Each note adds its share 100·n/size, so the sum is the mean of the equal-tempered
        // pitches.
        for (int n : c.notes)
            equalMean += 100.0 * n / (double) c.notes.size();
        EXPECT_NEAR (mean (pitch), equalMean, 1e-3) << c.name;
    }
}

TEST (JustIntonation, SingleNotesAndOctavesStayInEqualTemperament)
{
    for (const auto& notes : { std::vector<int> { 60 }, std::vector<int> { 48, 60 }, std::vector<int> { 36, 48, 72 } })
    {
        // Prefilled with 99, so a note the function leaves unwritten fails the zero check.
        std::vector<float> offsets (notes.size(), 99.0f);
        JustIntonation::chordOffsets (notes.data(), (int) notes.size(), offsets.data());
        for (float o : offsets)
            EXPECT_EQ (o, 0.0f);
    }
    JustIntonation::chordOffsets (nullptr, 0, nullptr); // nothing held: nothing to do
}
} // namespace
} // namespace dolm
