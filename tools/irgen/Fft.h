#pragma once

// A small in-place radix-2 complex FFT, enough for the generator's few transforms.

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace irgen
{
using Spectrum = std::vector<std::complex<double>>;

/** Forward (e^-i) or inverse (e^+i, scaled by 1/N) transform; size must be a power of two. */
inline void fft (Spectrum& x, bool inverse)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }

    const double pi = 3.14159265358979323846;
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * pi / (double) len;
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t start = 0; start < n; start += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
                w *= step;
            }
        }
    }

    if (inverse)
        for (auto& v : x)
            v /= (double) n;
}
} // namespace irgen
