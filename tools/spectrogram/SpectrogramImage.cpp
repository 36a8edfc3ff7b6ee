/*
 * Turns a mono signal into a picture. shortTimeSpectra cuts the signal into Hann-windowed
 * 4096-point frames, one per hop, and converts each FFT magnitude to dB. drawSpectrogram then
 * paints those frames into a plot inset from the given area, colouring each pixel by its level
 * relative to the loudest value anywhere. Around the plot it draws the frequency grid, the time
 * ticks and the caller's marks, a colour bar with dB labels, and the title. levelColour is shared
 * by the plot and the bar, so both read alike.
 */
#include "SpectrogramImage.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace dolm::spectrogram
{
namespace
{
constexpr int fftOrder = 12;
// 4096 points, so at 48 kHz one bin is 48000 / 4096 ≈ 11.7 Hz wide.
constexpr int fftSize = 1 << fftOrder;

/** Level (0 = quiet .. 1 = loud) to colour: black through purple and orange to pale yellow. */
juce::Colour levelColour (float x)
{
    static const std::array<juce::Colour, 8> stops {
        juce::Colour (0, 0, 4), juce::Colour (40, 11, 84), juce::Colour (101, 21, 110), juce::Colour (159, 42, 99),
        juce::Colour (212, 72, 66), juce::Colour (245, 125, 21), juce::Colour (250, 193, 39), juce::Colour (252, 255, 164)
    };
    // x is clamped, then spread over the seven gaps between the eight stops; 0.5 becomes 3.5,
    // halfway from stop 3 to stop 4.
    x = juce::jlimit (0.0f, 1.0f, x) * (float) (stops.size() - 1);
    // Capping at 6 keeps i + 1 in range: x = 1 gives 7.0, i = 6 and a blend fraction of 1, which
    // is exactly the last stop.
    const auto i = juce::jmin ((size_t) x, stops.size() - 2);
    return stops[i].interpolatedWith (stops[i + 1], x - (float) i);
}

/** Power spectra in dB, one frame per hop. */
std::vector<std::vector<float>> shortTimeSpectra (const std::vector<float>& audio, int hop)
{
    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<std::vector<float>> frames;
    // The buffer is twice fftSize because the frequency-only transform works in place on an array
    // of that length; it is cleared for every frame because the transform leaves its results in
    // it.
    std::vector<float> buffer (2 * fftSize);
    // Only windows that fit entirely are taken, so audio shorter than 4096 samples yields no
    // frames, and any tail after the last full window is ignored.
    for (size_t start = 0; start + fftSize <= audio.size(); start += (size_t) hop)
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        std::copy (audio.begin() + (long) start, audio.begin() + (long) start + fftSize, buffer.begin());
        window.multiplyWithWindowingTable (buffer.data(), fftSize);
        fft.performFrequencyOnlyForwardTransform (buffer.data());
        // fftSize / 2 + 1 bins cover 0 Hz up to half the rate.
        std::vector<float> db (fftSize / 2 + 1);
        for (size_t k = 0; k < db.size(); ++k)
            db[k] = 20.0f * std::log10 (buffer[k] + 1.0e-9f);
        frames.push_back (std::move (db));
    }
    return frames;
}
} // namespace

