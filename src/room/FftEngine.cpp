#include "room/FftEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace dolm
{
const char* activeFftEngine()
{
    constexpr int order = 6;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);

    std::vector<float> data ((size_t) size * 2, 0.0f);
    data[0] = 1.0f;
    constexpr float marker = 12345.0f;
    data.back() = marker;
    fft.performRealOnlyForwardTransform (data.data(), true);
    return data.back() == marker ? "FFTW" : "fallback";
}
} // namespace dolm
