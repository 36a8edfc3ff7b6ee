#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace dolm
{
/** The soft shadow around a pop-up: eight pieces, 11-px corner squares with the edges stretched
    between them. */
class ShadowFrame
{
public:
    /** Loads "modal_shadow_N" … "modal_shadow_NW". */
    ShadowFrame();

    void paint (juce::Graphics&, juce::Rectangle<int> bounds) const;

private:
    // N, NE, E, SE, S, SW, W, NW
    std::array<juce::Image, 8> pieces;
};
} // namespace dolm
