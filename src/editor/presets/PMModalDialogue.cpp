/*
 * Shows a centred delete confirmation. prepare stores a context (tag, category, index), and the
 * dialogue hands it back unchanged when either button closes it. The owner calls prepare and then
 * adds the dialogue; a click removes it from its parent first and only then tells the delegate.
 */
#include "editor/presets/PMModalDialogue.h"

namespace dolm
{
PMModalDialogue::PMModalDialogue (const PMLook& look)
    : cancelButton ("Cancel", look.cancel, 48, 24),
      deleteButton ("Delete", look.deleteFaces, 48, 24)
{
    titleLabel.setFont (look.titleFont);
    messageLabel.setFont (look.messageFont);
    for (auto* label : { &titleLabel, &messageLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBorderSize ({});
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    for (auto* button : { &cancelButton, &deleteButton })
    {
        button->setDelegate (this);
        addAndMakeVisible (*button);
    }
}

void PMModalDialogue::prepare (int newTag, const juce::String& title, const juce::String& message, int c, int i)
{
    tag = newTag;
    category = c;
    index = i;
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
}

void PMModalDialogue::paint (juce::Graphics& g)
{
    // The whole component is dimmed so it shades the browser beneath; only the box itself is
    // opaque grey.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xaa));
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (box().toFloat(), 4.0f);
}

void PMModalDialogue::resized()
{
    const auto b = box();
    // Children are placed relative to the 250 × 120 box centred in the component. In a 600 × 400
    // dialogue the box starts at (175, 140), which puts Cancel at (309, 226) and Delete at (367,
    // 226).
    const int a = b.getX(), c = b.getY();
    titleLabel.setBounds (a + 5, c + 10, 240, 20);
    messageLabel.setBounds (a + 5, c + 45, 240, 15);
    cancelButton.setBounds (a + 134, c + 86, 48, 24);
    deleteButton.setBounds (a + 192, c + 86, 48, 24);
}

void PMModalDialogue::buttonClicked (PMSimpleButton& button)
{
    // Any button other than Delete counts as cancelled.
    const bool confirmed = &button == &deleteButton;
    // Removal comes first, so the dialogue is no longer a child when the delegate runs.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    if (delegate != nullptr)
        delegate->dialogueClosed (tag, confirmed, category, index);
}
} // namespace dolm
