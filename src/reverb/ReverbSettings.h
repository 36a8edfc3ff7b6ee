#pragma once

// The user-facing settings of the reverb, as a reverb preset sets them. Decay time and width
// are not here: the processor drives them every block ("Reverb Size", "Reverb Width"), although a
// preset's width is taken up for the block that receives it.

#include <cstdint>

namespace dolm
{
/** One EQ band. The defaults describe a fresh EqBand4 (a flat peak), so that whatever a preset
    asks for differs from them and reaches the band. */
struct ReverbEqSettings
{
    float frequency = 1000.0f; // Hz
    float q = 0.1f;
    float gainDecibels = 0.0f;
    int32_t type = 2;          // EqType
    bool bypass = false;

    bool operator== (const ReverbEqSettings& o) const noexcept
    {
        return frequency == o.frequency && q == o.q && gainDecibels == o.gainDecibels && type == o.type && bypass == o.bypass;
    }
};

struct ReverbSettings
{
    float preDelayMs = 0.01f;
    float dampingHz = 0.8f;
    float diffusion = 1.0f;   // 0..1
    float width = 0.7f;       // 0..1
    float modRateHz = 0.2f;
    float modDepth = 0.25f;   // 0..1
    float erLateMix = 0.5f;   // 0 = early reflections only, 1 = late field only
    ReverbEqSettings preEq, postEq;
    int32_t configuration = 0; // "Type One", "Type Two", "Type Three"

    bool operator== (const ReverbSettings& o) const noexcept
    {
        return preDelayMs == o.preDelayMs && dampingHz == o.dampingHz && diffusion == o.diffusion && width == o.width
            && modRateHz == o.modRateHz && modDepth == o.modDepth && erLateMix == o.erLateMix && preEq == o.preEq
            && postEq == o.postEq && configuration == o.configuration;
    }
};
} // namespace dolm
