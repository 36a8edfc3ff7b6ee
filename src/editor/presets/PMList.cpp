/*
 * Builds the scrollable text-row lists. PMList owns its Item rows and places each at its index ×
 * 24 px. A click on a row reaches the list through PMListItemDelegate; the list then marks that
 * row alone and passes the click on to its own Delegate together with its list id. A row's trash
 * button goes the same way but leaves the selection unchanged. PMScrollableList shows a PMList it
 * does not own inside a viewport with thin scroll bars drawn by ScrollerLookAndFeel.
 * updateListSize must be called after the viewport is sized so the list follows its size.
 */
#include "editor/presets/PMList.h"

namespace dolm
{
//==============================================================================
PMList::Item::Item (PMListItemDelegate& o, const PMLook& look, const juce::String& t, int i, bool withButton)
    : owner (o), text (t), index (i), font (look.rowFont)
{
    // The trash button exists only on deletable rows; hasButton and the narrower text area both
    // depend on it staying null otherwise.
    if (withButton)
    {
        trash = std::make_unique<PMSimpleButton> ("Delete", look.trash, 18, 18);
        trash->setDelegate (this);
        addAndMakeVisible (*trash);
    }
}

void PMList::Item::setSelected (bool shouldBeSelected)
{
    // Leaving an unchanged row alone avoids repainting every row on each selectOnly.
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void PMList::Item::paint (juce::Graphics& g)
{
    if (selected)
        g.fillAll (juce::Colour (0xff555555));

    g.setColour (juce::Colours::white);
    g.setFont (font);
    // With a button the text stops 20 px short of the right edge, where resized puts the button.
    // For example, a 200-px row draws text from x 5 to 180 (width 175), with an ellipsis when it
    // is too long.
    const int textRight = trash != nullptr ? getWidth() - 20 : getWidth();
    g.drawText (text, 5, 0, textRight - 5, getHeight(), juce::Justification::centredLeft, true);
}

void PMList::Item::resized()
{
    if (trash != nullptr)
        trash->setBounds (getWidth() - 20, 0, 20, getHeight());
}

int PMList::Item::scrollPosition() const
{
    // The offset comes from the nearest enclosing viewport; outside one it is 0, so press and
    // release always compare equal.
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        return viewport->getViewPositionY();
    return 0;
}

void PMList::Item::mouseDown (const juce::MouseEvent&)
{
    scrollAtPress = scrollPosition();
}

void PMList::Item::mouseUp (const juce::MouseEvent& e)
{
    // A press that scrolled the list is a scroll, not a choice.
    const bool scrolled = std::abs (scrollPosition() - scrollAtPress) >= 2;
    // Press and release must both lie inside the row, and an already selected row ignores the
    // click. For the scroll test, a press at offset 100 with a release at 101 is a click, while a
    // release at 102 or 98 counts as a scroll.
    if (getLocalBounds().contains (e.getPosition()) && getLocalBounds().contains (e.getMouseDownPosition())
        && ! selected && ! scrolled)
        owner.itemClicked (index);
}

//==============================================================================
PMList::PMList (int id, const PMLook& l) : listId (id), look (l) {}

void PMList::clear()
{
    items.clear();
    repaint();
}

void PMList::addItem (const juce::String& text, bool hasButton, bool selected)
{
    // A row's index is its position in the list, so rows are only appended; resized then places
    // this one at index × 24.
    auto item = std::make_unique<Item> (*this, look, text, (int) items.size(), hasButton);
    item->setSelected (selected);
    addAndMakeVisible (*item);
    items.push_back (std::move (item));
    resized();
}

PMList::Item* PMList::getItem (int index) noexcept
{
    // Any index out of range, including -1, gives nullptr.
    return juce::isPositiveAndBelow (index, items.size()) ? items[(size_t) index].get() : nullptr;
}

void PMList::selectOnly (int index)
{
    for (auto& item : items)
        item->setSelected (item->getIndex() == index);
}

int PMList::getSelectedIndex() const noexcept
{
    for (auto& item : items)
        if (item->isSelected())
            return item->getIndex();
    return -1;
}

void PMList::updateSize (int viewportWidth, int viewportHeight)
{
    // The width leaves 8 px for the scroll bar. The height is at least the viewport's less 5, so
    // "[EMPTY]" stays centred, and it grows when the rows need more. A 200 × 300 viewport with 5
    // rows gives 192 × 295; with 20 rows it gives 192 × 480, and the viewport then scrolls.
    setSize (juce::jmax (0, viewportWidth - 8), juce::jmax (viewportHeight - 5, rowHeight * getNumItems()));
    resized();
}

void PMList::resized()
{
    for (auto& item : items)
        item->setBounds (0, item->getIndex() * rowHeight, getWidth(), rowHeight);
}

void PMList::paint (juce::Graphics& g)
{
    // The placeholder is drawn only when the list has no rows at all.
    if (! items.empty())
        return;
    g.setColour (juce::Colour (0xff202020));
    g.setFont (look.rowFont);
    g.drawText ("[EMPTY]", getLocalBounds(), juce::Justification::centred, false);
}

void PMList::itemClicked (int index)
{
    // The row is marked before the delegate is told, so getSelectedIndex already returns it inside
    // the callback.
    selectOnly (index);
    if (delegate != nullptr)
        delegate->itemClicked (listId, index);
}

void PMList::itemButtonClicked (int index)
{
    if (delegate != nullptr)
        delegate->itemButtonClicked (listId, index);
}

//==============================================================================
void ScrollerLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const auto track = juce::Rectangle<int> (x, y, width, height).toFloat();
    g.setColour (juce::Colour (0xff4e4e4e));
    g.fillRoundedRectangle (track, 2.0f);

    // The thumb spans the track's full thickness and moves only along the scrolling axis.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    g.setColour (juce::Colour (0xffcccccc));
    g.fillRoundedRectangle (thumb.toFloat(), 2.0f);
}

//==============================================================================
PMScrollableList::PMScrollableList (PMList& l) : list (l)
{
    setLookAndFeel (&scrollerLook);
    setScrollBarsShown (true, false);
    setScrollBarThickness (4);
    // false: the viewport does not delete the list.
    setViewedComponent (&list, false);
}

PMScrollableList::~PMScrollableList()
{
    // Detaching the list and clearing the look-and-feel here leaves nothing referring to
    // scrollerLook, a member destroyed after this body.
    setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void PMScrollableList::updateListSize()
{
    list.updateSize (getWidth(), getHeight());
}
} // namespace dolm
