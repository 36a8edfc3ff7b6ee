#include "editor/ValueDisplay.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace dolm
{
namespace
{
juce::String fixed (double x, int decimals)
{
    std::ostringstream stream;
    stream << std::fixed << std::setprecision (decimals) << x;
    return stream.str();
}

juce::String decibels (float x, bool magnitude)
{
    float level = x > 0.00001f ? 20.0f * std::log10 (x) : -100.0f;
    level = std::min (level, 6.0f);
    const int decimals = level > -10.0f ? 2 : 1;
    if (magnitude)
        level = std::min (std::abs (level), 6.0f);
    else if (level < -99.99f)
        return "-inf dB";
    return fixed (level, decimals) + " dB";
}

juce::String envelopeSegment (const char* label, float time, float curve)
{
    return juce::String (label) + fixed (time * time * 5.0f, 2) + "s, Curve: "
         + fixed ((curve * 2.0f - 1.0f) * 100.0f, 1) + "%";
}

int releaseCurveOfTab (int tab) noexcept
{
    switch (tab)
    {
        case 1: return Param::pitchReleaseCurve;
        case 2: return Param::dynamicsReleaseCurve;
        case 3: return Param::vowelReleaseCurve;
        default: return Param::gainReleaseCurve;
    }
}

juce::String percent (float x) { return fixed (x * 100.0f, 1) + "%"; }
} // namespace

juce::String formatParameterValue (int index, float p, const NormalisedValues& n, int selectedTab)
{
    const auto at = [&n] (int k) { return n[(size_t) k]; };

    switch (index)
    {
        case Param::pitchLfoRange:       return fixed (at (3) * 160.0f, 1) + " c";
        case Param::pitchLfoRate:
        case Param::vowelLfoRate:
        case Param::dynamicsLfoRate:
        case Param::gainLfoRate:         return fixed (p, 3) + " Hz";
        case Param::gainLfoRange:        return decibels ((1.0f - at (9)) * 0.5f + 0.5f, true);

        case Param::gainAttackCurve:
        case Param::gainAttack:          return envelopeSegment ("Attack: ", at (13), at (11));
        case Param::pitchAttackCurve:
        case Param::pitchAttack:         return envelopeSegment ("Attack: ", at (19), at (17));
        case Param::vowelAttackCurve:
        case Param::vowelAttack:         return envelopeSegment ("Attack: ", at (23), at (21));
        case Param::dynamicsAttackCurve:
        case Param::dynamicsAttack:      return envelopeSegment ("Attack: ", at (27), at (25));

        case Param::gainReleaseCurve:
        case Param::envelopeRelease:
        case Param::pitchReleaseCurve:
        case Param::vowelReleaseCurve:
        case Param::dynamicsReleaseCurve:
            return envelopeSegment ("Release: ", at (16), at (releaseCurveOfTab (selectedTab)));

        case Param::gainDecay:           return fixed (p * p * 5.0f, 2) + " s";
        case Param::gainSustain:         return decibels (p, false);
        case Param::pitchBendRange:      return juce::String ((int) std::lround (at (30) * 24.0f));
        case Param::ctrl2Attack:
        case Param::ctrl1Attack:         return fixed (p, 2) + " s";
        case Param::body:
        case Param::nose:                return fixed ((2.0f * p - 1.0f) * 100.0f, 1) + "%";
        case Param::reverbSize:          return fixed (p * 0.5f * 100.0f, 1) + "%";
        case Param::reverbLevel:
        case Param::outputGain:          return decibels (p, false);
        case Param::roomLevel:           return decibels (p / 3.0f, false);
        case Param::legatoPitchGlideTime:
        case Param::legatoVelocityTweenTime:
            return juce::String ((int) (p * p * 1000.0f)) + " ms";
        default:                         return percent (p);
    }
}

bool hasWideReadout (int index) noexcept
{
    return index >= 11 && index <= 27 && index != 14 && index != 15 && index != 20 && index != 24;
}
} // namespace dolm
