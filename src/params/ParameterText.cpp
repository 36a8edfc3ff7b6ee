/*
 * Formats plain parameter values as read-out text and parses typed text back, both chosen by each
 * parameter's ValueText kind in parameterTable. textToValue tries whole-word forms first (spatial
 * type names, "-inf" for gains). It then splits the text into a number and a lower-case unit, maps
 * that through the parameter's kind, and clamps the result to the table range. Each parse mirrors
 * its display formula.
 */
#include "params/ParameterText.h"

#include "params/ParameterLaws.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace dolm
{
namespace
{
// Rounds to exactly `decimals` places: fixed (0.2, 2) gives "0.20".
juce::String fixed (double x, int decimals)
{
    std::ostringstream stream;
    stream << std::fixed << std::setprecision (decimals) << x;
    return stream.str();
}

// No bounds check; callers pass an index in 0..numParameters - 1.
const ParameterInfo& infoOf (int index) noexcept { return parameterTable[(size_t) index]; }

/** The position of a plain value within the parameter's range, 0..1. */
float positionOf (int index, float plain) noexcept
{
    // Every table row has max above min, so the division is defined; Reverb Size (0..2) at 0.5
    // gives 0.25.
    const auto& info = infoOf (index);
    return (plain - info.min) / (info.max - info.min);
}

// Positions outside 0..1 land outside the range; only textToValue clamps them.
float plainAt (int index, double position) noexcept
{
    const auto& info = infoOf (index);
    return info.min + (float) position * (info.max - info.min);
}

/** A gain as the read-out shows it: two decimals above -10 dB, one below, at most +6 dB;
    magnitude shows how deep the gain dips. */
juce::String decibels (float gain, bool magnitude)
{
    // Gains at or below 0.00001 become -100 dB so log10 never sees zero.
    float level = gain > 0.00001f ? 20.0f * std::log10 (gain) : -100.0f;
    level = std::min (level, 6.0f);
    // Decimals follow the signed level: -6.02 dB keeps two places and, as a magnitude capped at 6,
    // reads "6.00 dB".
    const int decimals = level > -10.0f ? 2 : 1;
    if (magnitude)
        level = std::min (std::abs (level), 6.0f);
    else if (level < -99.99f)
        return "-inf dB";
    return fixed (level, decimals) + " dB";
}

/** Glide times show whole milliseconds, rounded down. */
int glideMilliseconds (float t) noexcept { return (int) (legatoSeconds (t) * 1000.0); }

//==============================================================================
/** A typed value split into its number and what follows it ("-6 dB" -> -6, "db"). */
struct TypedNumber
{
    // Always finite when splitNumber returns it.
    double number = 0.0;
    juce::String unit; // lower case, trimmed
};

std::optional<TypedNumber> splitNumber (const juce::String& text)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    const auto start = p;

    // A mantissa needs at least one digit on either side of the point, so ".5" and "5." parse but
    // "-" does not.
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (p.isDigit()) { ++p; ++digits; }
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    // An exponent is taken only when digits follow, so "2e" reads as 2 with unit "e", which no
    // format accepts.
    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (q.isDigit())
        {
            while (q.isDigit())
                ++q;
            p = q;
        }
    }

    TypedNumber typed;
    // Only the scanned prefix is converted; the rest, e.g. " dB" of "-6 dB", becomes the unit
    // "db".
    const auto numberText = t.substring (0, (int) (p - start));
    typed.number = numberText.getDoubleValue();
    typed.unit = juce::String (p).trim().toLowerCase();
    // Overflowing input such as "1e999" gives infinity and is refused.
    if (! std::isfinite (typed.number))
        return std::nullopt;
    return typed;
}

// Exact match; units arrive already lower-cased.
bool isAnyOf (const juce::String& unit, std::initializer_list<const char*> accepted)
{
    return std::any_of (accepted.begin(), accepted.end(), [&] (const char* a) { return unit == a; });
}

