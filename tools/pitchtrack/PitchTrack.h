#pragma once

// Pitch tracks of rendered notes, precise to a fraction of a cent: one harmonic of the note is
// demodulated (mixed down to 0 Hz and averaged over whole periods, which cancels every other
// harmonic) and its phase followed from period to period. Also the rate and extent of a vibrato
// read from such a track.

#include <cmath>
#include <complex>
#include <vector>

namespace dolm::pitch
{
/** The pitch, in cents against `nominal` Hz, of each period of [from, to): harmonic `harmonic`
    is mixed down, averaged over four periods, and its phase step across one period gives the
    period's frequency. Holds while the pitch stays within a few per cent of `nominal`. */
inline std::vector<double> pitchTrackCents (const float* x, int from, int to, double nominal, double rate, int harmonic)
{
    const double carrier = harmonic * nominal;
    const int period = (int) std::lround (rate / nominal);
    const int window = 4 * period;
    const double w = 2.0 * M_PI * carrier / rate;

    std::vector<std::complex<double>> mixed ((size_t) (to - from));
    for (int i = from; i < to; ++i)
        mixed[(size_t) (i - from)] = (double) x[i] * std::polar (1.0, -w * i);

    std::vector<std::complex<double>> smooth;
    std::complex<double> sum;
    for (int i = 0; i < (int) mixed.size(); ++i)
    {
        sum += mixed[(size_t) i];
        if (i >= window)
            sum -= mixed[(size_t) (i - window)];
        if (i >= window - 1)
            smooth.push_back (sum);
    }

    std::vector<double> track;
    for (size_t i = (size_t) period; i < smooth.size(); i += (size_t) period)
    {
        const double step = std::arg (smooth[i] * std::conj (smooth[i - (size_t) period]));
        const double f = carrier + step * rate / (2.0 * M_PI * period);
        track.push_back (1200.0 * std::log2 (f / harmonic / nominal));
    }
    return track;
}

inline double standardDeviation (const std::vector<double>& v)
{
    double mean = 0.0, square = 0.0;
    for (double x : v)
        mean += x / (double) v.size();
    for (double x : v)
        square += (x - mean) * (x - mean) / (double) v.size();
    return std::sqrt (square);
}

struct Vibrato
{
    double rateHz = 0.0, extentCents = 0.0; // extent: half the swing, "±"
};

/** A vibrato from a pitch track sampled every `secondsPerPoint`: the rate from the track's
    upward crossings of its mean, the extent as half the mean swing of the whole cycles. */
inline Vibrato measureVibrato (const std::vector<double>& track, double secondsPerPoint)
{
    double mean = 0.0;
    for (double c : track)
        mean += c / (double) track.size();

    // Crossings with hysteresis, so the voice's own small wander does not count as a cycle.
    const double margin = 0.5 * standardDeviation (track);
    std::vector<size_t> ups;
    bool below = false;
    for (size_t i = 0; i < track.size(); ++i)
    {
        if (track[i] < mean - margin)
            below = true;
        else if (below && track[i] >= mean)
        {
            ups.push_back (i);
            below = false;
        }
    }
    if (ups.size() < 2)
        return {};

    double swing = 0.0;
    for (size_t k = 1; k < ups.size(); ++k)
    {
        double low = track[ups[k - 1]], high = low;
        for (size_t i = ups[k - 1]; i < ups[k]; ++i)
        {
            low = std::min (low, track[i]);
            high = std::max (high, track[i]);
        }
        swing += (high - low) / (double) (ups.size() - 1);
    }
    const double seconds = (double) (ups.back() - ups.front()) * secondsPerPoint;
    return { (double) (ups.size() - 1) / seconds, 0.5 * swing };
}
} // namespace dolm::pitch
