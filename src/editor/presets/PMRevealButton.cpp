/*
 * Shows the current preset name centred between two square arrow buttons. A release on the name
 * calls revealClicked. An arrow calls previousClicked or nextClicked only when the delegate agrees
 * through canGoPrevious or canGoNext.
 */
#include "editor/presets/PMRevealButton.h"

namespace dolm
{
PMRevealButton::PMRevealButton (const PMLook& look)
    : font (look.barFont),
      previousButton ("<", look.arrowLeft, 32, 32),
      nextButton (">", look.arrowRight, 32, 32)
{
    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->setDelegate (this);
        addAndMakeVisible (*arrow);
    }
}

void PMRevealButton::setPreset (const juce::String& newName, bool isValid)
{
    name = newName;
    valid = isValid;
    repaint();
}

void PMRevealButton::setArrowsEnabled (bool previous, bool next)
{
    previousButton.setButtonEnabled (previous);
    nextButton.setButtonEnabled (next);
}

void PMRevealButton::resized()
{
    // The arrows are squares as tall as the bar, one at each end; the name is drawn across the
    // full width beneath them.
    const int side = getHeight();
    previousButton.setBounds (0, 0, side, side);
    nextButton.setBounds (getWidth() - side, 0, side, side);
}

void PMRevealButton::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    // While the bar is held down, the name is drawn at 70 % alpha.
    g.setColour (getNameColour().withMultipliedAlpha (pressed ? 0.7f : 1.0f));
    g.setFont (font);
    g.drawText (name, getLocalBounds(), juce::Justification::centred, true);
}

void PMRevealButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    // Only a release inside the bar fires; the pressed look is cleared either way.
    if (getLocalBounds().contains (e.getPosition()) && delegate != nullptr)
        delegate->revealClicked();
}

void PMRevealButton::buttonClicked (PMSimpleButton& button)
{
    if (delegate == nullptr)
        return;
    // The delegate is asked again at click time, so a click is dropped when it refuses, even if
    // the arrow still looks enabled.
    if (&button == &previousButton && delegate->canGoPrevious())
        delegate->previousClicked();
    else if (&button == &nextButton && delegate->canGoNext())
        delegate->nextClicked();
}
} // namespace dolm
