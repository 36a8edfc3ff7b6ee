#pragma once

#include <cmath>
#include <cstdint>

namespace dolm::wavegen
{
/** Small deterministic generator (splitmix64) with Gaussian draws, the same on every machine. */
class Random
{
public:
    explicit Random (uint64_t seed) : state (seed) {}

    double uniform() // (0, 1)
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return ((double) (z >> 11) + 0.5) / 9007199254740992.0;
    }

    double gaussian()
    {
        const double r = std::sqrt (-2.0 * std::log (uniform()));
        return r * std::cos (2.0 * 3.14159265358979323846 * uniform());
    }

    /** A Gaussian draw held within three standard deviations. */
    double boundedGaussian()
    {
        const double g = gaussian();
        return g < -3.0 ? -3.0 : (g > 3.0 ? 3.0 : g);
    }

private:
    uint64_t state;
};
} // namespace dolm::wavegen
