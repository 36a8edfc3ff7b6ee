/*
 * Builds the read-out text for a parameter. An envelope time and its curve are shown together as
 * one text, and both values are rebuilt from the normalised array. The release cases pair the
 * shared release time with the release curve of the selected tab. Every other parameter is
 * formatted from the plain value passed in.
 */
#include "editor/ValueDisplay.h"

#include "params/ParameterText.h"

namespace dolm
{
namespace
{
// Maps tab 1 to pitch, 2 to dynamics and 3 to vowel; tab 0 and any other number map to gain.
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
} // namespace

juce::String formatParameterValue (int index, float p, const NormalisedValues& n, int selectedTab)
{
    // Another parameter's text, at its plain value as the host parameter holds it.
    const auto textOf = [&n] (int k) {
        const auto& info = parameterTable[(size_t) k];
        // Turns a normalised value back into its plain value, e.g. min 0, max 10, n 0.25 gives
        // 2.5. For these cases `p` is not used, not even for `index` itself.
        return valueToText (k, info.min + n[(size_t) k] * (info.max - info.min));
    };
    const auto segment = [&] (const char* label, int time, int curve) {
        return juce::String (label) + textOf (time) + ", Curve: " + textOf (curve);
    };

    switch (index)
    {
        // Each time and its curve share one case, so both controls show the same "Attack: …,
        // Curve: …" text.
        case Param::gainAttackCurve:
        case Param::gainAttack:          return segment ("Attack: ", Param::gainAttack, Param::gainAttackCurve);
        case Param::pitchAttackCurve:
        case Param::pitchAttack:         return segment ("Attack: ", Param::pitchAttack, Param::pitchAttackCurve);
        case Param::vowelAttackCurve:
        case Param::vowelAttack:         return segment ("Attack: ", Param::vowelAttack, Param::vowelAttackCurve);
        case Param::dynamicsAttackCurve:
        case Param::dynamicsAttack:      return segment ("Attack: ", Param::dynamicsAttack, Param::dynamicsAttackCurve);

        // Any release curve shows with the selected tab's curve, which need not be its own.
        case Param::gainReleaseCurve:
        case Param::envelopeRelease:
        case Param::pitchReleaseCurve:
        case Param::vowelReleaseCurve:
        case Param::dynamicsReleaseCurve:
            return segment ("Release: ", Param::envelopeRelease, releaseCurveOfTab (selectedTab));

        default:                         return valueToText (index, p);
    }
}

bool hasWideReadout (int index) noexcept
{
    // Depends on the parameter order: every index from gainAttackCurve through dynamicsAttack
    // counts, except the four named here.
    return index >= Param::gainAttackCurve && index <= Param::dynamicsAttack && index != Param::gainDecay
        && index != Param::gainSustain && index != Param::pitchAdsrWeight && index != Param::vowelAdsrWeight;
}
} // namespace dolm
