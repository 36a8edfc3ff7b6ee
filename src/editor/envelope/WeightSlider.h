#pragma once

#include "editor/widgets/MVSlider.h"

namespace dolm
{
/** A bipolar vertical slider for an envelope's weight: 0.5 is no weight; the bar grows up from
    the centre for positive weights and down for negative ones. */
class WeightSlider : public MVSlider
{
public:
    WeightSlider();

    /** Colour index 1 pitch, 2 dynamics, 3 vowel. */
    void setUp (int parameterIndex, int colourIndex, MVUICallback*);
    juce::Colour getBarColour() const noexcept { return barColour; }

    /** Bounds of the weight bar at the current value (component coordinates). */
    juce::Rectangle<int> getBarBounds() const;

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void resized() override {}

private:
    juce::Colour barColour { 0xff5990dc };
};
} // namespace dolm
