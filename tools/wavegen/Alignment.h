#pragma once

#include "WaveletRenderer.h"

#include <vector>

namespace dolm::wavegen
{
/** The player blends neighbouring pitch steps sample by sample at the same phase of the period.
    Where a harmonic passes a formant between two steps, its phase turns by up to half a turn,
    and the blend of the two steps can cancel part of it (a few dB at "a" where the second
    harmonic crosses F1). Turning each file's periods by one common circular shift, chosen to
    line it up with its neighbour, keeps the blend full; each period stays exactly periodic.

    Returns the shift (in samples of `file`) that best lines `file` up with `reference` (both
    along the same vowel path): the largest correlation summed over corresponding wavelets,
    compared on a common grid of phases. */
int bestRotation (const std::vector<GeneratedWavelet>& reference, const std::vector<GeneratedWavelet>& file);

/** Turns every period of the file by `shift` samples (sample j becomes sample j - shift). */
void rotate (std::vector<GeneratedWavelet>& file, int shift);
} // namespace dolm::wavegen
