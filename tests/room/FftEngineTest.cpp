#include "room/FftEngine.h"
#include "room/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dolm
{
// The room convolution's speed depends on the FFT the build selected; make sure the selection
// took effect rather than falling back silently.
TEST (FftEngine, ConvolutionRunsOnTheConfiguredEngine)
{
#if JUCE_DSP_USE_STATIC_FFTW
    EXPECT_STREQ (activeFftEngine(), "FFTW");
#else
    EXPECT_STREQ (activeFftEngine(), "fallback");
#endif
}

// Either engine: bins 0 .. N/2 interleaved, and an inverse that is N times the signal (the
// convolution folds the 1/N into its response).
TEST (RealFft, SpectrumLayoutAndUnscaledInverse)
{
    constexpr int order = 5, n = 1 << order;
    RealFft fft (order);
    ASSERT_EQ (fft.getSize(), n);

    FloatBuffer samples (n), bins (n + 2), back (n);
    samples[1] = 1.0f; // a delayed impulse: X(k) = exp(-2 pi i k / N)
    samples[5] = 0.25f;
    fft.forward (samples.data(), bins.data());
    for (int k = 0; k <= n / 2; ++k)
    {
        const double w = -2.0 * M_PI * k / n;
        EXPECT_NEAR (bins[(size_t) (2 * k)], std::cos (w) + 0.25 * std::cos (5 * w), 1e-5) << k;
        EXPECT_NEAR (bins[(size_t) (2 * k + 1)], std::sin (w) + 0.25 * std::sin (5 * w), 1e-5) << k;
    }
    EXPECT_EQ (samples[1], 1.0f) << "the forward transform keeps its input";

    fft.inverse (bins.data(), back.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (back[(size_t) i], n * samples[(size_t) i], 1e-4) << i;
}
} // namespace dolm
