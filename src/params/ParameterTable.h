#pragma once

#include <array>
#include <string>

namespace dolm
{
/** How a parameter's plain value reads as text (ParameterText.h has the formats and their
    inverses). */
enum class ValueText
{
    percent,           // the plain value in percent: "25.0%"
    normalisedPercent, // the position within the range in percent: "50.0%"
    bipolarPercent,    // the position within the range, -100 % at the bottom, +100 % at the top
    envelopeTime,      // seconds by the envelope time law: "0.20 s"
    seconds,           // the plain value in seconds: "0.10 s"
    milliseconds,      // glide times, the plain value squared in milliseconds: "10 ms"
    hertz,             // "1.000 Hz"
    cents,             // pitch LFO depth: "3.2 c"
    decibels,          // the position within the range as a gain: "-1.94 dB", "-inf dB"
    lfoDepthDecibels,  // gain LFO depth, the dip it makes: "6.00 dB"
    semitones,         // whole semitones: "2"
    voices,            // unison layers: "1", "2"
    spatialType        // "Random pan", "Panorama", "Dubbing pan"
};

/** One row of the parameter table. Values are in plain units. */
struct ParameterInfo
{
    int index;
    int integerValued; // 1 for "Pitch Bend Range" and "Spatial Type": the host sees whole steps
    float min;
    float max;
    float defaultValue;
    const char* name;
    ValueText text;

