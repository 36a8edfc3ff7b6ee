/*
 * A click button that tracks its own press state. mouseDown arms it only while it is enabled, and
 * mouseUp disarms and repaints it. The delegate gets buttonClicked only when the press was armed
 * and the release lands inside the bounds, so dragging out before releasing cancels the click.
 */
#include "editor/presets/PMSimpleButton.h"

namespace dolm
{
PMSimpleButton::PMSimpleButton (const juce::String& t, const PMLook::ButtonFaces& faces, int w, int h)
    : text (t), images (faces), drawWidth (w), drawHeight (h)
{
    setName (t);
}

void PMSimpleButton::setButtonEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;
    enabled = shouldBeEnabled;
    // Dropping the press means a release that arrives after re-enabling cannot count as a click.
    if (! enabled)
        pressed = false;
    repaint();
}

juce::Rectangle<float> PMSimpleButton::faceArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    // A zero or negative draw size makes the face fill the whole bounds.
    if (drawWidth <= 0 || drawHeight <= 0)
        return bounds;
    return bounds.withSizeKeepingCentre ((float) drawWidth, (float) drawHeight);
}

void PMSimpleButton::paint (juce::Graphics& g)
{
    // Disabled wins over pressed, so a disabled button never shows its pressed face.
    const auto& image = ! enabled ? images.disabled : pressed ? images.pressed : images.normal;
    const auto area = faceArea();

    if (image.isValid())
    {
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // No artwork: a flat face that still says what the button does.
    g.setColour (juce::Colour (pressed ? 0xff2f8f4f : 0xff4a4a4a).withMultipliedAlpha (enabled ? 1.0f : 0.4f));
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (enabled ? 1.0f : 0.4f));
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1);
}

void PMSimpleButton::mouseDown (const juce::MouseEvent&)
{
    if (! enabled)
        return;
    pressed = true;
    repaint();
}

void PMSimpleButton::mouseUp (const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    repaint();

    if (enabled && wasPressed && getLocalBounds().contains (e.getPosition()) && delegate != nullptr)
        delegate->buttonClicked (*this);
}
} // namespace dolm
