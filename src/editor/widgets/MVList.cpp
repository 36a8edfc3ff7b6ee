/*
 * A drop-down whose field (a RevealButton) stays in the owner, while the list panel lives inside a
 * BackgroundPlate that is attached over the whole owner on opening and detached on close.
 * Selections from setup or polling go through setSelectedIndex, which does not notify. The field's
 * step buttons and panel clicks go through choose, which does notify the delegate. entryAt and the
 * paint methods share one geometry, either evenly split text rows or four icon columns, so they
 * must change together.
 */
#include "editor/widgets/MVList.h"

#include "editor/widgets/EditorFonts.h"
#include "editor/widgets/EditorImages.h"

#include <cmath>

namespace dolm
{
namespace
{
// Each shadow corner image fills an 11-pixel square, and the edge images stretch between the
// corners.
constexpr int shadowCorner = 11;
constexpr int rowMargin = 17; // above the first and below the last text row
const juce::Colour panelColour { 0xffeeeeee };
const juce::Colour highlightColour { 0xccffffff };
const juce::Colour entryTextColour { 0xff0a0f15 };

// N, NE, E, SE, S, SW, W, NW
const char* const shadowNames[] = { "modal_shadow_N", "modal_shadow_NE", "modal_shadow_E", "modal_shadow_SE",
                                    "modal_shadow_S", "modal_shadow_SW", "modal_shadow_W", "modal_shadow_NW" };
} // namespace

MVList::MVList()
{
    for (size_t i = 0; i < shadowImages.size(); ++i)
        shadowImages[i] = loadEditorImage (shadowNames[i]);

    field.setArrowImage (loadEditorImage ("btn_dropdown_arrow"));
    field.setText ("unknown");
    // The panel stays a child of the plate for its whole life; opening only attaches the plate to
    // the owner.
    plate.addAndMakeVisible (*this);
}

MVList::~MVList()
{
    close();
    plate.removeChildComponent (this);
}

void MVList::setup (int newListId, const juce::StringArray& newEntries, int selected, bool isDark)
{
    listId = newListId;
    entries = newEntries;
    dark = isDark;
    field.setDark (dark);
    field.setArrowImage (loadEditorImage (dark ? "btn_dropdown_arrow_dark" : "btn_dropdown_arrow"));
    setSelectedIndex (selected);
}

void MVList::setIcons (const juce::StringArray& iconNames, const juce::String& titleName,
                       int width, int height, bool showIconInField)
{
    iconPanel = true;
    for (int i = 0; i < (int) icons.size(); ++i)
    {
        icons[(size_t) i] = loadEditorImage (iconNames[i]);
        activeIcons[(size_t) i] = loadEditorImage (iconNames[i] + "_active");
    }
    titleImage = loadEditorImage (titleName);
    titleWidth = width;
    titleHeight = height;
    iconInField = showIconInField;
    field.setShowsIcon (iconInField);
    showSelectedInField();
    repaint();
}

void MVList::setSelectedIndex (int index)
{
    // Polled every tick by the editor: only a different selection is drawn again.
    const int newIndex = juce::isPositiveAndBelow (index, entries.size()) ? index : -1;
    const bool changed = newIndex != selectedIndex;
    selectedIndex = newIndex;
    showSelectedInField();
    if (changed)
        repaint();
}

void MVList::setCustomText (const juce::String& text)
{
    // Only a lost highlight needs a repaint; the field text is set either way.
    const bool changed = selectedIndex != -1;
    selectedIndex = -1;
    field.setText (text);
    field.setIcon ({});
    if (changed)
        repaint();
}

void MVList::showSelectedInField()
{
    // With no selection the field keeps whatever it showed before, such as the initial "unknown"
    // or a custom text.
    if (selectedIndex < 0)
        return;

    field.setText (entries[selectedIndex]);
    if (iconInField && selectedIndex < (int) icons.size())
        field.setIcon (icons[(size_t) selectedIndex]);
    field.updateStepButtons();
}

void MVList::choose (int index, bool notify)
{
    selectedIndex = index;
    showSelectedInField();
    repaint();
    if (notify && delegate != nullptr)
        delegate->listValueChanged (listId, index);
}

void MVList::selectNext()
{
    // With nothing selected (-1) and three entries, canGoNext checks -1 < 2, so next selects entry
    // 0.
    if (canGoNext())
        choose (selectedIndex + 1, true);
}

void MVList::selectPrevious()
{
    if (canGoPrevious())
        choose (selectedIndex - 1, true);
}

void MVList::toggleOpen()
{
    if (open)
    {
        close();
        return;
    }
    // Without an owner there is nowhere to place the plate, so the panel does not open.
    if (owner == nullptr)
        return;

    owner->addAndMakeVisible (plate);
    // The plate covers the owner from its origin, so the delegate's rectangle in owner coordinates
    // also serves as the panel's bounds inside the plate.
    plate.setBounds (owner->getLocalBounds());
    if (delegate != nullptr)
        setBounds (delegate->getListBounds (listId).toNearestInt());
    pressedEntry = -1;
    open = true;
}

void MVList::close()
{
    // When already closed, the plate has no parent and only the flags are reset, which the
    // destructor relies on.
    if (auto* parent = plate.getParentComponent())
        parent->removeChildComponent (&plate);
    open = false;
    pressedEntry = -1;
}

int MVList::entryAt (juce::Point<int> position) const
{
    if (iconPanel)
    {
        // Icon hit boxes are 52 pixels wide around each column's centre and run from y 60 to 102.
        // With width 300 the spacing is 60, so icon 0 takes x 34 to 86.
        const int g = iconSpacing();
        for (int i = 0; i < (int) icons.size(); ++i)
        {
            const float left = (float) (i * g + 30) + (float) g / 2.0f - 26.0f;
            if ((float) position.x >= left && (float) position.x < left + 52.0f
                && position.y >= 60 && position.y < 102)
                return i;
        }
        return -1;
    }

    const int rowSpan = getHeight() - 2 * rowMargin;
    if (rowSpan <= 0 || entries.isEmpty())
        return -1;
    // Height 150 with four entries gives a 116-pixel span, so y 50 maps to floor(4 x 33 / 116) =
    // 1. A y inside the top margin gives a negative entry, which is rejected below.
    const int entry = (int) std::floor ((float) entries.size() * (float) (position.y - rowMargin) / (float) rowSpan);
    return juce::isPositiveAndBelow (entry, entries.size()) ? entry : -1;
}

void MVList::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // The pressed entry is kept so that mouseUp can require the release on the same entry and
    // paint can highlight it in the meantime.
    pressedEntry = entryAt (e.getMouseDownPosition());
    repaint();
}

