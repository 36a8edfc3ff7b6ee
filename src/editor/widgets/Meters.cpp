/*
 * Draws a row or column of LED images whose colour and on/off state come from how far the level
 * sits above each LED's threshold. setLevel repaints only when the lit count changes, and paint
 * picks each LED's image by its Led value.
 */
#include "editor/widgets/Meters.h"

#include "editor/widgets/EditorImages.h"

#include <cmath>

namespace dolm
{
Meters::Meters()
{
    images = { loadEditorImage ("led_master_off"), loadEditorImage ("led_master_green"),
               loadEditorImage ("led_master_yellow"), loadEditorImage ("led_master_red") };
    // Clicks pass through to whatever lies beneath the meter.
    setInterceptsMouseClicks (false, false);
}

float Meters::thresholdOf (int index, int count) noexcept
{
    // Rises with index from -100 dB at LED 0; of 22 LEDs the top one sits at about +2.6 dB.
    return std::sqrt ((float) index / (float) count) * 105.0f - 100.0f;
}

Meters::Led Meters::getLed (int index) const noexcept
{
    const float threshold = thresholdOf (index, ledCount);
    if (! (level - 2.0f > threshold && level > -99.9f))
        return Led::off;
    // Thresholds only rise, so lit LEDs form a prefix; of 22, indices 16..18 are yellow and 19..21
    // red.
    if (threshold > -3.0f)
        return Led::red;
    if (threshold > -13.0f)
        return Led::yellow;
    return Led::green;
}

void Meters::setLevel (float decibels)
{
    level = decibels;
    if (const int lit = getLitCount(); lit != shownLitCount)
    {
        shownLitCount = lit;
        repaint();
    }
}

int Meters::getLitCount() const noexcept
{
    int lit = 0;
    while (lit < ledCount && getLed (lit) != Led::off)
        ++lit;
    return lit;
}

void Meters::paint (juce::Graphics& g)
{
    const float length = (float) (horizontal ? getWidth() : getHeight());
    // ledCount is at least 2, so this never divides by zero; the last LED ends flush with the far
    // edge.
    const float spacing = (length - (float) ledSize) / (float) (ledCount - 1);
    const float size = (float) ledSize;

    for (int i = 0; i < ledCount; ++i)
    {
        const float offset = (float) i * spacing;
        const auto area = horizontal ? juce::Rectangle<float> (offset, 0.0f, size, size)
                                     : juce::Rectangle<float> (0.0f, length - size - offset, size, size);
        drawImageInto (g, images[(size_t) getLed (i)], area);
    }
}
} // namespace dolm
