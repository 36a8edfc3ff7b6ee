/*
 * Builds a strip of four image tabs. Each tab keeps its own selected, marked and pressed state and
 * reports a completed click to the strip through TabDelegate. The strip is itself that delegate:
 * it updates selection or marks across its tabs, then forwards the report to its own delegate if
 * one is set. showSelected changes the selection without reporting it.
 */
#include "editor/widgets/Tabs.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
Tabs::Tab::Tab (int tabIndex, TabDelegate& owner)
    : index (tabIndex), strip (owner)
{
}

void Tabs::Tab::setImages (const juce::Image& normal, const juce::Image& active,
                           const juce::Image& hover, const juce::Image& mark)
{
    normalImage = normal;
    activeImage = active;
    hoverImage = hover;
    markImage = mark;
    repaint();
}

void Tabs::Tab::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void Tabs::Tab::setMarked (bool shouldBeMarked)
{
    if (marked != shouldBeMarked)
    {
        marked = shouldBeMarked;
        repaint();
    }
}

void Tabs::Tab::paint (juce::Graphics& g)
{
    // Selection beats the press: a held-down unselected tab shows the hover image, and a selected
    // tab always shows the active image.
    const auto& image = selected ? activeImage : (pressed ? hoverImage : normalImage);
    drawImageInto (g, image, getLocalBounds().toFloat());
    // Mark is a 10 x 10 square 5 px in from the bottom-right corner, at (49, 9) on a 64 x 24 tab.
    if (marked)
        drawImageInto (g, markImage, { (float) getWidth() - 15.0f, (float) getHeight() - 15.0f, 10.0f, 10.0f });
}

void Tabs::Tab::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    pressed = true;
    repaint();
}

void Tabs::Tab::mouseUp (const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    repaint();

    // Dragging off before release cancels the click.
    if (! wasPressed || ! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;

    // Command-click routes to marking instead of selecting.
    if (e.mods.isCommandDown())
        strip.tabCommandSelected (index);
    else
        strip.tabSelected (index);
}

//==============================================================================
Tabs::Tabs()
{
    for (int i = 0; i < numTabs; ++i)
    {
        tabs[(size_t) i] = std::make_unique<Tab> (i, *this);
        // Tab i starts at x = 64 i, so the strip spans 256 x 24.
        tabs[(size_t) i]->setBounds (i * tabWidth, 0, tabWidth, tabHeight);
        addAndMakeVisible (*tabs[(size_t) i]);
    }
}

void Tabs::setTabImages (int index, const juce::String& baseName, const juce::String& markName)
{
    // Out-of-range indices are ignored.
    if (juce::isPositiveAndBelow (index, numTabs))
        tabs[(size_t) index]->setImages (loadEditorImage (baseName), loadEditorImage (baseName + "_active"),
                                         loadEditorImage (baseName + "_hover"), loadEditorImage (markName));
}

void Tabs::showSelected (int index)
{
    // Clearing first leaves one tab selected, or none for an index such as -1.
    for (auto& tab : tabs)
        tab->setSelected (false);
    if (juce::isPositiveAndBelow (index, numTabs))
        tabs[(size_t) index]->setSelected (true);
}

int Tabs::getSelectedTab() const noexcept
{
    // Returns -1 when no tab is selected.
    for (int i = 0; i < numTabs; ++i)
        if (tabs[(size_t) i]->isSelected())
            return i;
    return -1;
}

void Tabs::tabSelected (int index)
{
    // The strip shows the selection before its delegate hears of it.
    showSelected (index);
    if (delegate != nullptr)
        delegate->tabSelected (index);
}

void Tabs::tabCommandSelected (int index)
{
    // Marks only the given tab and leaves the selection alone; an out-of-range index clears every
    // mark.
    for (int i = 0; i < numTabs; ++i)
        tabs[(size_t) i]->setMarked (i == index);
    if (delegate != nullptr)
        delegate->tabCommandSelected (index);
}
} // namespace dolm