    /** Steps a host offers: every whole value of an integer-valued parameter; 0 (continuous)
        for the others. */
    constexpr int steps() const noexcept { return integerValued != 0 ? (int) (max - min) + 1 : 0; }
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
    {  0, 0,    0.0f,    1.0f,    0.1f, "Vowel",                         ValueText::percent },
    {  1, 0,    0.0f,  0.999f,    0.1f, "Dynamics",                      ValueText::percent },
    {  2, 0,    0.0f,    1.0f,    0.5f, "Voice Fluctuation",             ValueText::percent },
    {  3, 0,    0.0f,   0.05f,  0.001f, "Pitch LFO Range",               ValueText::cents },
    {  4, 0,    0.1f,   10.0f,    1.0f, "Pitch LFO Rate",                ValueText::hertz },
    {  5, 0,    0.0f,    0.1f,    0.0f, "Vowel LFO Range",               ValueText::percent },
    {  6, 0,    0.1f,   10.0f,    1.0f, "Vowel LFO Rate",                ValueText::hertz },
    {  7, 0,    0.0f,    0.5f,    0.0f, "Dynamics LFO Range",            ValueText::percent },
    {  8, 0,    0.1f,   10.0f,    1.0f, "Dynamics LFO Rate",             ValueText::hertz },
    {  9, 0,    0.0f,    0.5f,    0.0f, "Gain LFO Range",                ValueText::lfoDepthDecibels },
    { 10, 0,    0.1f,   10.0f,    1.0f, "Gain LFO Rate",                 ValueText::hertz },
    { 11, 0,    0.5f,    2.0f,    1.0f, "Gain Attack Curve",             ValueText::bipolarPercent },
    { 12, 0,    0.5f,    2.0f,    1.0f, "Gain Release Curve",            ValueText::bipolarPercent },
    { 13, 0,   0.01f,    1.0f,    0.2f, "Gain Attack",                   ValueText::envelopeTime },
    { 14, 0,   0.01f,    1.0f,    0.3f, "Gain Decay",                    ValueText::envelopeTime },
    { 15, 0,    0.0f,    1.0f,   0.75f, "Gain Sustain",                  ValueText::decibels },
    { 16, 0,   0.01f,    1.0f,    0.2f, "Envelope Release",              ValueText::envelopeTime },
    { 17, 0,    0.5f,    2.0f,    1.0f, "Pitch Attack Curve",            ValueText::bipolarPercent },
    { 18, 0,    0.5f,    2.0f,    1.0f, "Pitch Release Curve",           ValueText::bipolarPercent },
    { 19, 0,   0.01f,    1.0f,    0.2f, "Pitch Attack",                  ValueText::envelopeTime },
    { 20, 0,   -1.0f,    1.0f,    0.0f, "Pitch ADSR Weight",             ValueText::percent },
    { 21, 0,    0.5f,    2.0f,    1.0f, "Vowel Attack Curve",            ValueText::bipolarPercent },
    { 22, 0,    0.5f,    2.0f,    1.0f, "Vowel Release Curve",           ValueText::bipolarPercent },
    { 23, 0,   0.01f,    1.0f,    0.2f, "Vowel Attack",                  ValueText::envelopeTime },
    { 24, 0,   -1.0f,    1.0f,    0.0f, "Vowel ADSR Weight",             ValueText::percent },
    { 25, 0,    0.5f,    2.0f,    1.0f, "Dynamics Attack Curve",         ValueText::bipolarPercent },
    { 26, 0,    0.5f,    2.0f,    1.0f, "Dynamics Release Curve",        ValueText::bipolarPercent },
    { 27, 0,   0.01f,    1.0f,    0.2f, "Dynamics Attack",               ValueText::envelopeTime },
    { 28, 0,   -1.0f,    1.0f,    0.0f, "Dynamics ADSR Weight",          ValueText::percent },
    { 29, 0,    0.0f,    1.0f,    0.1f, "Pitch Bend Attack",             ValueText::percent },
    { 30, 1,    0.0f,   24.0f,    2.0f, "Pitch Bend Range",              ValueText::semitones },
    { 31, 0,   -1.0f,    1.0f,    0.0f, "Velocity Vowel mod",            ValueText::percent },
    { 32, 0,   -1.0f,    1.0f,    0.0f, "Velocity Dynamics mod",         ValueText::percent },
    { 33, 0,   -1.0f,    1.0f,    0.0f, "Velocity Gain mod",             ValueText::percent },
    { 34, 0,   -1.0f,    1.0f,    0.0f, "Ctrl2 Vowel mod",               ValueText::percent },
    { 35, 0,   -1.0f,    1.0f,    0.0f, "Ctrl2 Dynamics mod",            ValueText::percent },
    { 36, 0,   -1.0f,    1.0f,    0.0f, "Ctrl2 Gain mod",                ValueText::percent },
    { 37, 0,    0.0f,    1.0f,    0.1f, "Ctrl2 Attack",                  ValueText::seconds },
    { 38, 0,   -1.0f,    1.0f,    0.0f, "Ctrl1 Vowel mod",               ValueText::percent },
    { 39, 0,   -1.0f,    1.0f,    0.0f, "Ctrl1 Dynamics mod",            ValueText::percent },
    { 40, 0,   -1.0f,    1.0f,    0.0f, "Ctrl1 Gain mod",                ValueText::percent },
    { 41, 0,    0.0f,    1.0f,    0.1f, "Ctrl1 Attack",                  ValueText::seconds },
    { 42, 0,    0.0f,    1.0f,    0.5f, "Voice Randomness",              ValueText::percent },
    { 43, 0,    1.0f,    2.0f,    1.0f, "Num Voices",                    ValueText::voices },
    { 44, 0,    0.0f,    1.0f,    0.5f, "Spatial Width",                 ValueText::percent },
    { 45, 1,    0.0f,    2.0f,    0.0f, "Spatial Type",                  ValueText::spatialType },
    { 46, 0,    0.0f,    1.0f,    0.5f, "Body",                          ValueText::bipolarPercent },
    { 47, 0,    0.0f,    1.0f,    0.5f, "Nose",                          ValueText::bipolarPercent },
    { 48, 0,    0.0f,    1.0f,    0.5f, "Air",                           ValueText::percent },
    { 49, 0,    0.0f,    2.0f,    1.0f, "Reverb Size",                   ValueText::normalisedPercent },
    { 50, 0,    0.0f,    1.0f,    0.7f, "Reverb Width",                  ValueText::percent },
    { 51, 0,    0.0f,    1.0f,    0.5f, "Reverb Level",                  ValueText::decibels },
    { 52, 0,    0.0f,    3.0f,    1.0f, "Room Level",                    ValueText::decibels },
    { 53, 0,    0.0f,    1.0f,    0.8f, "Output Gain",                   ValueText::decibels },
    { 54, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Gain Attack",      ValueText::percent },
    { 55, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Gain Release",     ValueText::percent },
    { 56, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Pitch Attack",     ValueText::percent },
    { 57, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Vowel Attack",     ValueText::percent },
    { 58, 0,   -1.0f,    1.0f,    0.0f, "Velocity Mod Dynamics Attack",  ValueText::percent },
    { 59, 0,    0.0f,    1.0f,    0.1f, "Legato Pitch Glide Time",       ValueText::milliseconds },
    { 60, 0,    0.0f,    1.0f,    0.1f, "Legato Velocity Tween Time",    ValueText::milliseconds },
    { 61, 0,    0.0f,   0.05f,    0.0f, "Ctrl1 to pitch LFO range",      ValueText::percent },
    { 62, 0,    0.0f,    0.1f,    0.0f, "Ctrl1 to vowel LFO range",      ValueText::percent },
    { 63, 0,    0.0f,    0.5f,    0.0f, "Ctrl1 to dynamics LFO range",   ValueText::percent },
    { 64, 0,    0.0f,    0.5f,    0.0f, "Ctrl1 to gain LFO range",       ValueText::percent },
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
