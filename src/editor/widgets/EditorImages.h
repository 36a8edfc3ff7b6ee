#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dolm
{
/** The embedded artwork image called `name`: the double-resolution form (name + "2x_png") when
    present, else name + "_png", decoded once through the image cache. A missing image gives a
    null image, which the widgets simply do not draw. */
juce::Image loadEditorImage (const juce::String& name);

/** Draws `image` scaled into `area` (nothing for a null image). */
void drawImageInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                    float opacity = 1.0f);
} // namespace dolm
