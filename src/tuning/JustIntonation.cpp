#include "tuning/JustIntonation.h"

#include <cmath>

namespace dolm
{
namespace
{
struct Ratio { int p, q; };

// The pure interval of every semitone count above a root.
constexpr Ratio pureRatios[12] = {
    { 1, 1 }, { 16, 15 }, { 9, 8 }, { 6, 5 }, { 5, 4 }, { 4, 3 },
    { 45, 32 }, { 3, 2 }, { 8, 5 }, { 5, 3 }, { 9, 5 }, { 15, 8 },
};
constexpr Ratio harmonicSeventh { 7, 4 };

Ratio ratioOf (int semitones, bool dominantSeventh) noexcept
{
    return semitones == 10 && dominantSeventh ? harmonicSeventh : pureRatios[semitones];
}

/** A major third and a minor seventh above the root: the chord implies the harmonic seventh. */
bool impliesSeventh (unsigned classes, int root) noexcept
{
    auto has = [classes, root] (int interval) { return (classes >> ((root + interval) % 12) & 1u) != 0; };
    return has (4) && has (10);
}

/** How complex the chord's intervals are above `root` (the sum of the ratios' Tenney heights). */
double complexityAbove (unsigned classes, int root) noexcept
{
    const bool seventh = impliesSeventh (classes, root);
    double sum = 0.0;
    for (int pc = 0; pc < 12; ++pc)
        if ((classes >> pc & 1u) != 0)
        {
            const auto r = ratioOf ((pc - root + 12) % 12, seventh);
            sum += std::log2 ((double) r.p * r.q);
        }
    return sum;
}
} // namespace

double JustIntonation::pureOffset (int semitones, bool dominantSeventh) noexcept
{
    const int s = ((semitones % 12) + 12) % 12;
    const auto r = ratioOf (s, dominantSeventh);
    return 1200.0 * std::log2 ((double) r.p / r.q) - 100.0 * s;
}

void JustIntonation::chordOffsets (const int* notes, int count, float* cents) noexcept
{
    if (count <= 0)
        return;

    unsigned classes = 0;
    int lowest = notes[0];
    for (int i = 0; i < count; ++i)
    {
        classes |= 1u << (((notes[i] % 12) + 12) % 12);
        lowest = notes[i] < lowest ? notes[i] : lowest;
    }

    // The simplest reading wins; on a tie the bass note is the root, then the lower class.
    const int bass = ((lowest % 12) + 12) % 12;
    int root = bass;
    double best = complexityAbove (classes, bass);
    for (int pc = 0; pc < 12; ++pc)
    {
        if ((classes >> pc & 1u) == 0 || pc == bass)
            continue;
        if (const double c = complexityAbove (classes, pc); c < best - 1.0e-9)
        {
            best = c;
            root = pc;
        }
    }

    const bool seventh = impliesSeventh (classes, root);
    double mean = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const int interval = ((notes[i] - root) % 12 + 12) % 12;
        cents[i] = (float) pureOffset (interval, seventh);
        mean += cents[i];
    }
    mean /= count;
    for (int i = 0; i < count; ++i)
        cents[i] = (float) (cents[i] - mean);
}
} // namespace dolm
