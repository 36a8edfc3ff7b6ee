#pragma once

// The six built-in reverb presets: compiled-in resources of 26 normalised reverb settings
// (27 little-endian float32 words, the last unused), decoded with the reverb's parameter table.
//
// Threads: message thread (decoding allocates nothing, but applying publishes to the reverb).

#include "reverb/ReverbSettings.h"

#include <array>
#include <cstddef>

namespace dolm
{
class QuadReverb;

/** One row of the reverb's parameter table. Only the bounds take part in decoding. */
struct ReverbParameterInfo
{
    enum Kind : int { continuous = 0, choice = 1, toggle = 2 };

    const char* name;
    const char* unit;
    const char* label;
    int kind;
    float min, max;
    std::array<const char*, 5> options;
};

inline constexpr int numReverbParameters = 26;
extern const std::array<ReverbParameterInfo, numReverbParameters> reverbParameterTable;

inline constexpr int numReverbPresets = 6;

/** "Normal", "Dark", "Bright", "Cold", "Warm", "Boomy"; index out of range gives "Normal". */
const char* reverbPresetName (int index) noexcept;

/** The resource holding a preset: "normal_drp", ... */
const char* reverbPresetResourceName (int index) noexcept;

/** Decodes a preset resource. Values beyond the end of the data read as 0. */
ReverbSettings decodeReverbPreset (const void* data, std::size_t size) noexcept;

/** Looks up the preset's resource and publishes its settings to the reverb. Returns false (and
    changes nothing) when the resource is missing. */
bool applyReverbPreset (QuadReverb& reverb, int index);
} // namespace dolm
