/*
 * Shows a dismissable failure message centred over its parent, drawn like the delete confirmation
 * but with a 300 × 130 box. The owner sets the text and adds the notice. OK only removes it, and
 * no one is notified.
 */
#include "editor/presets/PMNotice.h"

namespace dolm
{
PMNotice::PMNotice (const PMLook& look)
    : okButton ("OK", {}, 48, 24) // no artwork of its own: the plain face with its caption
{
    titleLabel.setFont (look.titleFont);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    messageLabel.setFont (look.messageFont.withHeight (14.0f));
    messageLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    messageLabel.setJustificationType (juce::Justification::topLeft);
    // A line that is too long may be squeezed to 80 % of its width before the label truncates it.
    messageLabel.setMinimumHorizontalScale (0.8f);
    for (auto* label : { &titleLabel, &messageLabel })
    {
        label->setBorderSize ({});
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    okButton.setDelegate (this);
    addAndMakeVisible (okButton);
}

void PMNotice::setText (const juce::String& title, const juce::String& message)
{
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
}

void PMNotice::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xaa));
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (box().toFloat(), 4.0f);
}

void PMNotice::resized()
{
    const auto b = box();
    // In a 600 × 400 notice the box starts at (150, 135). That puts OK at (392, 231), its right
    // edge 10 px inside the box.
    const int a = b.getX(), c = b.getY();
    titleLabel.setBounds (a + 10, c + 10, 280, 22);
    messageLabel.setBounds (a + 10, c + 40, 280, 51); // three lines of 17 px
    okButton.setBounds (a + 242, c + 96, 48, 24);
}

void PMNotice::buttonClicked (PMSimpleButton&)
{
    // A notice that has no parent is simply left as it is.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
} // namespace dolm
