#pragma once

// "Voice Fluctuation" (F, 0..1): how often the wavelet oscillator moves between neighbouring
// wavelets and how much of the singer's own pitch wobble is let through. Evaluated once per block.

#include <algorithm>
#include <cmath>

namespace dolm
{
/** How many recorded periods' worth of time a pair of neighbouring wavelets is held while
    crossfading: 1 / max(0.01, 0.1 F + 0.005). 100 up to F = 0.05, about 9.52 at F = 1. */
inline double dwellFactor (double fluctuation) noexcept
{
    const double f = std::clamp (std::isfinite (fluctuation) ? fluctuation : 0.0, 0.0, 1.0);
    return 1.0 / std::max (0.01, 0.1 * f + 0.005);
}

/** How far each wavelet's own frequency is pulled to its file's frequency: (1 - 0.5 F)^0.3.
    1 (fully) at F = 0, about 0.81 at F = 1. */
inline double fluctuationBlend (double fluctuation) noexcept
{
    const double f = std::clamp (std::isfinite (fluctuation) ? fluctuation : 0.0, 0.0, 1.0);
    return std::pow (1.0 - 0.5 * f, 0.3);
}
} // namespace dolm
