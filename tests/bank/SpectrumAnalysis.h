#pragma once

// Spectral measurements of single wavelets for the tests of the generated singer material.
// A wavelet is exactly one period, so its DFT bins are the harmonics of its own frequency.

#include "bank/WaveletSet.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace dolm::test
{
/** |X_h|^2 for harmonics h = 1 .. (m - 1) / 2 (index 0 is the mean, squared). */
inline std::vector<double> harmonicPowers (const WaveletEntry& w)
{
    const int m = w.sampleCount;
    std::vector<std::complex<double>> twiddle ((size_t) m);
    for (int k = 0; k < m; ++k)
        twiddle[(size_t) k] = std::polar (1.0, -2.0 * M_PI * k / m);

    std::vector<double> powers ((size_t) (m - 1) / 2 + 1);
    for (size_t h = 0; h < powers.size(); ++h)
    {
        std::complex<double> sum;
        for (int j = 0, k = 0; j < m; ++j, k = (k + (int) h) % m)
            sum += (double) w.samples[j] * twiddle[(size_t) k];
        powers[h] = std::norm (sum / (double) m);
    }
    return powers;
}

struct Resonance
{
    double frequency, bandwidth;
};

namespace detail
{
    /** Autocorrelation r[0..order] of the harmonics below rate / 2, each weighted. */
    template <typename Weight>
    std::vector<double> harmonicAutocorrelation (const std::vector<double>& powers, double f0, double rate,
                                                 int order, Weight&& weight)
    {
        std::vector<double> r ((size_t) order + 1, 0.0);
        for (size_t h = 1; h < powers.size() && (double) h * f0 < 0.5 * rate; ++h)
        {
            const double w = 2.0 * M_PI * (double) h * f0 / rate;
            const double p = powers[h] * weight (w);
            for (int k = 0; k <= order; ++k)
                r[(size_t) k] += p * std::cos ((double) k * w);
        }
        return r;
    }

    /** Levinson-Durbin: predictor 1, a1 .. ap from r[0..p]. */
    inline std::vector<double> levinson (const std::vector<double>& r)
    {
        const int order = (int) r.size() - 1;
        std::vector<double> a ((size_t) order + 1, 0.0), previous;
        a[0] = 1.0;
        double error = r[0];
        for (int i = 1; i <= order && error > 0.0; ++i)
        {
            double acc = r[(size_t) i];
            for (int j = 1; j < i; ++j)
                acc += a[(size_t) j] * r[(size_t) (i - j)];
            const double k = -acc / error;
            previous = a;
            for (int j = 1; j < i; ++j)
                a[(size_t) j] = previous[(size_t) j] + k * previous[(size_t) (i - j)];
            a[(size_t) i] = k;
            error *= 1.0 - k * k;
        }
        return a;
    }

    /** Solves the (order + 1)-square system m x = b by Gaussian elimination with pivoting. */
    inline std::vector<double> solve (std::vector<std::vector<double>> m, std::vector<double> b)
    {
        const size_t n = b.size();
        for (size_t c = 0; c < n; ++c)
        {
            size_t pivot = c;
            for (size_t r = c + 1; r < n; ++r)
                if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                    pivot = r;
            std::swap (m[c], m[pivot]);
            std::swap (b[c], b[pivot]);
            for (size_t r = 0; r < n; ++r)
                if (r != c)
                {
                    const double f = m[r][c] / m[c][c];
                    for (size_t k = c; k < n; ++k)
                        m[r][k] -= f * m[c][k];
                    b[r] -= f * b[c];
                }
        }
        for (size_t i = 0; i < n; ++i)
            b[i] /= m[i][i];
        return b;
    }

    /** |A(e^jw)|^2 of a predictor. */
    inline double predictorPower (const std::vector<double>& a, double w)
    {
        std::complex<double> sum;
        for (size_t k = 0; k < a.size(); ++k)
            sum += a[k] * std::polar (1.0, -w * (double) k);
        return std::norm (sum);
    }
} // namespace detail

/** Formant resonances of a harmonic spectrum by linear prediction, for harmonics below
    bandLimit (analysed at twice that rate):
      - adaptive pre-emphasis: a first-order inverse filter fitted to the harmonics flattens the
        glottal tilt, so the fit spends its poles on the formants;
      - autocorrelation method (Levinson-Durbin) of the given order;
      - discrete all-pole refinement (El-Jaroudi and Makhoul): the model is then fitted to the
        harmonics themselves, which removes the pull of the poles towards single harmonics when
        the harmonics are sparse.
    Returns the resonances above 0 Hz, sorted by frequency. */
inline std::vector<Resonance> lpcResonances (const std::vector<double>& powers, double f0,
                                             double bandLimit = 5000.0, int order = 16, int discreteIterations = 30)
{
    const double rate = 2.0 * bandLimit;
    const auto tilt = detail::levinson (detail::harmonicAutocorrelation (powers, f0, rate, 1, [] (double) { return 1.0; }));
    auto emphasis = [&] (double w) { return detail::predictorPower (tilt, w); };
    auto r = detail::harmonicAutocorrelation (powers, f0, rate, order, emphasis);
    r[0] *= 1.0001;
    auto a = detail::levinson (r);

    // Discrete all-pole refinement: minimise the Itakura-Saito distance to the harmonics.
    if (discreteIterations > 0)
    {
        std::vector<double> w, p;
        for (size_t h = 1; h < powers.size() && (double) h * f0 < bandLimit; ++h)
        {
            w.push_back (2.0 * M_PI * (double) h * f0 / rate);
            p.push_back (powers[h] * emphasis (w.back()));
        }
        const double n = (double) w.size();
        std::vector<double> rd ((size_t) order + 1, 0.0);
        for (int i = 0; i <= order; ++i)
            for (size_t m = 0; m < w.size(); ++m)
                rd[(size_t) i] += p[m] * std::cos (i * w[m]) / n;
        rd[0] *= 1.0001;

        double error = 0.0; // model gain of the starting fit
        for (int i = 0; i <= order; ++i)
            error += a[(size_t) i] * rd[(size_t) i];
        for (auto& x : a)
            x /= std::sqrt (std::max (error, 1.0e-300));

        std::vector<std::vector<double>> toeplitz ((size_t) order + 1, std::vector<double> ((size_t) order + 1));
        for (int i = 0; i <= order; ++i)
            for (int k = 0; k <= order; ++k)
                toeplitz[(size_t) i][(size_t) k] = rd[(size_t) std::abs (i - k)];

        // e^(-j w_m i) for every harmonic and lag, computed once.
        std::vector<std::vector<std::complex<double>>> phasor (w.size(), std::vector<std::complex<double>> ((size_t) order + 1));
        for (size_t m = 0; m < w.size(); ++m)
            for (int i = 0; i <= order; ++i)
                phasor[m][(size_t) i] = std::polar (1.0, -w[m] * i);

        for (int iteration = 0; iteration < discreteIterations; ++iteration)
        {
            std::vector<double> h ((size_t) order + 1, 0.0);
            for (size_t m = 0; m < w.size(); ++m)
            {
                std::complex<double> response;
                for (int k = 0; k <= order; ++k)
                    response += a[(size_t) k] * phasor[m][(size_t) k];
                const auto inverse = 1.0 / response;
                for (int i = 0; i <= order; ++i)
                    h[(size_t) i] += (phasor[m][(size_t) i] * inverse).real() / n;
            }
            const auto next = detail::solve (toeplitz, h);
            for (int i = 0; i <= order; ++i)
                a[(size_t) i] = 0.5 * a[(size_t) i] + 0.5 * next[(size_t) i];
        }
        const double a0 = a[0];
        for (auto& x : a)
            x /= a0;
    }

    // Roots of z^p + a1 z^(p-1) + ... + ap (Durand-Kerner).
    using C = std::complex<double>;
    std::vector<C> z ((size_t) order);
    for (int i = 0; i < order; ++i)
        z[(size_t) i] = std::pow (C (0.4, 0.9), i);
    auto poly = [&] (C x) { C y = 1.0; for (int i = 1; i <= order; ++i) y = y * x + a[(size_t) i]; return y; };
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        double largestStep = 0.0;
        for (int i = 0; i < order; ++i)
        {
            C denominator = 1.0;
            for (int j = 0; j < order; ++j)
                if (j != i)
                    denominator *= z[(size_t) i] - z[(size_t) j];
            const C step = poly (z[(size_t) i]) / denominator;
            z[(size_t) i] -= step;
            largestStep = std::max (largestStep, std::abs (step));
        }
        if (largestStep < 1.0e-13)
            break;
    }

    std::vector<Resonance> out;
    for (const auto& root : z)
        if (root.imag() > 1.0e-9)
            out.push_back ({ std::arg (root) * rate / (2.0 * M_PI), -std::log (std::abs (root)) * rate / M_PI });
    std::sort (out.begin(), out.end(), [] (auto x, auto y) { return x.frequency < y.frequency; });
    return out;
}

