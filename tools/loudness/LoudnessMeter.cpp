/*
 * Measures stereo loudness with libebur128. measureStereo creates one state for two channels and
 * feeds it interleaved copies of the two channel arrays. It then reads the gated integrated
 * loudness and the per-channel peaks, converting the peaks to decibels. Any failure leaves the
 * affected figures at their -inf defaults.
 */
#include "LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace dolm::loudness
{
namespace
{
struct StateDeleter
{
    // ebur128_destroy takes the address of the pointer; unique_ptr calls this only for a non-null
    // state.
    void operator() (ebur128_state* state) const noexcept { ebur128_destroy (&state); }
};
} // namespace

double decibels (double amplitude) noexcept
{
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -std::numeric_limits<double>::infinity();
}

Measurement measureStereo (const float* left, const float* right, size_t numSamples, double sampleRate)
{
    Measurement m;
    // The sample rate is rounded to whole hertz.
    std::unique_ptr<ebur128_state, StateDeleter> state (
        ebur128_init (2, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK));
    if (state == nullptr)
        return m;

    // The library takes interleaved frames; feed it in slices to keep the copy small.
    constexpr size_t slice = 8192;
    std::vector<float> frames (2 * slice);
    // With 20000 samples the slices are 8192, 8192 and 3616 frames. The buffer always holds a full
    // slice, and only its first n frames are passed.
    for (size_t start = 0; start < numSamples; start += slice)
    {
        const size_t n = std::min (slice, numSamples - start);
        for (size_t i = 0; i < n; ++i)
        {
            frames[2 * i] = left[start + i];
            frames[2 * i + 1] = right[start + i];
        }
        // A failed add returns with every figure still at -inf.
        if (ebur128_add_frames_float (state.get(), frames.data(), n) != EBUR128_SUCCESS)
            return m;
    }

    double lufs = 0.0;
    if (ebur128_loudness_global (state.get(), &lufs) == EBUR128_SUCCESS)
        m.integratedLufs = lufs;

    double truePeak = 0.0, samplePeak = 0.0;
    // The larger linear peak of the two channels is kept and converted once. If no peak is read, 0
    // gives -inf.
    for (unsigned int channel = 0; channel < 2; ++channel)
    {
        double tp = 0.0, sp = 0.0;
        if (ebur128_true_peak (state.get(), channel, &tp) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, tp);
        if (ebur128_sample_peak (state.get(), channel, &sp) == EBUR128_SUCCESS)
            samplePeak = std::max (samplePeak, sp);
    }
    m.truePeakDbtp = decibels (truePeak);
    m.samplePeakDbfs = decibels (samplePeak);
    return m;
}
} // namespace dolm::loudness