void drawSpectrogram (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<float>& audio, double rate,
                      const std::vector<TimeLabel>& labels, const SpectrogramStyle& style)
{
    // The 5 ms hop is rounded to whole samples: 44100 gives 220.5, rounded to 221, and 48000 gives
    // 240.
    const int hop = (int) std::lround (rate * 0.005);
    const auto frames = shortTimeSpectra (audio, hop);

    float loudest = -1000.0f;
    for (const auto& f : frames)
        for (float v : f)
            loudest = juce::jmax (loudest, v);

    // The margins are fixed: 80 px on the left for frequency labels, 50 on top for the title and
    // marks, 120 on the right for the colour bar and its labels, and 60 at the bottom for the time
    // axis.
    const juce::Rectangle<int> plot (area.getX() + 80, area.getY() + 50, area.getWidth() - 200, area.getHeight() - 110);
    const double frameSeconds = hop / rate, binHz = rate / fftSize;
    // This span counts one hop per frame, so it is shorter than the audio by roughly one window.
    const double seconds = frames.size() * frameSeconds;

    // The picture itself: each pixel shows the strongest bin it covers (harmonics stay visible).
    juce::Image picture (juce::Image::RGB, plot.getWidth(), plot.getHeight(), false);
    for (int x = 0; x < plot.getWidth() && ! frames.empty(); ++x)
    {
        // Column x takes the frame at the same fraction of the frame list, clamped to the last
        // frame.
        const auto& frame = frames[(size_t) juce::jmin ((int) frames.size() - 1, (int) ((double) x / plot.getWidth() * frames.size()))];
        for (int y = 0; y < plot.getHeight(); ++y)
        {
            // Row y covers the band from bottom to top, with y = 0 at topFrequency; at 16 kHz over
            // 590 rows, each row spans about 27 Hz, a little over two bins at 48 kHz.
            const double top = style.topFrequency * (1.0 - (double) y / plot.getHeight());
            const double bottom = style.topFrequency * (1.0 - (double) (y + 1) / plot.getHeight());
            float level = -1000.0f;
            // Every bin touching the band is included, from the floor of its lower edge to the
            // ceiling of its upper edge; bins past the end of the spectrum are skipped.
            for (int k = (int) (bottom / binHz); k <= (int) std::ceil (top / binHz) && k < (int) frame.size(); ++k)
                level = juce::jmax (level, frame[(size_t) k]);
            // The loudest point maps to 1, and anything rangeDb or more below it maps to 0 after
            // clamping; with a 90 dB range, a level 45 dB down gives 0.5.
            picture.setPixelAt (x, y, levelColour ((float) ((level - loudest + style.rangeDb) / style.rangeDb)));
        }
    }
    g.drawImageAt (picture, plot.getX(), plot.getY());

    g.setColour (juce::Colours::black);
    g.drawRect (plot.expanded (1));
    g.setFont (juce::Font (15.0f));

    // Frequency axis in kHz, with faint grid lines.
    for (int khz = 0; khz <= (int) (style.topFrequency / 1000.0); khz += 2)
    {
        // Lines are measured up from the plot bottom, so 0 kHz sits on the bottom edge.
        const int y = plot.getBottom() - (int) std::lround (khz * 1000.0 / style.topFrequency * plot.getHeight());
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawHorizontalLine (y, (float) plot.getX(), (float) plot.getRight());
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (khz) + " kHz", plot.getX() - 75, y - 9, 68, 18, juce::Justification::centredRight);
    }

    // Time axis in seconds, then the marks along it.
    for (int s = 0; s <= (int) seconds; ++s)
    {
        // Ticks are placed by their fraction of the frame span, which matches the picture's
        // columns.
        const int x = plot.getX() + (int) std::lround (s / seconds * plot.getWidth());
        g.drawVerticalLine (x, (float) plot.getBottom(), (float) plot.getBottom() + 6.0f);
        g.drawText (juce::String (s) + " s", x - 30, plot.getBottom() + 8, 60, 18, juce::Justification::centred);
    }
    for (const auto& label : labels)
    {
        // Marks go in a strip above the plot, on the same time scale as the ticks.
        const int x = plot.getX() + (int) std::lround (label.seconds / seconds * plot.getWidth());
        g.drawText (label.text, x - 40, plot.getY() - 22, 80, 18, juce::Justification::centred);
    }

    // Level scale.
    const juce::Rectangle<int> scale (plot.getRight() + 30, plot.getY(), 20, plot.getHeight());
    for (int y = 0; y < scale.getHeight(); ++y)
    {
        // The bar runs from level 1 at the top to 0 at the bottom, the same mapping the picture
        // uses.
        g.setColour (levelColour (1.0f - (float) y / scale.getHeight()));
        g.drawHorizontalLine (scale.getY() + y, (float) scale.getX(), (float) scale.getRight());
    }
    g.setColour (juce::Colours::black);
    g.drawRect (scale.expanded (1));
    for (int db = 0; db <= (int) style.rangeDb; db += 10)
    {
        // The top is labelled 0 dB (the loudest point), and each 10 dB step moves down; with a 90
        // dB range the last label, -90 dB, lands on the bottom edge.
        const int y = scale.getY() + (int) std::lround (db / style.rangeDb * scale.getHeight());
        g.drawText (juce::String (-db) + " dB", scale.getRight() + 4, y - 9, 60, 18, juce::Justification::centredLeft);
    }

    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (style.title, plot.getX(), area.getY() + 4, plot.getWidth(), 22, juce::Justification::centredLeft);
    g.setFont (juce::Font (15.0f));
    g.drawText ("time", plot.getX(), plot.getBottom() + 28, plot.getWidth(), 20, juce::Justification::centred);
}
} // namespace dolm::spectrogram
