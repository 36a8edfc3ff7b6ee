#include "RoomModel.h"

#include "Fft.h"
#include "Random.h"

#include <algorithm>
#include <cmath>

namespace irgen
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double speedOfSound = 343.0;
    constexpr double fadeHalfWidth = 0.005;   // early/late crossfade, either side of the mixing time
    constexpr double matchWindow = 0.015;     // image energy measured over this span before the fade
    constexpr double displacement = 0.1;      // metres, largest random shift of a reflected image
    constexpr int leadIn = 24;                // samples of silence before the direct sound
    constexpr int sincHalfWidth = 8;

    double bandCentre (int band) { return 125.0 * std::pow (2.0, band); }

    /** Band-split weights at frequency f: raised-cosine crossovers on a log-frequency axis that
        add up to exactly 1 everywhere. */
    std::array<double, numBands> bandWeights (double f)
    {
        std::array<double, numBands> w {};
        if (f <= bandCentre (0)) { w[0] = 1.0; return w; }
        if (f >= bandCentre (numBands - 1)) { w[numBands - 1] = 1.0; return w; }
        const double octave = std::log2 (f / bandCentre (0));
        const int lower = std::min ((int) octave, numBands - 2);
        const double u = octave - lower;
        const double c = std::cos (0.5 * pi * u);
        w[(size_t) lower] = c * c;
        w[(size_t) lower + 1] = 1.0 - c * c;
        return w;
    }

    /** Removes DC: the zero-phase response f^2 / (f^2 + 20^2). Its smooth transition keeps the
        time-domain ringing short (a few milliseconds), so strong low-frequency early energy is
        not smeared into the tail. */
    double dcBlock (double f)
    {
        return f * f / (f * f + 400.0);
    }

    /** Hann-windowed sinc: adds an impulse of `amplitude` at fractional position `at`. */
    void addImpulse (std::vector<double>& buffer, double at, double amplitude)
    {
        const int centre = (int) std::floor (at);
        for (int k = -sincHalfWidth + 1; k <= sincHalfWidth; ++k)
        {
            const int index = centre + k;
            if (index < 0 || index >= (int) buffer.size())
                continue;
            const double x = (double) index - at;
            const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double window = 0.5 + 0.5 * std::cos (pi * x / (double) sincHalfWidth);
            buffer[(size_t) index] += amplitude * sinc * window;
        }
    }

    double distance (const double* a, const double* b)
    {
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return std::sqrt (dx * dx + dy * dy + dz * dz);
    }

    size_t nextPowerOfTwo (size_t n)
    {
        size_t p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }
} // namespace

