#include "room/FftEngine.h"
#include "room/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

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

// Several transforms of one size (the rooms' convolvers hold dozens): each must keep giving the
// same spectrum on its own buffers, from two threads at once, and go on working after the others
// of its size are gone.
TEST (RealFft, TransformsOfOneSizeWorkAloneAndTogether)
{
    constexpr int order = 9, n = 1 << order;
    FloatBuffer signal (n);
    for (int i = 0; i < n; ++i)
        signal[(size_t) i] = std::sin (0.37f * (float) i) + 0.1f * (float) (i % 7);

    const auto spectrum = [&] (RealFft& fft)
    {
        FloatBuffer bins (n + 2);
        fft.forward (signal.data(), bins.data());
        return std::vector<float> (bins.begin(), bins.end());
    };

    auto first = std::make_unique<RealFft> (order);
    const auto expected = spectrum (*first);
    RealFft second (order), otherSize (order + 1);

    std::vector<float> fromThread;
    std::thread worker ([&] { for (int k = 0; k < 200; ++k) fromThread = spectrum (second); });
    for (int k = 0; k < 200; ++k)
        EXPECT_EQ (spectrum (*first), expected);
    worker.join();
    EXPECT_EQ (fromThread, expected);

    first.reset();
    EXPECT_EQ (spectrum (second), expected);
    RealFft third (order);
    EXPECT_EQ (spectrum (third), expected);
    EXPECT_EQ (otherSize.getSize(), 2 * n);
}
} // namespace dolm
