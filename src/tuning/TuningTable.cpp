/*
 * Builds the per-key frequency table and reads pitch bends from it. The table is either
 * twelve-tone equal temperament around A4, or a Scala scale laid on a keyboard mapping. In the
 * Scala case, unmapped keys are marked silent and given frequencies between their mapped
 * neighbours. buildFromScala starts from equal temperament, so keys outside the mapping keep it,
 * and it assigns to *this only after every check has passed. bendRatio reads a fractional key by
 * interpolating log frequency between adjacent keys.
 */
#include "tuning/TuningTable.h"

#include <algorithm>
#include <cmath>

namespace dolm
{
TuningTable TuningTable::equalTemperament (double a4) noexcept
{
    TuningTable t;
    for (int key = 0; key < numKeys; ++key)
        t.hz[(size_t) key] = a4 * std::pow (2.0, (key - 69) / 12.0);
    return t;
}

void TuningTable::setFrequency (int key, double frequency) noexcept
{
    if (key < 0 || key >= numKeys)
        return;
    // A non-finite frequency falls back to 440 Hz. equalSteps is cleared because one changed key
    // breaks the plain exponential bend.
    hz[(size_t) key] = std::isfinite (frequency) ? std::clamp (frequency, minFrequency, maxFrequency) : 440.0;
    setSilent (key, false); // a key given a frequency sings
    equalSteps = false;
}

void TuningTable::setSilent (int key, bool silent) noexcept
{
    // Bit key & 31 of word key >> 5; the key must be 0..127 for the word index to stay in
    // silentBits.
    const uint32_t bit = 1u << (key & 31);
    auto& word = silentBits[(size_t) key >> 5];
    word = silent ? (word | bit) : (word & ~bit);
}

std::string TuningTable::buildFromScala (const ScalaScale& scale, const KeyboardMapping& mapping, double a4)
{
    if (scale.size() == 0)
        return "the scale has no pitches";

    // An octaveDegree of 0 takes the scale's size, so the scale's last degree is the period.
    const int octaveDegree = mapping.octaveDegree > 0 ? mapping.octaveDegree : scale.size();
    auto centsOf = [&] (int key, double& cents) {
        const int offset = key - mapping.middleKey;
        if (mapping.size == 0)
        {
            cents = scale.degreeCents (offset);
            return true;
        }
        // This is floor division. For example, offset -1 with size 12 gives repeats -1 and index
        // 11.
        const int repeats = offset >= 0 ? offset / mapping.size : -((-offset + mapping.size - 1) / mapping.size);
        const int degree = mapping.degrees[(size_t) (offset - repeats * mapping.size)];
        if (degree == KeyboardMapping::unmapped)
            return false;
        cents = repeats * scale.degreeCents (octaveDegree) + scale.degreeCents (degree);
        return true;
    };

    double referenceCents = 0.0;
    if (! centsOf (mapping.referenceKey, referenceCents))
        return "the reference key " + std::to_string (mapping.referenceKey) + " is not mapped to a scale degree";

    TuningTable t = equalTemperament (a4);
    t.equalSteps = false;
    std::array<bool, numKeys> mapped {};
    // Scaling by a4 / 440 means A4 = 442 raises every mapped key by the same ratio, 442 / 440.
    const double scaleBy = a4 / 440.0;
    for (int key = mapping.firstKey; key <= mapping.lastKey; ++key)
    {
        double cents = 0.0;
        mapped[(size_t) key] = centsOf (key, cents);
        if (mapped[(size_t) key])
            t.hz[(size_t) key] = std::clamp (mapping.referenceFrequency * scaleBy * std::exp2 ((cents - referenceCents) / 1200.0),
                                             minFrequency, maxFrequency);
    }

    // Unmapped keys are silent; they get the frequency between their mapped neighbours so that
    // the pitch wheel glides through them smoothly.
    for (int key = mapping.firstKey; key <= mapping.lastKey; ++key)
    {
        if (mapped[(size_t) key])
            continue;
        t.setSilent (key, true);
        int below = key - 1, above = key + 1;
        while (below >= mapping.firstKey && ! mapped[(size_t) below])
            --below;
        while (above <= mapping.lastKey && ! mapped[(size_t) above])
            ++above;
        const bool hasBelow = below >= mapping.firstKey, hasAbove = above <= mapping.lastKey;
        if (hasBelow && hasAbove)
        {
            // With below = 60, above = 63 and key = 61, f = 1/3, so the key sits a third of the
            // way between its neighbours in log frequency.
            const double f = (double) (key - below) / (above - below);
            // Limited again: between two neighbours at a limit, rounding can step just past it.
            t.hz[(size_t) key] = std::clamp (std::exp2 (std::log2 (t.hz[(size_t) below]) * (1.0 - f) + std::log2 (t.hz[(size_t) above]) * f),
                                             minFrequency, maxFrequency);
        }
        else if (hasBelow || hasAbove)
        {
            const int near = hasBelow ? below : above;
            // With only one mapped neighbour, the key extends from it in equal-tempered semitones.
            t.hz[(size_t) key] = std::clamp (t.hz[(size_t) near] * std::exp2 ((key - near) / 12.0), minFrequency, maxFrequency);
        }
    }

    *this = t;
    return {};
}

double TuningTable::log2At (double fractionalKey) const noexcept
{
    const double k = std::clamp (fractionalKey, -256.0, 384.0);
    // lo stays within 0..126, so keys beyond the table extrapolate the outermost step. For
    // example, k = -1 gives lo 0 and a weight of -1.
    const int lo = std::clamp ((int) std::floor (k), 0, numKeys - 2);
    const double a = std::log2 (hz[(size_t) lo]), b = std::log2 (hz[(size_t) lo + 1]);
    return a + (k - lo) * (b - a);
}

double TuningTable::bendRatio (int key, double keys) const noexcept
{
    // Keys outside 0..127 wrap, matching frequency().
    const int k = key & 127;
    return std::exp2 (log2At (k + keys) - std::log2 (hz[(size_t) k]));
}
} // namespace dolm
