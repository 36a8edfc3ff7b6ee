#pragma once

// Fixed designs of the three tone filters on the voice bus: the "Air" high shelf, the "Nose"
// peak and the 12 kHz output low-pass. They are designed for the working rate
// max(44100, host rate), so at lower host rates their corners scale with the host rate.

#include "dsp/Biquad4.h"

namespace dolm
{
/** The rate the tone filters, rooms and reverb run at for a host rate. */
inline double workingSampleRate (double hostRate) noexcept { return hostRate > 44100.0 ? hostRate : 44100.0; }

/** High shelf at 5600 Hz, Q 0.8, linear gain 0.1 + 0.9 * air (air 0..1). */
BiquadCoefficients4 airShelfCoefficients (float air, double workingRate) noexcept;

/** Peak at 2500 Hz, Q 1, gain 12 * nose - 6 dB (nose 0..1). */
BiquadCoefficients4 nosePeakCoefficients (float nose, double workingRate) noexcept;

/** 12 kHz low-pass with Q 0.8. */
BiquadCoefficients4 outputLowPassCoefficients (double workingRate) noexcept;
} // namespace dolm