/** A duration typed in seconds or milliseconds, in the given unit ("s" or "ms") when bare. */
std::optional<double> secondsFrom (const TypedNumber& typed, bool bareMeansMilliseconds)
{
    // A bare "20" is 0.02 s when bareMeansMilliseconds, else 20 s.
    if (isAnyOf (typed.unit, { "ms", "msec" }) || (typed.unit.isEmpty() && bareMeansMilliseconds))
        return typed.number / 1000.0;
    if (isAnyOf (typed.unit, { "s", "sec", "secs", "second", "seconds" }) || typed.unit.isEmpty())
        return typed.number;
    return std::nullopt;
}

std::optional<int> spatialTypeFrom (const juce::String& text)
{
    const auto t = text.trim();
    // Case-insensitive; the name's position is the plain value.
    for (int i = 0; i < (int) std::size (spatialTypeNames); ++i)
        if (t.equalsIgnoreCase (spatialTypeNames[i]))
            return i;
    return std::nullopt;
}

/** The plain value a typed number stands for, before limiting; nothing for a wrong unit. */
std::optional<double> plainFromTyped (int index, const TypedNumber& typed)
{
    const double x = typed.number;
    const auto& unit = typed.unit;
    // Every percentage format takes a bare number or "%".
    const bool percent = isAnyOf (unit, { "", "%" });

    switch (infoOf (index).text)
    {
        case ValueText::percent:           if (percent) return x / 100.0; break;
        case ValueText::normalisedPercent: if (percent) return plainAt (index, x / 100.0); break;
        // Undoes the display's position * 2 - 1: "0" on Body (0..1) gives 0.5.
        case ValueText::bipolarPercent:    if (percent) return plainAt (index, (x / 100.0 + 1.0) / 2.0); break;
        case ValueText::hertz:             if (isAnyOf (unit, { "", "hz" })) return x; break;
        // Cents show the range as 0..160: "80" on Pitch LFO Range (0..0.05) gives 0.025.
        case ValueText::cents:             if (isAnyOf (unit, { "", "c", "ct", "cent", "cents" })) return plainAt (index, x / 160.0); break;
        case ValueText::semitones:         if (isAnyOf (unit, { "", "st", "semitone", "semitones" })) return std::round (x); break;
        case ValueText::voices:            if (isAnyOf (unit, { "", "voice", "voices" })) return x; break;
        // Names are handled in textToValue; only a bare number arrives here.
        case ValueText::spatialType:       if (unit.isEmpty()) return std::round (x); break;

        // A wrong unit returns nothing directly.
        case ValueText::seconds:
            return secondsFrom (typed, false);
        case ValueText::envelopeTime:
            // "0.2 s" gives sqrt (0.2 / 5) = 0.2.
            if (const auto s = secondsFrom (typed, false))
                return envelopeTimeForSeconds ((float) *s);
            break;
        case ValueText::milliseconds:
            if (const auto s = secondsFrom (typed, true))
            {
                // The smallest value that reads as the typed whole milliseconds.
                const double ms = std::round (std::max (0.0, *s * 1000.0));
                // Negative durations count as 0. "10" gives t = sqrt (0.01) = 0.1; if float
                // rounding leaves t low enough to truncate to 9 ms, the loop raises it one float
                // at a time, stopping at 1.
                auto t = (float) std::sqrt (ms / 1000.0);
                while (glideMilliseconds (t) < (int) ms && t < 1.0f)
                    t = std::nextafter (t, 2.0f);
                return t;
            }
            break;

        case ValueText::decibels:
            // At or below -100 dB the gain is 0, the bottom; otherwise the gain is the position,
            // so "-6" on Output Gain gives about 0.501, and positive levels overshoot until
            // clamped.
            if (isAnyOf (unit, { "", "db" }))
                return plainAt (index, x <= -100.0 ? 0.0 : std::pow (10.0, x / 20.0));
            break;
        case ValueText::lfoDepthDecibels:
            // Inverts the display's gain g = (1 - position) / 2 + 0.5 as position = 2 - 2g,
            // ignoring the sign: "6" gives g of 0.501, about 0.499 on Gain LFO Range.
            if (isAnyOf (unit, { "", "db" }))
                return plainAt (index, 2.0 - 2.0 * std::pow (10.0, -std::abs (x) / 20.0));
            break;
    }
    return std::nullopt;
}
} // namespace