std::array<std::vector<double>, 2> renderRoom (const RoomSpec& spec)
{
    const double lx = spec.size[0], ly = spec.size[1], lz = spec.size[2];
    const double volume = lx * ly * lz;
    const std::array<double, 6> wallArea { ly * lz, ly * lz, lx * lz, lx * lz, lx * ly, lx * ly };
    const double surface = 2.0 * (lx * ly + lx * lz + ly * lz);

    // Per band and wall: the amplitude reflection factor. The mean absorption exponent follows
    // Eyring's formula for the band's T60; the walls share it out by their weights.
    double weightNorm = 0.0;
    for (size_t k = 0; k < 6; ++k)
        weightNorm += wallArea[k] * spec.wallWeight[k];
    weightNorm /= surface;

    std::array<std::array<double, 6>, numBands> reflection {};
    for (int b = 0; b < numBands; ++b)
    {
        const double meanExponent = 0.161 * volume / (surface * spec.t60[(size_t) b]);
        for (size_t k = 0; k < 6; ++k)
            reflection[(size_t) b][k] = std::exp (-0.5 * meanExponent * spec.wallWeight[k] / weightNorm);
    }

    double receivers[2][3];
    for (int c = 0; c < 2; ++c)
    {
        receivers[c][0] = spec.receiver[0] + (c == 0 ? -0.1 : 0.1);
        receivers[c][1] = spec.receiver[1];
        receivers[c][2] = spec.receiver[2];
    }
    const double directDelay = std::min (distance (spec.source, receivers[0]), distance (spec.source, receivers[1])) / speedOfSound;
    const auto samplePosition = [&] (double delaySeconds) { return leadIn + (delaySeconds - directDelay) * sampleRate; };

    const size_t fftSize = nextPowerOfTwo ((size_t) spec.frames * 2);
    const double fadeStart = spec.mixingTime - fadeHalfWidth;
    const double fadeEnd = spec.mixingTime + fadeHalfWidth;

    // Early part: one sparse impulse train per channel and band.
    std::array<std::array<std::vector<double>, numBands>, 2> trains;
    for (auto& channel : trains)
        for (auto& band : channel)
            band.assign (fftSize, 0.0);
    std::array<double, numBands> matchedEnergy {};

    Random jitter (spec.seed);
    const double reach = (fadeEnd + directDelay) * speedOfSound;
    const int maxX = (int) std::ceil (reach / (2.0 * lx)) + 1;
    const int maxY = (int) std::ceil (reach / (2.0 * ly)) + 1;
    const int maxZ = (int) std::ceil (reach / (2.0 * lz)) + 1;

    for (int mx = -maxX; mx <= maxX; ++mx)
    for (int px = 0; px <= 1; ++px)
    for (int my = -maxY; my <= maxY; ++my)
    for (int py = 0; py <= 1; ++py)
    for (int mz = -maxZ; mz <= maxZ; ++mz)
    for (int pz = 0; pz <= 1; ++pz)
    {
        const int hits[6] { std::abs (mx - px), std::abs (mx), std::abs (my - py), std::abs (my),
                            std::abs (mz - pz), std::abs (mz) };
        const int order = hits[0] + hits[1] + hits[2] + hits[3] + hits[4] + hits[5];

        double image[3] { (1 - 2 * px) * spec.source[0] + 2.0 * mx * lx,
                          (1 - 2 * py) * spec.source[1] + 2.0 * my * ly,
                          (1 - 2 * pz) * spec.source[2] + 2.0 * mz * lz };
        // Draw the shift for every image, in a fixed order, so the stream never depends on
        // which images turn out to be audible.
        const double shift[3] { jitter.bipolar(), jitter.bipolar(), jitter.bipolar() };
        if (order > 0)
            for (int a = 0; a < 3; ++a)
                image[a] += displacement * shift[a];

        std::array<double, numBands> gain {};
        for (int b = 0; b < numBands; ++b)
        {
            double g = 1.0;
            for (size_t k = 0; k < 6; ++k)
                g *= std::pow (reflection[(size_t) b][k], hits[k]);
            gain[(size_t) b] = g;
        }

        for (int c = 0; c < 2; ++c)
        {
            const double r = distance (image, receivers[c]);
            const double t = r / speedOfSound - directDelay; // time after the direct sound
            if (t > fadeEnd)
                continue;

            double weight = 1.0;
            if (t > fadeStart)
                weight = std::cos (0.5 * pi * (t - fadeStart) / (fadeEnd - fadeStart));

            const double at = samplePosition (r / speedOfSound);
            for (int b = 0; b < numBands; ++b)
            {
                const double amplitude = gain[(size_t) b] / std::max (r, 0.1);
                addImpulse (trains[(size_t) c][(size_t) b], at, amplitude * weight);
                if (t > fadeStart - matchWindow && t <= fadeStart)
                    matchedEnergy[(size_t) b] += 0.5 * amplitude * amplitude; // mean of both channels
            }
        }
    }

    // Late part: the level each band needs so that its energy per second matches the images'
    // just before the crossfade (noise of unit variance has sampleRate units per second).
    const double matchTime = fadeStart - 0.5 * matchWindow;
    std::array<double, numBands> tailGain {};
    for (int b = 0; b < numBands; ++b)
    {
        const double density = matchedEnergy[(size_t) b] / matchWindow;
        tailGain[(size_t) b] = std::sqrt (density / sampleRate) * std::exp (6.907755 * matchTime / spec.t60[(size_t) b]);
    }

    std::vector<std::array<double, numBands>> weights (fftSize / 2 + 1);
    for (size_t k = 0; k < weights.size(); ++k)
    {
        const double f = (double) k * sampleRate / (double) fftSize;
        weights[k] = bandWeights (f);
        for (auto& w : weights[k])
            w *= dcBlock (f);
    }
    const auto applyWeights = [&] (Spectrum& s, int band)
    {
        for (size_t k = 0; k <= fftSize / 2; ++k)
        {
            const double w = weights[k][(size_t) band];
            s[k] *= w;
            if (k > 0 && k < fftSize / 2)
                s[fftSize - k] *= w;
        }
    };

    std::array<std::vector<double>, 2> out;
    Random noise (spec.seed * 7919 + 17);
    const int directSample = leadIn;

    for (int c = 0; c < 2; ++c)
    {
        std::vector<double> signal (fftSize, 0.0);

        Spectrum early (fftSize, 0.0);
        for (int b = 0; b < numBands; ++b)
        {
            Spectrum s (trains[(size_t) c][(size_t) b].begin(), trains[(size_t) c][(size_t) b].end());
            fft (s, false);
            applyWeights (s, b);
            for (size_t k = 0; k < fftSize; ++k)
                early[k] += s[k];
        }
        fft (early, true);
        for (size_t k = 0; k < fftSize; ++k)
            signal[k] = early[k].real();

        Spectrum white (fftSize);
        for (auto& v : white)
            v = noise.gaussian();
        fft (white, false);
        for (int b = 0; b < numBands; ++b)
        {
            Spectrum s = white;
            applyWeights (s, b);
            fft (s, true);
            const double decay = 6.907755 / spec.t60[(size_t) b];
            for (int n = directSample; n < spec.frames; ++n)
            {
                const double t = (double) (n - directSample) / sampleRate;
                if (t <= fadeStart)
                    continue;
                const double u = std::min (1.0, (t - fadeStart) / (fadeEnd - fadeStart));
                const double fadeIn = std::sin (0.5 * pi * u);
                signal[(size_t) n] += s[(size_t) n].real() * tailGain[(size_t) b] * std::exp (-decay * t) * fadeIn;
            }
        }

        signal.resize ((size_t) spec.frames);

        // Nothing before the direct sound (band splitting smears a little energy backwards).
        for (int n = 0; n < directSample - sincHalfWidth / 2 && n < spec.frames; ++n)
            signal[(size_t) n] = 0.0;

        // Fade the end so the response stops at zero.
        const int fadeFrames = std::max (1, (int) std::lround (spec.fadeOut * sampleRate));
        for (int i = 0; i < fadeFrames; ++i)
        {
            const int n = spec.frames - fadeFrames + i;
            const double g = 0.5 + 0.5 * std::cos (pi * (double) (i + 1) / (double) fadeFrames);
            signal[(size_t) n] *= g;
        }

        // Whatever DC the envelopes and the fade brought back is taken out along the decay shape.
        const double decayMid = 6.907755 / spec.t60[3];
        std::vector<double> shape ((size_t) spec.frames, 0.0);
        double shapeSum = 0.0, sum = 0.0;
        for (int n = directSample; n < spec.frames - fadeFrames; ++n)
        {
            shape[(size_t) n] = std::exp (-decayMid * (double) (n - directSample) / sampleRate);
            shapeSum += shape[(size_t) n];
        }
        for (double v : signal)
            sum += v;
        for (size_t n = 0; n < signal.size(); ++n)
            signal[n] -= sum * shape[n] / shapeSum;

        out[(size_t) c] = std::move (signal);
    }
    return out;
}
} // namespace irgen
