/*
 * Builds biquad coefficients for the three fixed tone filters from control values and the working
 * rate, with all four lanes of each argument set alike.
 */
#include "dsp/ToneFilters.h"

#include "dsp/EqDesign.h"

#include <cmath>

namespace dolm
{
BiquadCoefficients4 airShelfCoefficients (float air, double workingRate) noexcept
{
    const float rate = (float) workingRate;
    // 35185.84 is 2π · 5600, so dividing by the rate gives the shelf corner in radians per sample.
    return eq::highShelf (Vec4 (35185.84f / rate), Vec4 (0.8f), Vec4 (0.1f + 0.9f * air));
}

BiquadCoefficients4 nosePeakCoefficients (float nose, double workingRate) noexcept
{
    const float rate = (float) workingRate;
    // Converts 12 * nose - 6 dB to linear gain: nose 0 gives about 0.5, nose 1 about 2.0.
    const float gain = std::pow (10.0f, (12.0f * nose - 6.0f) / 20.0f);
    return eq::peak (Vec4 (15707.964f / rate), Vec4 (1.0f), Vec4 (gain));
}

BiquadCoefficients4 outputLowPassCoefficients (double workingRate) noexcept
{
    const float rate = (float) workingRate;
    return eq::lowPass (Vec4 (37699.113f / rate), Vec4 (1.25f));
}
} // namespace dolm