/** Third-octave band centres from 100 Hz to 10 kHz (1 kHz * 2^(k/3), k = -10 .. 10). */
inline std::vector<double> thirdOctaveCentres()
{
    std::vector<double> centres;
    for (int k = -10; k <= 10; ++k)
        centres.push_back (1000.0 * std::pow (2.0, k / 3.0));
    return centres;
}

/** Index of the third-octave band centred nearest `frequency`. */
inline size_t thirdOctaveBand (double frequency)
{
    return (size_t) std::clamp ((int) std::lround (3.0 * std::log2 (frequency / 1000.0)) + 10, 0, 20);
}

/** Power of the harmonics in each third-octave band (centres as above). */
inline std::vector<double> thirdOctavePowers (const std::vector<double>& powers, double f0)
{
    const auto centres = thirdOctaveCentres();
    std::vector<double> bands (centres.size(), 0.0);
    for (size_t h = 1; h < powers.size(); ++h)
    {
        const double f = (double) h * f0;
        const size_t b = thirdOctaveBand (f);
        if (f >= centres[b] * std::pow (2.0, -1.0 / 6.0) && f < centres[b] * std::pow (2.0, 1.0 / 6.0))
            bands[b] += powers[h];
    }
    return bands;
}

/** Band powers in dB relative to the strongest band. */
inline std::vector<double> relativeToStrongestDb (const std::vector<double>& bands)
{
    const double strongest = *std::max_element (bands.begin(), bands.end());
    std::vector<double> db;
    for (double p : bands)
        db.push_back (10.0 * std::log10 ((p + 1.0e-30) / (strongest + 1.0e-30)));
    return db;
}

/** Share of the wavelet's energy above `frequency`, in dB. */
inline double energyAboveDb (const std::vector<double>& powers, double f0, double frequency)
{
    double above = 0.0, total = 0.0;
    for (size_t h = 1; h < powers.size(); ++h)
    {
        total += powers[h];
        if ((double) h * f0 > frequency)
            above += powers[h];
    }
    return 10.0 * std::log10 ((above + 1.0e-30) / (total + 1.0e-30));
}
} // namespace dolm::test
