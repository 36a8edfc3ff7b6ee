/*
 * Turns a stored reverb preset, a run of little-endian 32-bit floats with one normalised value per
 * parameter row, into ReverbSettings. reverbParameterTable gives each row its names, unit, range
 * and option labels. decodeReverbPreset maps a value v in 0..1 to min + v * (max - min) using the
 * table row of the same index. Preset names and resource names share an index, and an out-of-range
 * index falls back to the first preset. applyReverbPreset looks up the resource, decodes it and
 * hands the settings to the reverb.
 */
#include "room/ReverbPresets.h"

#include "resources/Resources.h"
#include "reverb/QuadReverb.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dolm
{
namespace
{
    // Option lists are five entries long, with nullptr filling the slots a row does not use.
    constexpr std::array<const char*, 5> eqTypes { "HIGH_PASS", "LOW SHELF", "PEAK", "HIGH SHELF", "LOW PASS" };
    constexpr std::array<const char*, 5> enabledDisabled { "Enabled", "Disabled", nullptr, nullptr, nullptr };
    constexpr std::array<const char*, 5> noOptions {};

    // Each value is the index of its row in reverbParameterTable and of its word in a preset, so
    // this order must match the table.
    enum Row : int
    {
        preDelay = 0, preEqBypass, preEqType, preEqFreq, preEqQ, preEqGain,
        postEqBypass, postEqType, postEqFreq, postEqQ, postEqGain,
        decay, damping, diffusion, spread, modRate, modDepth, reverbType, erLateMix
    };

    constexpr std::array<const char*, numReverbPresets> presetNames { "Normal", "Dark", "Bright", "Cold", "Warm", "Boomy" };
    constexpr std::array<const char*, numReverbPresets> resourceNames { "normal_drp", "dark_drp", "bright_drp",
                                                                       "cold_drp", "warm_drp", "boomy_drp" };

    // Any index outside 0 .. numReverbPresets - 1, e.g. -1 or 6, is treated as 0, so "Normal" is
    // returned.
    int validIndex (int index) noexcept { return index >= 0 && index < numReverbPresets ? index : 0; }

    float readFloatLE (const unsigned char* p) noexcept
    {
        // The bytes are assembled little-endian whatever the host byte order is, and memcpy then
        // reinterprets the bits as a float.
        const uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
} // namespace

// Word i of a preset is read as row i, so inserting or reordering rows changes how every stored
// preset decodes.
const std::array<ReverbParameterInfo, numReverbParameters> reverbParameterTable { {
    { "Pre-Delay", "ms", "Pre-Delay time", 0, 0.0f, 300.0f, noOptions },
    { "Pre EQ Bypass On/Off", "", "Pre EQ Bypass", 2, 0.0f, 1.0f, enabledDisabled },
    { "Pre EQ Type", "", "", 1, 0.0f, 4.0f, eqTypes },
    { "Pre EQ Freq", "Hz", "", 0, 20.0f, 20000.0f, noOptions },
    { "Pre EQ Q Factor", "", "", 0, 0.1f, 5.0f, noOptions },
    { "Pre EQ Gain", "dB", "", 0, -16.0f, 16.0f, noOptions },
    { "Post EQ Bypass On/Off", "", "Post EQ Bypass", 2, 0.0f, 1.0f, enabledDisabled },
    { "Post EQ Type", "", "", 1, 0.0f, 4.0f, eqTypes },
    { "Post EQ Freq", "Hz", "", 0, 20.0f, 20000.0f, noOptions },
    { "Post EQ Q Factor", "", "", 0, 0.1f, 5.0f, noOptions },
    { "Post EQ Gain", "dB", "", 0, -16.0f, 16.0f, noOptions },
    { "Decay", "s", "Decay time", 0, 0.0f, 25.0f, noOptions },
    { "Damping", "Hz", "Damping", 0, 20.0f, 20000.0f, noOptions },
    { "Diffusion", "%", "Diffusion amount", 0, 0.0f, 100.0f, noOptions },
    { "Spread", "%", "Spread amount", 0, 0.0f, 100.0f, noOptions },
    { "Mod Rate", "Hz", "Modulation rate", 0, 0.05f, 1.0f, noOptions },
    { "Mod Depth", "%", "Modulation depth", 0, 0.0f, 100.0f, noOptions },
    { "Reverb Type", "", "", 1, 0.0f, 2.0f, { "Type One", "Type Two", "Type Three", nullptr, nullptr } },
    { "ER/LR Mix", "%", "Early/Late reflections mix", 0, 0.0f, 100.0f, noOptions },
    { "Dry", "%", "Dry mix", 0, 0.0f, 100.0f, noOptions },
    { "Wet", "%", "Wet mix", 0, 0.0f, 100.0f, noOptions },
    { "Ducker On/Off", "", "Ducker On/Off", 2, 0.0f, 1.0f, enabledDisabled },
    { "Ducker Threshold", "dB", "Ducker threshold", 0, -96.0f, 0.0f, noOptions },
    { "Ducker Attack", "ms", "Ducker attack", 0, 0.1f, 200.0f, noOptions },
    { "Ducker Release", "ms", "Ducker release", 0, 1.0f, 800.0f, noOptions },
    { "Bypass On/Off", "", "Bypass on/off", 2, 0.0f, 1.0f, { "Off", "On", nullptr, nullptr, nullptr } },
} };

const char* reverbPresetName (int index) noexcept { return presetNames[(size_t) validIndex (index)]; }
const char* reverbPresetResourceName (int index) noexcept { return resourceNames[(size_t) validIndex (index)]; }

ReverbSettings decodeReverbPreset (const void* data, std::size_t size) noexcept
{
    std::array<float, numReverbParameters> n {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Stops at the end of the data, e.g. 10 bytes gives only two whole words; rows with no word
    // keep 0 and so decode to their minimum.
    for (size_t i = 0; i < n.size() && bytes != nullptr && (i + 1) * 4 <= size; ++i)
    {
        // Values are clamped to 0..1, e.g. 1.5 becomes 1 and -0.2 becomes 0.
        const float v = readFloatLE (bytes + i * 4);
        // Normalised values; a damaged word reads like a missing one.
        n[i] = std::isfinite (v) ? std::fmin (std::fmax (v, 0.0f), 1.0f) : 0.0f;
    }

    // For example, Pre-Delay at 0.5 gives 0.5 * (300 - 0) + 0 = 150 ms.
    const auto plain = [&n] (int row)
    {
        const auto& info = reverbParameterTable[(size_t) row];
        return n[(size_t) row] * (info.max - info.min) + info.min;
    };

    ReverbSettings s;
    s.preEq.frequency = plain (preEqFreq);
    s.preEq.q = plain (preEqQ);
    s.preEq.gainDecibels = plain (preEqGain);
    // The EQ type is rounded to the nearest option, e.g. 0.6 gives 2.4, which rounds to 2
    // ("PEAK").
    s.preEq.type = (int32_t) std::lround (plain (preEqType));
    // Bypass reads the raw normalised word, so only a value above 0.5 sets it.
    s.preEq.bypass = n[preEqBypass] > 0.5f;
    s.preDelayMs = plain (preDelay);
    // Diffusion, spread and mod depth are kept as 0..1 fractions rather than converted to their
    // percent range.
    s.diffusion = n[diffusion];
    s.width = n[spread];
    s.dampingHz = plain (damping);
    s.modRateHz = plain (modRate);
    s.modDepth = n[modDepth];
    s.postEq.frequency = plain (postEqFreq);
    s.postEq.q = plain (postEqQ);
    s.postEq.gainDecibels = plain (postEqGain);
    s.postEq.type = (int32_t) std::lround (plain (postEqType));
    s.postEq.bypass = n[postEqBypass] > 0.5f;
    s.erLateMix = n[erLateMix];
    // For example, 0.99 gives 1.98, which truncates to 1; only a stored 1.0 selects configuration
    // 2.
    s.configuration = (int32_t) plain (reverbType); // truncated toward zero
    return s;
}

bool applyReverbPreset (QuadReverb& reverb, int index)
{
    // When the resource cannot be found, false is returned and the reverb's settings are left
    // untouched.
    const Resource resource = lookupResource (reverbPresetResourceName (index));
    if (! resource.isValid())
        return false;

    reverb.applySettings (decodeReverbPreset (resource.data, resource.size));
    return true;
}
} // namespace dolm
