#pragma once

// A shoebox room rendered as a stereo impulse response:
//  - early part: image sources up to the mixing time, each image position randomly displaced
//    (so regular image lattices cannot produce sweeping echoes), absorbed per octave band by
//    every wall it reflects from, heard by two receivers 20 cm apart;
//  - late part: independent Gaussian noise per channel, split into octave bands, each band
//    decaying exponentially with its own T60 and level-matched to the image sources at the
//    mixing time, with a power-complementary crossfade between the two parts;
//  - DC removed, silence before the direct sound, a fade at the end.

#include <array>
#include <cstdint>
#include <vector>

namespace irgen
{
inline constexpr int numBands = 7; // octaves centred on 125, 250, 500, 1k, 2k, 4k, 8k Hz

struct RoomSpec
{
    const char* fileName;
    const char* title;
    int bitsPerSample;
    int frames;
    double size[3];                     // x, y, z in metres
    double source[3];
    double receiver[3];                 // midpoint of the two receivers (split along x)
    std::array<double, numBands> t60;   // seconds per octave band
    std::array<double, 6> wallWeight;   // relative absorption of walls x0, x1, y0, y1, floor, ceiling
    double mixingTime;                  // seconds after the direct sound
    double fadeOut;                     // seconds
    uint64_t seed;
};

inline constexpr double sampleRate = 44100.0;

/** Left and right channels, `frames` samples each, not yet normalised. */
std::array<std::vector<double>, 2> renderRoom (const RoomSpec& spec);
} // namespace irgen
