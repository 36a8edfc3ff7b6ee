// dolm-irgen <output folder>: writes the five room impulse responses (home_office.wav,
// bright_room.wav, large_room.wav, studio.wav, small_booth.wav). Fixed seeds: every run
// produces the same files.

#include "RoomModel.h"
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace
{
using irgen::RoomSpec;

// Octave bands 125 Hz .. 8 kHz. Walls: x0, x1, y0, y1, floor, ceiling.
const RoomSpec rooms[] {
    { "home_office.wav", "Home office", 24, 17064,
      { 3.8, 3.2, 2.5 }, { 1.2, 0.9, 1.5 }, { 2.4, 2.3, 1.3 },
      { 0.55, 0.48, 0.42, 0.40, 0.38, 0.34, 0.28 },
      { 1.0, 0.9, 0.8, 1.2, 1.4, 0.8 }, 0.050, 0.020, 0x0ff1ce },
    { "bright_room.wav", "Bright room", 16, 12352,
      { 4.6, 3.9, 2.8 }, { 1.4, 1.1, 1.6 }, { 3.0, 2.6, 1.4 },
      { 0.40, 0.42, 0.44, 0.45, 0.47, 0.48, 0.47 },
      { 1.0, 1.0, 0.9, 1.1, 1.1, 0.9 }, 0.050, 0.020, 0xb218e7 },
    { "large_room.wav", "Large room", 16, 20384,
      { 9.5, 7.2, 4.2 }, { 2.5, 2.0, 1.7 }, { 5.8, 4.6, 1.5 },
      { 0.95, 0.90, 0.82, 0.80, 0.76, 0.68, 0.56 },
      { 1.0, 1.0, 0.9, 1.1, 1.3, 0.8 }, 0.050, 0.080, 0x1a56e },
    { "studio.wav", "Studio", 16, 10792,
      { 5.2, 4.1, 3.0 }, { 1.6, 1.3, 1.5 }, { 3.3, 2.6, 1.3 },
      { 0.38, 0.33, 0.30, 0.30, 0.29, 0.27, 0.24 },
      { 1.1, 1.1, 1.0, 1.0, 1.0, 0.9 }, 0.040, 0.020, 0x57d10 },
    { "small_booth.wav", "Small booth", 24, 12874,
      { 1.7, 1.4, 2.2 }, { 0.85, 0.4, 1.6 }, { 0.85, 1.0, 1.55 },
      { 0.16, 0.12, 0.10, 0.10, 0.09, 0.085, 0.08 },
      { 1.0, 1.0, 1.0, 1.0, 0.9, 1.1 }, 0.025, 0.010, 0xb007 },
};

constexpr double peakLevel = 0.891; // -1 dBFS: every response gets the same headroom
} // namespace

int main (int argc, char** argv)
{
    // Exit status is 2 for a wrong argument count, 1 for a write failure, and 0 once every room is
    // written.
    if (argc != 2)
    {
        std::cerr << "usage: dolm-irgen <output folder>\n";
        return 2;
    }
    const std::string folder = argv[1];

    // Rooms are rendered and written one at a time in table order. A failed write stops the run,
    // and the files already written stay in place.
    for (const auto& room : rooms)
    {
        auto channels = irgen::renderRoom (room);

        // The peak is taken over both channels together, so one gain scales them alike and the
        // stereo balance is kept.
        double peak = 0.0;
        for (const auto& channel : channels)
            for (double v : channel)
                peak = std::max (peak, std::abs (v));
        // A peak of 0.25 gives a gain of 3.564. An all-zero render keeps a gain of 1 instead of
        // dividing by zero.
        const double gain = peak > 0.0 ? peakLevel / peak : 1.0;
        for (auto& channel : channels)
            for (double& v : channel)
                v *= gain;

        // The folder is joined with a forward slash and must already exist for the file stream to
        // open.
        const std::string path = folder + "/" + room.fileName;
        // After the gain every sample lies within -0.891..0.891, so writeWav's clamping leaves
        // them unchanged.
        if (! irgen::writeWav (path, channels[0], channels[1], room.bitsPerSample, room.title))
        {
            std::cerr << "dolm-irgen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
