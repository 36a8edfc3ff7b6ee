#pragma once

#include <array>
#include <string>

namespace dolm
{
/** One row of the parameter table. Values are in plain units. */
struct ParameterInfo
{
    int index;
    int integerValued; // 1 for "Pitch Bend Range" and "Spatial Type" (registered continuous all the same)
    float min;
    float max;
    float defaultValue;
    const char* name;
};

inline constexpr int numParameters = 65;

/** Positions of the parameters that the engine reads by name. */
namespace Param
{
    enum Index : int
    {
        vowel = 0, dynamics, voiceFluctuation,
        pitchLfoRange, pitchLfoRate, vowelLfoRange, vowelLfoRate,
        dynamicsLfoRange, dynamicsLfoRate, gainLfoRange, gainLfoRate,
        gainAttackCurve, gainReleaseCurve, gainAttack, gainDecay, gainSustain, envelopeRelease,
        pitchAttackCurve, pitchReleaseCurve, pitchAttack, pitchAdsrWeight,
        vowelAttackCurve, vowelReleaseCurve, vowelAttack, vowelAdsrWeight,
        dynamicsAttackCurve, dynamicsReleaseCurve, dynamicsAttack, dynamicsAdsrWeight,
        pitchBendAttack, pitchBendRange,
        velocityVowelMod, velocityDynamicsMod, velocityGainMod,
        ctrl2VowelMod, ctrl2DynamicsMod, ctrl2GainMod, ctrl2Attack,
        ctrl1VowelMod, ctrl1DynamicsMod, ctrl1GainMod, ctrl1Attack,
        voiceRandomness, numVoices, spatialWidth, spatialType,
        body, nose, air,
        reverbSize, reverbWidth, reverbLevel, roomLevel, outputGain,
        velocityModGainAttack, velocityModGainRelease, velocityModPitchAttack,
        velocityModVowelAttack, velocityModDynamicsAttack,
        legatoPitchGlideTime, legatoVelocityTweenTime,
        ctrl1ToPitchLfoRange, ctrl1ToVowelLfoRange, ctrl1ToDynamicsLfoRange, ctrl1ToGainLfoRange
    };
} // namespace Param

inline constexpr std::array<ParameterInfo, numParameters> parameterTable { {
    {  0, 0,    0.0f,    1.0f,    0.1f, "Vowel" },
    {  1, 0,    0.0f,  0.999f,    0.1f, "Dynamics" },
    {  2, 0,    0.0f,    1.0f,    0.5f, "Voice Fluctuation" },
    {  3, 0,    0.0f,   0.05f,  0.001f, "Pitch LFO Range" },
    {  4, 0,    0.1f,   10.0f,    1.0f, "Pitch LFO Rate" },
    {  5, 0,    0.0f,    0.1f,    0.0f, "Vowel LFO Range" },
    {  6, 0,    0.1f,   10.0f,    1.0f, "Vowel LFO Rate" },
    {  7, 0,    0.0f,    0.5f,    0.0f, "Dynamics LFO Range" },
    {  8, 0,    0.1f,   10.0f,    1.0f, "Dynamics LFO Rate" },
    {  9, 0,    0.0f,    0.5f,    0.0f, "Gain LFO Range" },
    { 10, 0,    0.1f,   10.0f,    1.0f, "Gain LFO Rate" },
    { 11, 0,    0.5f,    2.0f,    1.0f, "Gain Attack Curve" },
    { 12, 0,    0.5f,    2.0f,    1.0f, "Gain Release Curve" },
    { 13, 0,   0.01f,    1.0f,    0.2f, "Gain Attack" },
    { 14, 0,   0.01f,    1.0f,    0.3f, "Gain Decay" },
    { 15, 0,    0.0f,    1.0f,   0.75f, "Gain Sustain" },
    { 16, 0,   0.01f,    1.0f,    0.2f, "Envelope Release" },
    { 17, 0,    0.5f,    2.0f,    1.0f, "Pitch Attack Curve" },
    { 18, 0,    0.5f,    2.0f,    1.0f, "Pitch Release Curve" },
    { 19, 0,   0.01f,    1.0f,    0.2f, "Pitch Attack" },
    { 20, 0,   -1.0f,    1.0f,    0.0f, "Pitch ADSR Weight" },
    { 21, 0,    0.5f,    2.0f,    1.0f, "Vowel Attack Curve" },
    { 22, 0,    0.5f,    2.0f,    1.0f, "Vowel Release Curve" },
    { 23, 0,   0.01f,    1.0f,    0.2f, "Vowel Attack" },
    { 24, 0,   -1.0f,    1.0f,    0.0f, "Vowel ADSR Weight" },
    { 25, 0,    0.5f,    2.0f,    1.0f, "Dynamics Attack Curve" },
    { 26, 0,    0.5f,    2.0f,    1.0f, "Dynamics Release Curve" },
    { 27, 0,   0.01f,    1.0f,    0.2f, "Dynamics Attack" },
    { 28, 0,   -1.0f,    1.0f,    0.0f, "Dynamics ADSR Weight" },
    { 29, 0,    0.0f,    1.0f,    0.1f, "Pitch Bend Attack" },
    { 30, 1,    0.0f,   24.0f,    2.0f, "Pitch Bend Range" },
    { 31, 0,   -1.0f,    1.0f,    0.0f, "Velocity Vowel mod" },
    { 32, 0,   -1.0f,    1.0f,    0.0f, "Velocity Dynamics mod" },
    { 33, 0,   -1.0f,    1.0f,    0.0f, "Velocity Gain mod" },
    { 34, 0,   -1.0f,    1.0f,    0.0f, "Ctrl2 Vowel mod" },
    { 35, 0,   -1.0f,    1.0f,    0.0f, "Ctrl2 Dynamics mod" },
    { 36, 0,   -1.0f,    1.0f,    0.0f, "Ctrl2 Gain mod" },
    { 37, 0,    0.0f,    1.0f,    0.1f, "Ctrl2 Attack" },
    { 38, 0,   -1.0f,    1.0f,    0.0f, "Ctrl1 Vowel mod" },
    { 39, 0,   -1.0f,    1.0f,    0.0f, "Ctrl1 Dynamics mod" },
    { 40, 0,   -1.0f,    1.0f,    0.0f, "Ctrl1 Gain mod" },
    { 41, 0,    0.0f,    1.0f,    0.1f, "Ctrl1 Attack" },
    { 42, 0,    0.0f,    1.0f,    0.5f, "Voice Randomness" },
    { 43, 0,    1.0f,    2.0f,    1.0f, "Num Voices" },
    { 44, 0,    0.0f,    1.0f,    0.5f, "Spatial Width" },
    { 45, 1,    0.0f,    2.0f,    0.0f, "Spatial Type" },
    { 46, 0,    0.0f,    1.0f,    0.5f, "Body" },
    { 47, 0,    0.0f,    1.0f,    0.5f, "Nose" },
    { 48, 0,    0.0f,    1.0f,    0.5f, "Air" },
    { 49, 0,    0.0f,    2.0f,    1.0f, "Reverb Size" },
    { 50, 0,    0.0f,    1.0f,    0.7f, "Reverb Width" },
    { 51, 0,    0.0f,    1.0f,    0.5f, "Reverb Level" },
    { 52, 0,    0.0f,    3.0f,    1.0f, "Room Level" },
    { 53, 0,    0.0f,    1.0f,    0.8f, "Output Gain" },
    { 54, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Gain Attack" },
    { 55, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Gain Release" },
    { 56, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Pitch Attack" },
    { 57, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Vowel Attack" },
    { 58, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Dynamics Attack" },
    { 59, 0,    0.0f,    1.0f,    0.1f, "Legato Pitch Glide Time" },
    { 60, 0,    0.0f,    1.0f,    0.1f, "Legato Velocity Tween Time" },
    { 61, 0,    0.0f,   0.05f,    0.0f, "Ctrl1 to pitch LFO range" },
    { 62, 0,    0.0f,    0.1f,    0.0f, "Ctrl1 to vowel LFO range" },
    { 63, 0,    0.0f,    0.5f,    0.0f, "Ctrl1 to dynamics LFO range" },
    { 64, 0,    0.0f,    0.5f,    0.0f, "Ctrl1 to gain LFO range" },
} };

/** Normalised host value (0..1) to the plain value the audio code uses. "Pitch ADSR Weight" is
    asymmetric: -0.875 at 0, 0 at 0.5, +3 at 1. */
inline float toPlainValue (int index, float normalised) noexcept
{
    if (index == Param::pitchAdsrWeight)
    {
        const float w = 2.0f * normalised - 1.0f;
        return w > 0.0f ? w * 3.0f : w * 0.875f;
    }
    const auto& p = parameterTable[(size_t) index];
    return p.min + normalised * (p.max - p.min);
}

/** The host parameter ID: the decimal index followed by the name ("0Vowel"). */
inline std::string parameterId (int index)
{
    return std::to_string (index) + parameterTable[(size_t) index].name;
}

/** Plain values of all parameters, refreshed at the top of every block; the audio code's only
    view of the parameters. */
using PlainValues = std::array<float, numParameters>;
} // namespace dolm

static_assert (dolm::Param::pitchAdsrWeight == 20 && dolm::Param::pitchBendRange == 30
               && dolm::Param::voiceRandomness == 42 && dolm::Param::spatialType == 45
               && dolm::Param::outputGain == 53 && dolm::Param::ctrl1ToGainLfoRange == 64,
               "Param indices must follow the table");
