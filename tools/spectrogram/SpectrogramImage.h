#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace dolm::spectrogram
{
/** A mark along the time axis (a vowel or a section name). */
struct TimeLabel
{
    double seconds;
    juce::String text;
};

struct SpectrogramStyle
{
    juce::String title;
    double topFrequency = 16000.0; // Hz, the axis runs linearly from 0
    double rangeDb = 90.0;         // shown below the loudest point
};

/** Short-time spectrum (Hann window, 4096 points, 5 ms hop) drawn into `area` with labelled time
    and frequency (kHz) axes, a level scale and a title. */
void drawSpectrogram (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<float>& audio, double rate,
                      const std::vector<TimeLabel>& labels, const SpectrogramStyle& style);
} // namespace dolm::spectrogram
