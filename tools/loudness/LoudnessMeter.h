#pragma once

// Programme loudness and true peak of a stereo signal, as EBU R128 measures them: integrated
// loudness with K-weighting and the two-stage gate of ITU-R BS.1770, true peak from a 4x
// oversampled signal. The measurement itself is libebur128's.

#include <cstddef>
#include <limits>

namespace dolm::loudness
{
struct Measurement
{
    double integratedLufs = -std::numeric_limits<double>::infinity(); // -inf when nothing passes the gate
    double truePeakDbtp = -std::numeric_limits<double>::infinity();   // over both channels
    double samplePeakDbfs = -std::numeric_limits<double>::infinity(); // over both channels
};

/** Measures a stereo signal given as two channels of numSamples samples each (any thread). */
Measurement measureStereo (const float* left, const float* right, size_t numSamples, double sampleRate);

/** Level in dB of a linear amplitude (-inf for 0). */
double decibels (double amplitude) noexcept;
} // namespace dolm::loudness