void MVList::mouseUp (const juce::MouseEvent& e)
{
    const int pressed = pressedEntry;
    pressedEntry = -1;
    repaint();

    // A release on another entry, or off every entry, selects nothing.
    if (pressed < 0 || ! isEnabled() || entryAt (e.getPosition()) != pressed)
        return;

    // A new entry notifies and keeps the panel open, while clicking the already selected one
    // closes it without notifying.
    if (pressed != selectedIndex)
        choose (pressed, true);
    else
        close();
}

//==============================================================================
void MVList::paint (juce::Graphics& g)
{
    paintShadow (g);
    g.setColour (panelColour);
    g.fillRoundedRectangle (10.0f, 10.0f, (float) getWidth() - 20.0f, (float) getHeight() - 20.0f, 2.0f);

    if (iconPanel)
        paintIconEntries (g);
    else
        paintTextEntries (g);
}

void MVList::paintShadow (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight(), c = (float) shadowCorner;
    const juce::Rectangle<float> areas[] = {
        { c, 0.0f, w - 2 * c, c },          // N
        { w - c, 0.0f, c, c },              // NE
        { w - c, c, c, h - 2 * c },         // E
        { w - c, h - c, c, c },             // SE
        { c, h - c, w - 2 * c, c },         // S
        { 0.0f, h - c, c, c },              // SW
        { 0.0f, c, c, h - 2 * c },          // W
        { 0.0f, 0.0f, c, c },               // NW
    };
    for (size_t i = 0; i < shadowImages.size(); ++i)
        drawImageInto (g, shadowImages[i], areas[i]);
}

void MVList::paintTextEntries (juce::Graphics& g)
{
    if (entries.isEmpty())
        return;

    const float width = (float) getWidth();
    // This is the same row split as entryAt, so the highlights line up with the hit tests.
    const float rowHeight = (float) (getHeight() - 2 * rowMargin) / (float) entries.size();
    g.setFont (EditorFonts::get (0, 14.0f));
    for (int i = 0; i < entries.size(); ++i)
    {
        const float top = (float) rowMargin + (float) i * rowHeight;
        if (i == selectedIndex || i == pressedEntry)
        {
            g.setColour (highlightColour);
            g.fillRoundedRectangle (20.0f, top, width - 40.0f, rowHeight, 2.0f);
        }
        g.setColour (entryTextColour);
        g.drawText (entries[i], juce::Rectangle<float> (25.0f, top, width - 40.0f, rowHeight),
                    juce::Justification::centredLeft, true);
    }
}

void MVList::paintIconEntries (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    drawImageInto (g, titleImage, { (width - (float) titleWidth) * 0.5f, 27.0f, (float) titleWidth, (float) titleHeight });

    const int spacing = iconSpacing();
    g.setFont (EditorFonts::get (0, 13.0f));
    g.setColour (entryTextColour);
    for (int i = 0; i < (int) icons.size(); ++i)
    {
        const bool active = i == selectedIndex || i == pressedEntry;
        // Each icon is 32 pixels wide, centred in its column inside the 52-pixel hit box that
        // entryAt uses; labels span the full column width.
        const float left = (float) (i * spacing + 30) + (float) spacing / 2.0f - 16.0f;
        drawImageInto (g, active ? activeIcons[(size_t) i] : icons[(size_t) i], { left, 65.0f, 32.0f, 32.0f });
        g.drawText (entries[i], juce::Rectangle<float> ((float) (i * spacing + 30), height - 55.0f, (float) spacing, 30.0f),
                    juce::Justification::centredBottom, true);
    }
}
} // namespace dolm
