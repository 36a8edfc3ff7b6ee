/*
 * Answers, for each voice type, its display name, its grid of file positions by layers, the
 * load-time gain of each position and the file name of each layer and position. The gain arrays
 * drive everything: their lengths set filesPerLayer (20, 13 and 12), and positions count in the
 * same order as the pitch steps in the file names.
 */
#include "bank/VoiceTypes.h"

#include <array>

namespace dolm
{
namespace
{
// Gains per file position (highest pitch first), the same for every dynamics layer: the singers'
// lowest notes are recorded quieter than their highest and are lifted to an even level.
constexpr std::array<float, 20> mixedGains { 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                             1.0f, 1.0f, 1.0f, 1.0f, 1.2f, 1.5f, 2.0f, 2.2f, 2.5f, 2.7f };
constexpr std::array<float, 13> maleGains { 0.6f, 0.7f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.2f, 1.5f, 2.0f, 2.2f, 2.5f, 2.7f };
constexpr std::array<float, 12> femaleGains { 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.3f, 1.6f, 1.9f, 2.2f, 2.5f };

constexpr const char* femaleSet = "tovira";
constexpr const char* maleSet = "kad";

// Mixed: the female steps 12..4 (9 files), then the male steps 11..1.
constexpr int mixedFemaleFiles = 9;
} // namespace

const char* voiceTypeName (VoiceType type) noexcept
{
    switch (type)
    {
        case VoiceType::male:   return "Male";
        case VoiceType::female: return "Female";
        case VoiceType::mixed:  break;
    }
    // Mixed, and any value outside the enum, falls through to here.
    return "Mixed";
}

VoiceTypeLayout voiceTypeLayout (VoiceType type) noexcept
{
    switch (type)
    {
        // Three layers for every type; taking filesPerLayer from the gain array's size keeps the
        // layout and the gains the same length.
        case VoiceType::male:   return { (int) maleGains.size(), 3 };
        case VoiceType::female: return { (int) femaleGains.size(), 3 };
        case VoiceType::mixed:  break;
    }
    return { (int) mixedGains.size(), 3 };
}

float voiceTypeFileGain (VoiceType type, int position) noexcept
{
    // A position outside the array, negative included, gets the neutral gain 1.0.
    auto pick = [position] (const auto& gains) { return juce::isPositiveAndBelow (position, (int) gains.size()) ? gains[(size_t) position] : 1.0f; };
    switch (type)
    {
        case VoiceType::male:   return pick (maleGains);
        case VoiceType::female: return pick (femaleGains);
        case VoiceType::mixed:  break;
    }
    return pick (mixedGains);
}

juce::String waveletFileName (VoiceType type, int layer, int position)
{
    const char* set = femaleSet;
    int step = 0;
    switch (type)
    {
        // Male position 0 is step 13 and position 12 is step 1.
        case VoiceType::male:   set = maleSet;   step = 13 - position; break;
        case VoiceType::female: set = femaleSet; step = 12 - position; break;
        case VoiceType::mixed:
            // Mixed position 8 is female step 4, position 9 is male step 11 and position 19 is
            // male step 1.
            if (position < mixedFemaleFiles) { set = femaleSet; step = 12 - position; }
            else                             { set = maleSet;   step = 11 - (position - mixedFemaleFiles); }
            break;
    }
    // Female, layer 2, position 0 gives "tovira_d2_12.wlt".
    return juce::String (set) + "_d" + juce::String (layer) + "_" + juce::String (step) + ".wlt";
}
} // namespace dolm
