/*
 * Shared helpers for the reverb tests: a two-channel float buffer, a reference settings record,
 * block-wise in-place driving of a QuadReverb, seeded noise, and measures of energy, onset and
 * reverberation time. run slices a signal into blocks and processes each in place; runSilence
 * feeds zeros and discards them; schroederT60 estimates decay from an impulse response. The
 * concurrency test builds its reverb from plainSettings and checks its tail with energy.
 */
#pragma once

#include "reverb/QuadReverb.h"

#include <cmath>
#include <random>
#include <vector>

namespace dolm::test
{
// Both channels share a length; size() reads it from left.
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int n = 0) : left ((size_t) n, 0.0f), right ((size_t) n, 0.0f) {}
    int size() const { return (int) left.size(); }
};

/** A clean, predictable network: flat EQs, "Type One", moderate damping and modulation. */
inline ReverbSettings plainSettings()
{
    ReverbSettings s;
    s.preDelayMs = 5.0f;
    s.dampingHz = 12000.0f;
    s.diffusion = 0.7f;
    s.width = 1.0f;
    s.modRateHz = 0.2f;
    s.modDepth = 0.2f;
    s.erLateMix = 0.5f;
    s.preEq = { 1000.0f, 1.0f, 0.0f, 2, false };
    s.postEq = { 1000.0f, 1.0f, 0.0f, 2, false };
    s.configuration = 0;
    return s;
}

/** Processes `signal` in blocks of `blockSize`. */
inline void run (QuadReverb& reverb, Stereo& signal, int blockSize = 512)
{
    // The last block takes whatever remains, e.g. 1200 samples at 512 go as 512, 512 and 176.
    for (int start = 0; start < signal.size(); start += blockSize)
    {
        const int n = std::min (blockSize, signal.size() - start);
        reverb.process (signal.left.data() + start, signal.right.data() + start, n);
    }
}

inline void runSilence (QuadReverb& reverb, int samples, int blockSize = 512)
{
    Stereo silence (samples);
    run (reverb, silence, blockSize);
}

// Left and right are drawn alternately from one generator, so the channels differ while the burst
// repeats for the same seed.
inline Stereo noiseBurst (int n, float amplitude, unsigned seed = 3)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    Stereo s (n);
    for (int i = 0; i < n; ++i)
    {
        s.left[(size_t) i] = d (rng);
        s.right[(size_t) i] = d (rng);
    }
    return s;
}

// Sum of squares over [from, to), accumulated in double; a negative to means the end of x.
inline double energy (const std::vector<float>& x, int from = 0, int to = -1)
{
    if (to < 0)
        to = (int) x.size();
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += (double) x[(size_t) i] * x[(size_t) i];
    return e;
}

/** Index of the first sample whose magnitude exceeds `threshold`, or -1. */
inline int onset (const std::vector<float>& x, float threshold = 1e-6f)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (int) i;
    return -1;
}

/** T60 from the Schroeder backward integral, fitted between -5 and -25 dB. */
inline double schroederT60 (const std::vector<double>& ir, double sampleRate)
{
    // edc[i] is the energy from sample i to the end; the extra zero entry lets the backward sum
    // start without a special case.
    std::vector<double> edc (ir.size() + 1, 0.0);
    for (size_t i = ir.size(); i-- > 0;)
        edc[i] = edc[i + 1] + ir[i] * ir[i];
    const double total = edc[0];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t i = 0; i < ir.size(); ++i)
    {
        // Levels are relative to the total energy, floored at 1e-30 (-300 dB) so a zero tail has a
        // defined logarithm.
        const double level = 10.0 * std::log10 (std::max (edc[i] / total, 1e-30));
        if (level > -5.0)
            continue;
        if (level < -25.0)
            break;
        const double t = (double) i / sampleRate;
        sx += t; sy += level; sxx += t * t; sxy += t * level;
        ++count;
    }
    // Least-squares slope of level against time, e.g. -120 dB per second gives a T60 of 0.5 s.
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    return -60.0 / slope;
}
} // namespace dolm::test
