#include "room/FftEngine.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

namespace dolm
{
// The room convolution's speed depends on the FFT the build selected; make sure the selection
// took effect rather than falling back silently.
TEST (FftEngine, ConvolutionRunsOnTheConfiguredEngine)
{
#if JUCE_DSP_USE_STATIC_FFTW || JUCE_DSP_USE_SHARED_FFTW
    EXPECT_STREQ (activeFftEngine(), "FFTW");
#else
    EXPECT_STREQ (activeFftEngine(), "fallback");
#endif

    // Either engine computes the same transform.
    juce::dsp::FFT fft (4);
    float data[32] {};
    data[1] = 1.0f; // a delayed impulse: |X(k)| = 1 everywhere
    fft.performFrequencyOnlyForwardTransform (data);
    for (int k = 0; k <= 8; ++k)
        EXPECT_NEAR (data[k], 1.0f, 1e-6f) << k;
}
} // namespace dolm
