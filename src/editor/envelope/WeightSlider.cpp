/*
 * Draws a bipolar weight bar and turns vertical drags into value changes. setUp binds the
 * parameter and loads its current value. getBarBounds derives the bar from the value around the
 * track's centre, and mouseDrag moves the value and reports it through the callback.
 */
#include "editor/envelope/WeightSlider.h"

namespace dolm
{
namespace
{
// Index 1 and any unknown index give the pitch blue.
juce::Colour weightColour (int colourIndex)
{
    switch (colourIndex)
    {
        case 2: return juce::Colour (0xff84ad4f);
        case 3: return juce::Colour (0xffce9a3e);
        default: return juce::Colour (0xff5990dc);
    }
}
} // namespace

WeightSlider::WeightSlider()
{
    setHorizontal (false);
    // Starts at 0.5, which means no weight.
    value = 0.5f;
}

void WeightSlider::setUp (int index, int colourIndex, MVUICallback* cb)
{
    setParameterIndex (index);
    barColour = weightColour (colourIndex);
    setCallback (cb);
    // Without a callback the value stays at 0.5.
    if (cb != nullptr)
        setValue (cb->getParameterValue (index));
}

juce::Rectangle<int> WeightSlider::getBarBounds() const
{
    const int span = getHeight() - 6;
    // Example: height 106 gives span 100 and centre 53. Value 0.75 gives offset 25 and a bar from
    // y 28 down to 54. Value 0.25 starts at 53 and grows down. The extra pixel keeps a line
    // visible at 0.5.
    const float offset = std::abs (getValue() - 0.5f) * (float) span;
    const float centre = 0.5f * (float) span + 3.0f;
    const float top = getValue() > 0.5f ? centre - offset : centre;
    return juce::Rectangle<float> ((float) (getWidth() / 2 - 7), top, 8.0f, offset + 1.0f).toNearestInt();
}

void WeightSlider::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff404040));
    g.fillRect (getWidth() / 2 - 7, 3, 8, getHeight() - 6);
    g.setColour (barColour);
    g.fillRect (getBarBounds());
}

void WeightSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! acceptsMouse())
        return;

    const auto position = e.getPosition();
    // The drag is scaled to the height, but never to less than 60 px. A 100 px slider moves 0.1
    // per 10 px, or 0.01 with Alt.
    float step = (float) (position.y - lastDragPosition.y) / (float) juce::jmax (60, getHeight());
    if (e.mods.isAltDown())
        step *= 0.1f;
    lastDragPosition = position;

    // The step is subtracted because dragging up gives a negative y change, which must raise the
    // value.
    const float newValue = juce::jlimit (0.0f, 1.0f, getValue() - step);
    setValue (false, newValue);
    callback->valueChanged (this, getParameterIndex(), newValue);
    repaint();
}
} // namespace dolm
