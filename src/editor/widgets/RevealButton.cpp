/*
 * Draws a drop-down's closed field and turns clicks into Listener calls. A press and release
 * inside asks to reveal. Clicks on the previous and next steppers arrive through
 * MVButton::Delegate, and after each one the steppers' enabled state is read again from
 * canGoPrevious and canGoNext. The field shows either its icon alone or the text with an arrow at
 * the right.
 */
#include "editor/widgets/RevealButton.h"

#include "editor/widgets/EditorFonts.h"
#include "editor/widgets/EditorImages.h"

namespace dolm
{
namespace
{
// Side of the arrow's square at the right edge; the text area is trimmed by the same width.
constexpr int arrowSize = 24;
// Width of each stepper strip, at the left and right edges.
constexpr int stepStripWidth = 14;
} // namespace

RevealButton::RevealButton (Listener& l) : listener (l)
{
    // Routes both steppers' clicks to buttonClicked.
    previousButton.setDelegate (this);
    nextButton.setDelegate (this);
}

void RevealButton::setText (const juce::String& newText)
{
    if (text != newText)
    {
        text = newText;
        repaint();
    }
}

void RevealButton::setIcon (const juce::Image& newIcon)
{
    if (icon != newIcon)
    {
        icon = newIcon;
        repaint();
    }
}

void RevealButton::setArrowImage (const juce::Image& arrow)
{
    arrowImage = arrow;
    repaint();
}

void RevealButton::updateStepButtons()
{
    previousButton.setButtonEnabled (listener.canGoPrevious());
    nextButton.setButtonEnabled (listener.canGoNext());
}

void RevealButton::paint (juce::Graphics& g)
{
    const float opacity = pressed ? 0.8f : 1.0f;
    const auto bounds = getLocalBounds().toFloat();

    if (showsIcon)
    {
        // An icon field is as small as its icon; the arrow would cover it.
        drawImageInto (g, icon, bounds, opacity);
        return;
    }

    g.setOpacity (opacity);
    // dark picks near-black text, otherwise near-white, dimmed while pressed.
    g.setColour (juce::Colour (dark ? 0xff101010 : 0xfff0f0f0).withMultipliedAlpha (opacity));
    g.setFont (EditorFonts::get (0, 14.0f));
    g.drawText (text, bounds.withTrimmedLeft (4.0f).withTrimmedRight ((float) arrowSize),
                juce::Justification::centredLeft, true);

    // Arrow centred 12 px in from the right edge.
    const auto arrowArea = juce::Rectangle<float> ((float) arrowSize, (float) arrowSize)
                               .withCentre ({ bounds.getRight() - arrowSize * 0.5f, bounds.getCentreY() });
    drawImageInto (g, arrowImage, arrowArea, opacity);
}

void RevealButton::resized()
{
    previousButton.setBounds (0, 0, stepStripWidth, getHeight());
    nextButton.setBounds (getWidth() - stepStripWidth, 0, stepStripWidth, getHeight());
}

void RevealButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    pressed = true;
    repaint();
}

void RevealButton::mouseUp (const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    repaint();

    // Fires only for a press that began here on an enabled field and ended inside; pressed is
    // cleared either way, so the dimming never sticks.
    if (wasPressed && isEnabled() && getLocalBounds().contains (e.getPosition()))
        listener.revealClicked();
}

void RevealButton::buttonClicked (MVButton* button)
{
    if (button == &previousButton)
        listener.previousClicked();
    else if (button == &nextButton)
        listener.nextClicked();
    // Read again after each step, because a step can change whether another is possible.
    updateStepButtons();
}
} // namespace dolm
