/*
 * Declares the row list and its scrolling wrapper. Rows talk upward through PMListItemDelegate,
 * which PMList implements privately. The list reports to its Delegate with its list id, so one
 * delegate can serve several lists. Each Item keeps its own index, text and selection.
 * PMScrollableList holds only a reference, so its list must outlive it.
 */
#pragma once

#include "editor/presets/PMSimpleButton.h"

#include <memory>
#include <vector>

namespace dolm
{
/** What a list row tells its list. */
class PMListItemDelegate
{
public:
    virtual ~PMListItemDelegate() = default;
    // Sent with the row's own index when a click ends on an unselected row and the list has not
    // scrolled.
    virtual void itemClicked (int index) = 0;
    virtual void itemButtonClicked (int index) = 0;
};

/** A list of 24-px text rows (categories or presets); a row may carry a trash button. */
class PMList : public juce::Component,
               public PMListItemDelegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // listId is the id given to the PMList constructor.
        virtual void itemClicked (int listId, int index) = 0;
        virtual void itemButtonClicked (int listId, int index) = 0;
    };

    /** One row. */
    class Item : public juce::Component,
                 private PMSimpleButton::Delegate
    {
    public:
        // The delegate reference is kept, so it must outlive the row; from the look only the row
        // font and the trash faces are used.
        Item (PMListItemDelegate&, const PMLook&, const juce::String& text, int index, bool hasButton);

        const juce::String& getText() const noexcept { return text; }
        int getIndex() const noexcept { return index; }
        bool isSelected() const noexcept { return selected; }
        void setSelected (bool);
        bool hasButton() const noexcept { return trash != nullptr; }
        PMSimpleButton* getButton() noexcept { return trash.get(); }

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        // The trash button reports with the row's index and never changes the selection.
        void buttonClicked (PMSimpleButton&) override { owner.itemButtonClicked (index); }
        int scrollPosition() const;

        PMListItemDelegate& owner;
        juce::String text;
        int index;
        bool selected = false;
        juce::Font font;
        std::unique_ptr<PMSimpleButton> trash;
        // The viewport offset at mouseDown; mouseUp compares against it to tell a scroll from a
        // click.
        int scrollAtPress = 0;
    };

    // Rows sit at index × rowHeight, and updateSize uses it for the content height.
    static constexpr int rowHeight = 24;

    PMList (int listId, const PMLook&);

    // Without a delegate, clicks still change the selection but go no further.
    void setDelegate (Delegate* d) noexcept { delegate = d; }
    int getListId() const noexcept { return listId; }

    void clear();
    void addItem (const juce::String& text, bool hasButton, bool selected);
    int getNumItems() const noexcept { return (int) items.size(); }
    Item* getItem (int index) noexcept;
    /** Marks only row `index` (none for -1). */
    void selectOnly (int index);
    // The index of the first selected row, or -1 when no row is selected.
    int getSelectedIndex() const noexcept;

    /** Width = viewport width - 8; height = max(viewport height - 5, 24 × rows). */
    void updateSize (int viewportWidth, int viewportHeight);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void itemClicked (int index) override;
    void itemButtonClicked (int index) override;

    int listId;
    // Held by reference, so the PMLook must outlive the list.
    const PMLook& look;
    std::vector<std::unique_ptr<Item>> items;
    // Not owned; null means clicks are not forwarded.
    Delegate* delegate = nullptr;
};

/** Thin rounded scroll bars for the browser lists. */
class ScrollerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Matches the thickness PMScrollableList sets on its bars.
    int getDefaultScrollbarWidth() override { return 4; }
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
};

/** A vertical viewport over a PMList (not owned). */
class PMScrollableList : public juce::Viewport
{
public:
    explicit PMScrollableList (PMList&);
    ~PMScrollableList() override;

    PMList& getList() noexcept { return list; }
    /** Lays the list out for the viewport's current size. */
    void updateListSize();
    void scrollToTop() { setViewPosition (0, 0); }

private:
    // Not owned; the list must outlive the viewport.
    PMList& list;
    ScrollerLookAndFeel scrollerLook;
};
} // namespace dolm
