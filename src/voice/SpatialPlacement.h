#pragma once

// Stereo placement of a note's unison layers. Every layer gets a left and a right gain when the
// note starts, kept for the whole note (legato moves do not recompute them). The law attenuates
// at most one side, linearly, and leaves the other at unity.
//
// Threads: audio thread (note start). Pure apart from the voice's randomPanToggle.

#include <cmath>

namespace dolm
{
/** "Spatial Type" values. */
enum class SpatialType : int
{
    randomPan = 0,  // "Random pan"
    panorama = 1,   // "Panorama"
    dubbingPan = 2  // "Dubbing pan"
};

/** The "Spatial Type" plain value rounded to the nearest whole number. */
inline int spatialTypeFromPlainValue (float value) noexcept
{
    return std::isfinite (value) ? (int) std::lround (value) : -1;
}

struct PanGains
{
    float left = 1.0f;  // panGainL
    float right = 1.0f; // panGainR
};

/** What the placement of one layer depends on. */
struct LayerPlacement
{
    int spatialType = 0;       // rounded "Spatial Type"; other values leave the layer centred
    float width = 0.0f;        // "Spatial Width", 0..1
    int layerCount = 1;        // rounded "Num Voices"
    int layer = 0;             // 0-based layer index
    double frequencyHz = 0.0;  // the layer's target pitch at note start ("Panorama")
    float draw0 = 0.0f;        // the layer's first LFO start-phase draw ("Random pan", left side)
    float draw1 = 0.0f;        // the layer's second LFO start-phase draw ("Random pan", right side)
};

/** The pan gains of one layer. "Random pan" reads and inverts the voice's randomPanToggle
    (false: attenuate the right side next), so successive layers and notes alternate sides. */
inline PanGains placeLayer (const LayerPlacement& p, bool& randomPanToggle) noexcept
{
    PanGains g;
    const float w = p.width > 0.0f ? (p.width < 1.0f ? p.width : 1.0f) : 0.0f;

    switch ((SpatialType) p.spatialType)
    {
        case SpatialType::randomPan:
            if (! randomPanToggle)
                g.right = 1.0f - std::abs (p.draw1) * w;
            else
                g.left = 1.0f - std::abs (p.draw0) * w;
            randomPanToggle = ! randomPanToggle;
            break;

        case SpatialType::panorama:
        {
            // 20 Hz and below lean fully left, 420 Hz and above fully right, 220 Hz is centred.
            double y = (p.frequencyHz - 20.0) / 400.0;
            y = y > 0.0 ? (y < 1.0 ? y : 1.0) : 0.0; // NaN counts as low
            g.left = (float) (1.0 - y * w);
            g.right = (float) (1.0 - (1.0 - y) * w);
            break;
        }

        case SpatialType::dubbingPan:
        {
            // Two layers: the first leans left, the second right. One layer stays centred.
            const float offset = p.layerCount == 2 ? (p.layer == 0 ? -1.0f : (p.layer == 1 ? 1.0f : 0.0f)) : 0.0f;
            const float y = offset * w;
            if (y < 0.0f)
                g.right = 1.0f - std::abs (y);
            else
                g.left = 1.0f - y;
            break;
        }

        default:
            break;
    }

    // Limit to 0..1 so that stray draws cannot invert a channel.
    g.left = g.left > 0.0f ? (g.left < 1.0f ? g.left : 1.0f) : 0.0f;
    g.right = g.right > 0.0f ? (g.right < 1.0f ? g.right : 1.0f) : 0.0f;
    return g;
}
} // namespace dolm
