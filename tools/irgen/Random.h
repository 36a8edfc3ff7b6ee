#pragma once

// Deterministic random numbers (the same bytes on every machine and standard library).

#include <cmath>
#include <cstdint>

namespace irgen
{
class Random
{
public:
    explicit Random (uint64_t seed) : state (seed) {}

    uint64_t nextBits()
    {
        // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double uniform() { return (double) (nextBits() >> 11) * (1.0 / 9007199254740992.0); }

    /** Uniform in [-1, 1). */
    double bipolar() { return 2.0 * uniform() - 1.0; }

    /** Standard normal (Box-Muller). */
    double gaussian()
    {
        const double u1 = 1.0 - uniform(); // (0, 1]
        const double u2 = uniform();
        return std::sqrt (-2.0 * std::log (u1)) * std::cos (6.283185307179586 * u2);
    }

private:
    uint64_t state;
};
} // namespace irgen
