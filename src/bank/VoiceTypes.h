#pragma once

#include <juce_core/juce_core.h>

namespace dolm
{
/** Which singer files make up the bank. The value is stored in the plug-in state and is the
    editor list's item index. */
enum class VoiceType
{
    mixed = 0,
    male = 1,
    female = 2
};

constexpr int numVoiceTypes = 3;

/** Any index outside 0..2 selects Mixed. */
constexpr VoiceType voiceTypeFromIndex (int index) noexcept
{
    return (index >= 0 && index < numVoiceTypes) ? (VoiceType) index : VoiceType::mixed;
}

/** "Mixed", "Male", "Female". */
const char* voiceTypeName (VoiceType type) noexcept;

/** The grid a voice type loads: file positions per layer (highest pitch first) and layers. */
struct VoiceTypeLayout
{
    int filesPerLayer = 0;
    int layerCount = 0;
};

VoiceTypeLayout voiceTypeLayout (VoiceType type) noexcept;

/** Level applied to every sample of a position's files at load time (same for all layers). */
float voiceTypeFileGain (VoiceType type, int position) noexcept;

/** The file name for layer 1..layerCount at position 0..filesPerLayer-1, for example
    "tovira_d1_12.wlt" (female singer, layer 1, pitch step 12) or "kad_d3_1.wlt". */
juce::String waveletFileName (VoiceType type, int layer, int position);
} // namespace dolm