// The unit shown beside a value; spatial types have none.
const char* unitOf (int index) noexcept
{
    switch (infoOf (index).text)
    {
        case ValueText::percent:
        case ValueText::normalisedPercent:
        case ValueText::bipolarPercent:    return "%";
        case ValueText::envelopeTime:
        case ValueText::seconds:           return "s";
        case ValueText::milliseconds:      return "ms";
        case ValueText::hertz:             return "Hz";
        case ValueText::cents:             return "c";
        case ValueText::decibels:
        case ValueText::lfoDepthDecibels:  return "dB";
        case ValueText::semitones:         return "semitones";
        case ValueText::voices:            return "voices";
        case ValueText::spatialType:       return "";
    }
    return "";
}

juce::String valueToText (int index, float p)
{
    switch (infoOf (index).text)
    {
        case ValueText::percent:           return fixed (p * 100.0f, 1) + "%";
        // Reverb Size 1.0 reads "50.0%".
        case ValueText::normalisedPercent: return fixed (positionOf (index, p) * 100.0f, 1) + "%";
        // Curves span 0.5..2, so their default 1.0 sits at position 1/3 and reads "-33.3%".
        case ValueText::bipolarPercent:    return fixed ((positionOf (index, p) * 2.0f - 1.0f) * 100.0f, 1) + "%";
        case ValueText::envelopeTime:      return fixed (envelopeSeconds (p), 2) + " s";
        case ValueText::seconds:           return fixed (p, 2) + " s";
        // Truncated, matching the parse: 0.1 reads "10 ms".
        case ValueText::milliseconds:      return juce::String (glideMilliseconds (p)) + " ms";
        case ValueText::hertz:             return fixed (p, 3) + " Hz";
        case ValueText::cents:             return fixed (positionOf (index, p) * 160.0f, 1) + " c";
        // The position serves as a linear gain: Output Gain 0.8 reads "-1.94 dB", Room Level 0
        // reads "-inf dB".
        case ValueText::decibels:          return decibels (positionOf (index, p), false);
        // Position 0..1 maps to gain 1..0.5, so the dip reads 0.00 to 6.00 dB.
        case ValueText::lfoDepthDecibels:  return decibels ((1.0f - positionOf (index, p)) * 0.5f + 0.5f, true);
        case ValueText::semitones:
        case ValueText::voices:            return juce::String ((int) std::lround (p));
        case ValueText::spatialType:
        {
            // Clamped before rounding, so the index is always 0, 1 or 2.
            const auto step = std::lround (std::clamp (p, 0.0f, 2.0f));
            return spatialTypeNames[step];
        }
    }
    return {};
}

std::optional<float> textToValue (int index, const juce::String& text)
{
    // The only function here that checks the index.
    if (! juce::isPositiveAndBelow (index, numParameters))
        return std::nullopt;

    std::optional<double> plain;
    // A failed name falls through to the number path, so "1" still works.
    if (infoOf (index).text == ValueText::spatialType)
        plain = spatialTypeFrom (text);

    const auto lower = text.trim().toLowerCase();
    // Only decibel parameters accept "-inf", meaning their minimum.
    if (! plain && (infoOf (index).text == ValueText::decibels) && (lower == "-inf" || lower == "-inf db"))
        plain = infoOf (index).min;

    if (! plain)
        if (const auto typed = splitNumber (text))
            plain = plainFromTyped (index, *typed);

    if (! plain || ! std::isfinite (*plain))
        return std::nullopt;
    const auto& info = infoOf (index);
    // Out-of-range input is clamped, not refused: "150%" on Vowel gives 1.0.
    return std::clamp ((float) *plain, info.min, info.max);
}
} // namespace dolm
