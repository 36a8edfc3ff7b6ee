#include "WaveletRenderer.h"

#include "GlottalPulse.h"
#include "Movement.h"
#include "VocalTract.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace dolm::wavegen
{
namespace
{
constexpr double pi = 3.14159265358979323846;
using Complex = std::complex<double>;

/** cos and sin of 2 pi k / n for k = 0..n-1, so a Fourier sum needs no trigonometry. */
struct Twiddles
{
    explicit Twiddles (int n) : size (n), table ((size_t) n)
    {
        for (int k = 0; k < n; ++k)
            table[(size_t) k] = std::polar (1.0, 2.0 * pi * k / n);
    }
    Complex operator() (long long k) const { return table[(size_t) (k % size)]; }

    int size;
    std::vector<Complex> table;
};

/** Fourier-series coefficient h of a period sampled at n points: (1/n) sum x_j e^(-2 pi i h j / n). */
Complex coefficient (const std::vector<double>& x, int h, const Twiddles& w)
{
    Complex sum;
    const int n = (int) x.size();
    for (int j = 0; j < n; ++j)
        sum += x[(size_t) j] * std::conj (w ((long long) h * j));
    return sum / (double) n;
}

/** The spectral shape of breath at the glottis: turbulence is weak at low frequencies (rising
    12 dB per octave up to about 2 kHz) and falls gently above about 7 kHz, so that through the
    tract it is strongest between 2 and 6 kHz and still present at 10 kHz. */
double breathShape (double f)
{
    const double low = (f / 2000.0) * (f / 2000.0);
    return low / (1.0 + low) / std::sqrt (1.0 + (f / 7000.0) * (f / 7000.0));
}

/** Fourier coefficients 1 .. harmonics of one period of the pulse that starts at the glottal
    closure, analysed at a fine grid so that the sharp return phase of short periods does not
    fold back. */
std::vector<Complex> sourceHarmonics (const GlottalPulse& pulse, int m, int harmonics)
{
    const int fine = std::max (4 * m, 2048);
    std::vector<double> sampled ((size_t) fine);
    for (int j = 0; j < fine; ++j)
        sampled[(size_t) j] = pulse (pulse.closure() + (double) j / fine);
    const Twiddles twiddles (fine);
    std::vector<Complex> out ((size_t) harmonics + 1);
    for (int h = 1; h <= harmonics; ++h)
        out[(size_t) h] = coefficient (sampled, h, twiddles);
    return out;
}
/** The vowel's formants moved by a wavelet's scatter, still above the pitch, in order and apart. */
Formants scatteredFormants (Formants formants, const std::array<double, 5>& scale, double f0)
{
    for (size_t k = 0; k < 5; ++k)
    {
        formants.frequency[k] *= scale[k];
        if (k < 2)
            formants.frequency[k] = std::max (formants.frequency[k], (double) (k + 1) * f0 + 50.0);
        if (k > 0)
            formants.frequency[k] = std::max (formants.frequency[k], formants.frequency[k - 1] + 100.0);
    }
    return formants;
}
} // namespace

std::vector<GeneratedWavelet> renderFile (Singer singer, int layer, int step)
{
    const double f0 = stepFrequency (singer, step);
    const int m = (int) std::lround (renderRate / f0);
    const int harmonics = (m - 1) / 2;

    const GlottalPulse pulse (effortRd (singer, layer));
    const auto voiced = sourceHarmonics (pulse, m, harmonics);
    std::vector<double> loudSourceDb ((size_t) harmonics + 1, 0.0);
    {
        const auto loud = sourceHarmonics (GlottalPulse (effortRd (singer, 3)), m, harmonics);
        for (int h = 1; h <= harmonics; ++h)
            loudSourceDb[(size_t) h] = 20.0 * std::log10 (std::abs (loud[(size_t) h]) + 1.0e-300);
    }

    // Breath follows the flow: strongest while the glottis is open. Its level is set relative to
    // the voiced source where breath is strongest.
    std::vector<double> envelope ((size_t) m);
    double envelopePower = 0.0;
    for (int j = 0; j < m; ++j)
    {
        const double t = std::fmod (pulse.closure() + (double) j / m, 1.0);
        const double open = t < pulse.closure() ? std::pow (std::sin (pi * t / pulse.closure()), 2.0) : 0.0;
        envelope[(size_t) j] = 0.25 + 0.75 * open;
        envelopePower += envelope[(size_t) j] * envelope[(size_t) j] / m;
    }
    double voicedBand = 0.0, breathBand = 0.0;
    for (int h = 1; h <= harmonics; ++h)
        if (h * f0 >= 2000.0 && h * f0 <= 6000.0)
        {
            voicedBand += std::norm (voiced[(size_t) h]);
            breathBand += breathShape (h * f0) * breathShape (h * f0);
        }
    // White noise of unit variance gives each harmonic a power of about 1 / m.
    const double noiseScale = std::sqrt (voicedBand / std::max (breathBand / m, 1.0e-300))
                              * std::pow (10.0, aspirationDb (layer) / 20.0) / std::sqrt (envelopePower);

    Random random (0x5eed0000ull + (uint64_t) singer * 1000003ull + (uint64_t) layer * 7919ull + (uint64_t) step * 104729ull);
    const auto movement = recordedMovement (random, waveletsPerFile);
    const Twiddles twiddles (m);
    std::vector<std::vector<double>> periods;
    std::vector<double> frequencies;
    std::vector<double> noise ((size_t) m);
    for (int i = 0; i < waveletsPerFile; ++i)
    {
        const auto& move = movement[(size_t) i];
        const double f = f0 * std::pow (2.0, move.cents / 1200.0);
        const double breath = noiseScale * std::pow (10.0, move.breathDb / 20.0);
        for (int j = 0; j < m; ++j)
            noise[(size_t) j] = random.gaussian() * envelope[(size_t) j] * breath;
        const VocalTract tract (singer, scatteredFormants (vowelFormants (singer, vowelPositionOfWavelet (i), f0), move.formantScale, f0), loudSourceDb, f);
        std::vector<Complex> spectrum ((size_t) harmonics + 1);
        for (int h = 1; h <= harmonics; ++h)
            spectrum[(size_t) h] = (voiced[(size_t) h] + coefficient (noise, h, twiddles) * breathShape (h * f)) * tract (h * f);

        // The exact periodic response: one period of the sum of the harmonics.
        std::vector<double> period ((size_t) m);
        for (int j = 0; j < m; ++j)
        {
            double y = 0.0;
            for (int h = 1; h <= harmonics; ++h)
                y += 2.0 * (spectrum[(size_t) h] * twiddles ((long long) h * j)).real();
            period[(size_t) j] = y;
        }
        // Each wavelet at its vowel's natural level, moved by the shimmer.
        double power = 0.0;
        for (double y : period)
            power += y * y;
        const double level = std::pow (10.0, (vowelLevelDb (vowelPositionOfWavelet (i)) + move.levelDb) / 20.0)
                             / std::sqrt (std::max (power / m, 1.0e-300));
        for (double& y : period)
            y *= level;
        periods.push_back (std::move (period));
        frequencies.push_back (f);
    }

    // One level for the whole file, for the gain the loader applies (the levelling gain); the
    // peaks still leave room for the largest gain, so no position saturates.
    double power = 0.0, peak = 0.0;
    for (const auto& p : periods)
        for (double y : p)
        {
            power += y * y;
            peak = std::max (peak, std::abs (y));
        }
    const double rms = std::sqrt (power / ((double) m * waveletsPerFile));
    const double scale = std::min (layerRms (layer) / (levellingGain (singer, step) * rms),
                                   0.9 / (largestLoaderGain (singer, step) * peak));
    std::vector<GeneratedWavelet> result;
    for (size_t i = 0; i < periods.size(); ++i)
    {
        GeneratedWavelet w;
        w.frequency = (float) frequencies[i];
        w.samples.resize ((size_t) m);
        for (int j = 0; j < m; ++j)
            w.samples[(size_t) j] = (int16_t) std::clamp (std::lround (periods[i][(size_t) j] * scale * 32767.0), -32767L, 32767L);
        result.push_back (std::move (w));
    }
    return result;
}
} // namespace dolm::wavegen
