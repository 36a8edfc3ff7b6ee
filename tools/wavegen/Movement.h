#pragma once

#include "Random.h"
#include "SingerModel.h"

#include <array>
#include <vector>

namespace dolm::wavegen
{
/** How one wavelet departs from the file's nominal pitch, level, breath and formants: what a
    recording of a sustained sung glide, cut into single periods, carries from cycle to cycle. */
struct WaveletMovement
{
    double cents = 0.0;   // pitch against the step's frequency
    double levelDb = 0.0; // shimmer
    double breathDb = 0.0;
    std::array<double, 5> formantScale { 1.0, 1.0, 1.0, 1.0, 1.0 };
};

/** The movement of one file's `count` wavelets, drawn from `random` (sizes in SingerModel.h).
    The pitch is centred so that the file frequency the loader averages (the arithmetic mean over
    wavelets 4 .. count - 5) stays the step's frequency. */
std::vector<WaveletMovement> recordedMovement (Random& random, int count);
} // namespace dolm::wavegen
