/*
 * An image button that draws one image at an opacity chosen from its own enabled flag and its
 * pressed state, and reports a completed click to a delegate. A click only counts when the release
 * lands inside the bounds while both the component and the button flag are enabled.
 */
#include "editor/widgets/MVButton.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
void MVButton::setImage (const juce::Image& newImage, int width, int height)
{
    image = newImage;
    drawWidth = width;
    drawHeight = height;
    repaint();
}

void MVButton::setButtonEnabled (bool shouldBeEnabled)
{
    if (buttonEnabled != shouldBeEnabled)
    {
        buttonEnabled = shouldBeEnabled;
        repaint();
    }
}

void MVButton::paint (juce::Graphics& g)
{
    // The disabled state wins over pressed, so a disabled button stays at 0.3 even while held.
    const float opacity = ! buttonEnabled ? 0.3f : (pressed ? 0.6f : 1.0f);
    const auto area = fitToHeight
        ? juce::Rectangle<float> (0.0f, 0.0f, (float) getHeight(), (float) getHeight())
        : juce::Rectangle<float> ((float) drawWidth, (float) drawHeight).withCentre (getLocalBounds().toFloat().getCentre());
    drawImageInto (g, image, area, opacity);
}

void MVButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    pressed = true;
    repaint();
}

void MVButton::mouseUp (const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    repaint();

    if (wasPressed && buttonEnabled && delegate != nullptr && isEnabled() && getLocalBounds().contains (e.getPosition()))
        delegate->buttonClicked (this);
}
} // namespace dolm
