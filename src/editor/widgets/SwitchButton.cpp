/*
 * Shows one of two images for an on/off state and toggles it on a completed click, reporting the
 * new state to the delegate; setState changes it silently.
 */
#include "editor/widgets/SwitchButton.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
void SwitchButton::setImages (const juce::Image& on, const juce::Image& off)
{
    onImage = on;
    offImage = off;
    repaint();
}

void SwitchButton::setState (bool newState)
{
    if (state != newState)
    {
        state = newState;
        repaint();
    }
}

void SwitchButton::paint (juce::Graphics& g)
{
    drawImageInto (g, state ? onImage : offImage, getLocalBounds().toFloat(), pressed ? 0.8f : 1.0f);
}

void SwitchButton::mouseDown (const juce::MouseEvent&)
{
    // Without a delegate the switch neither dims nor toggles.
    if (delegate == nullptr || ! isEnabled())
        return;
    pressed = true;
    repaint();
}

void SwitchButton::mouseUp (const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    repaint();

    if (wasPressed && delegate != nullptr && isEnabled() && getLocalBounds().contains (e.getPosition()))
    {
        // Flipped before the call, so getState inside switchChanged already sees the new state.
        state = ! state;
        delegate->switchChanged (this, state);
    }
}
} // namespace dolm
