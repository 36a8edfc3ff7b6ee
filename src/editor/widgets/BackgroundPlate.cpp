/*
 * Paints a translucent black cover and reports presses to its listener, but only while it is
 * enabled.
 */
#include "editor/widgets/BackgroundPlate.h"

namespace dolm
{
BackgroundPlate::BackgroundPlate (Listener& l) : listener (l) {}

void BackgroundPlate::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x3d000000));
}

void BackgroundPlate::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled())
        listener.plateClicked();
}
} // namespace dolm
