#pragma once

#include "SingerModel.h"

#include <cstdint>
#include <vector>

namespace dolm::wavegen
{
/** One generated pitch period, ready to be written as a record. */
struct GeneratedWavelet
{
    float frequency = 0.0f;       // this cycle's fundamental (carries the jitter)
    std::vector<int16_t> samples; // exactly one period; its length is also the period length
};

/** The sample rate the material is rendered at; a period of f0 has round (rate / f0) samples. */
constexpr double renderRate = 44100.0;

/** Renders the wavelets of one file (singer, dynamics layer 1..3, pitch step) along the vowel
    path. Deterministic: the same arguments always give the same samples. */
std::vector<GeneratedWavelet> renderFile (Singer singer, int layer, int step);
} // namespace dolm::wavegen
