/*
 * A row or column of image buttons that stands for one normalised parameter. Each child button
 * knows only its index and reports a click to the group through RadioButtonDelegate. The group
 * then marks the selection, converts the index to a value and sends it to the callback inside one
 * begin/end gesture. Values read back from the parameter pass through setValue, which only marks a
 * button and never reports.
 */
#include "editor/widgets/MVRadioButtons.h"

#include "editor/widgets/EditorImages.h"

#include <cmath>

namespace dolm
{
MVRadioButtons::RadioButton::RadioButton (int buttonIndex, RadioButtonDelegate& owner)
    : index (buttonIndex), group (owner)
{
}

void MVRadioButtons::RadioButton::setImages (const juce::Image& normal, const juce::Image& active, const juce::Image& hover)
{
    normalImage = normal;
    activeImage = active;
    hoverImage = hover;
    repaint();
}

void MVRadioButtons::RadioButton::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void MVRadioButtons::RadioButton::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // The selected image wins over hover, so hovering over the selected button changes nothing.
    if (selected)
        drawImageInto (g, activeImage, area);
    else if (hovering)
        drawImageInto (g, hoverImage, area, pressed ? 0.7f : 1.0f);
    else
        drawImageInto (g, normalImage, area);
}

void MVRadioButtons::RadioButton::mouseEnter (const juce::MouseEvent&) { hovering = true; repaint(); }
void MVRadioButtons::RadioButton::mouseExit (const juce::MouseEvent&) { hovering = false; repaint(); }

void MVRadioButtons::RadioButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    pressed = true;
    repaint();
}

void MVRadioButtons::RadioButton::mouseUp (const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    repaint();

    // A release on the already selected button, or outside this button, reports nothing.
    if (wasPressed && ! selected && isEnabled() && getLocalBounds().contains (e.getPosition()))
        group.radioButtonSelected (index);
}

//==============================================================================
void MVRadioButtons::addButton (const juce::Image& normal, const juce::Image& active, const juce::Image& hover,
                                int width, int height)
{
    // Buttons past maxButtons are dropped silently, along with their sizes.
    if (buttons.size() >= (size_t) maxButtons)
        return;

    auto button = std::make_unique<RadioButton> ((int) buttons.size(), *this);
    button->setImages (normal, active, hover);
    addAndMakeVisible (*button);
    buttons.push_back (std::move (button));
    buttonSizes.push_back ({ width, height });
    // Layout and selection are refreshed so the new button gets bounds and shows as selected if
    // its index is the current one.
    resized();
    showSelected (selectedIndex);
}

void MVRadioButtons::addButton (const juce::String& baseName, int width, int height)
{
    addButton (loadEditorImage (baseName), loadEditorImage (baseName + "_active"),
               loadEditorImage (baseName + "_hover"), width, height);
}

void MVRadioButtons::setValue (bool shouldRepaint, float newValue)
{
    value = newValue;
    const int count = getNumButtons();
    if (count > 0)
        showSelected (juce::jlimit (0, count - 1, (int) std::floor (newValue * (float) count + 0.5f))); // halves round up
    if (shouldRepaint)
        repaint();
}

void MVRadioButtons::selectIndex (int index)
{
    radioButtonSelected (index);
}

void MVRadioButtons::radioButtonSelected (int index)
{
    const int count = getNumButtons();
    // Without a callback, or for an out-of-range index, nothing changes, not even the highlight.
    if (callback == nullptr || ! juce::isPositiveAndBelow (index, count))
        return;

    showSelected (index);
    value = (float) index / (float) count;
    callback->beginGesture (parameterIndex);
    callback->valueChanged (this, parameterIndex, value);
    callback->endGesture (parameterIndex);
}

void MVRadioButtons::showSelected (int index)
{
    selectedIndex = index;
    for (auto& button : buttons)
        button->setSelected (button->getIndex() == index);
}

void MVRadioButtons::resized()
{
    // Buttons are stacked from the top left, each at its own size, with spacing pixels between
    // them along the chosen axis.
    int x = 0, y = 0;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto size = buttonSizes[i];
        buttons[i]->setBounds (x, y, size.x, size.y);
        if (vertical)
            y += size.y + spacing;
        else
            x += size.x + spacing;
    }
}
} // namespace dolm
