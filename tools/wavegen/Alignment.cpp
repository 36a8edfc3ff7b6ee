/*
 * Finds and applies a single circular shift that lines a file's periods up with a reference file.
 * onGrid resamples each period to 256 phases so that periods of different lengths can be compared.
 * bestRotation sums the circular correlation over paired periods, then converts the best grid
 * shift into file samples, which rotate applies to every period.
 */
#include "Alignment.h"

#include <algorithm>
#include <cmath>

namespace dolm::wavegen
{
namespace
{
constexpr int grid = 256; // phases compared per period

/** One period read at `grid` equally spaced phases (linear interpolation, wrapping). */
std::vector<double> onGrid (const GeneratedWavelet& w)
{
    const int m = (int) w.samples.size();
    std::vector<double> out ((size_t) grid);
    for (int k = 0; k < grid; ++k)
    {
        const double x = (double) k * m / grid;
        const int j = (int) x;
        const double a = x - j;
        // Indices wrap modulo m, so the last phases interpolate between the final sample and the
        // first.
        out[(size_t) k] = (1.0 - a) * w.samples[(size_t) (j % m)] + a * w.samples[(size_t) ((j + 1) % m)];
    }
    return out;
}
} // namespace

int bestRotation (const std::vector<GeneratedWavelet>& reference, const std::vector<GeneratedWavelet>& file)
{
    std::vector<double> correlation ((size_t) grid, 0.0);
    const size_t count = std::min (reference.size(), file.size());
    for (size_t i = 0; i < count; ++i)
    {
        const auto r = onGrid (reference[i]), f = onGrid (file[i]);
        for (int shift = 0; shift < grid; ++shift)
            for (int k = 0; k < grid; ++k)
                correlation[(size_t) shift] += r[(size_t) k] * f[(size_t) ((k + shift) % grid)];
    }
    const int best = (int) (std::max_element (correlation.begin(), correlation.end()) - correlation.begin());
    const int m = file.empty() ? 0 : (int) file.front().samples.size();
    // The best grid shift is scaled to file samples: shift 64 with 200-sample periods gives 50,
    // and an empty file gives 0.
    return (int) std::lround ((double) best * m / grid) % std::max (1, m);
}

void rotate (std::vector<GeneratedWavelet>& file, int shift)
{
    for (auto& w : file)
    {
        const int m = (int) w.samples.size();
        if (m > 0)
            std::rotate (w.samples.begin(), w.samples.begin() + ((shift % m) + m) % m, w.samples.end());
    }
}
} // namespace dolm::wavegen
