#pragma once

#include "editor/widgets/BackgroundPlate.h"
#include "editor/widgets/RevealButton.h"

#include <array>

namespace dolm
{
/** A drop-down list. The field (`getField()`) is what the owner shows; a click on it opens the
    panel (this component) over a dimming plate that covers the owner. Choosing another entry
    selects it, notifies once and leaves the panel open; choosing the selected entry or clicking
    the plate closes it. Text mode lists the entries in rows; icon mode shows four icons. */
class MVList : public juce::Component,
               public RevealButton::Listener,
               public BackgroundPlate::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void listValueChanged (int listId, int index) = 0;
        /** The panel's rectangle in the owner's coordinates. */
        virtual juce::Rectangle<float> getListBounds (int listId) = 0;
    };

    MVList();
    ~MVList() override;

    /** The component the panel opens over (the editor) and who is told about choices. */
    void setOwner (juce::Component* newOwner) { owner = newOwner; }
    void setDelegate (Delegate* newDelegate) { delegate = newDelegate; }

    /** Entries, the selected one (-1 none) and the dark style (dark arrow and dark field text). */
    void setup (int listId, const juce::StringArray& entries, int selectedIndex, bool dark);

    /** Icon mode: four entry icons (and "<name>_active" forms) and a title image of the given
        design size above them. With `iconInField` the field shows the selected icon. */
    void setIcons (const juce::StringArray& iconNames, const juce::String& titleName,
                   int titleWidth, int titleHeight, bool iconInField);

    RevealButton& getField() noexcept { return field; }
    int getListId() const noexcept { return listId; }
    const juce::StringArray& getEntries() const noexcept { return entries; }

    /** Selects and shows an entry without notifying. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** Shows a text that is no entry and selects nothing. */
    void setCustomText (const juce::String& text);
    juce::String getFieldText() const { return field.getText(); }

    void selectNext();
    void selectPrevious();

    bool isOpen() const noexcept { return open; }
    void toggleOpen();
    void close();

    /** The entry under a panel position (-1 for none). */
    int entryAt (juce::Point<int> position) const;

    // RevealButton::Listener
    void revealClicked() override { toggleOpen(); }
    void nextClicked() override { selectNext(); }
    void previousClicked() override { selectPrevious(); }
    bool canGoPrevious() override { return selectedIndex > 0; }
    bool canGoNext() override { return selectedIndex < entries.size() - 1; }

    // BackgroundPlate::Listener
    void plateClicked() override { close(); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void showSelectedInField();
    void choose (int index, bool notify);
    void paintShadow (juce::Graphics&);
    void paintTextEntries (juce::Graphics&);
    void paintIconEntries (juce::Graphics&);
    int iconSpacing() const noexcept { return (getWidth() - 60) / 4; }

    juce::Component* owner = nullptr;
    Delegate* delegate = nullptr;
    int listId = 0;
    juce::StringArray entries;
    int selectedIndex = -1, pressedEntry = -1;
    bool open = false, dark = false, iconInField = false, iconPanel = false;

    RevealButton field { *this };
    BackgroundPlate plate { *this };
    std::array<juce::Image, 8> shadowImages;
    std::array<juce::Image, 4> icons, activeIcons;
    juce::Image titleImage;
    int titleWidth = 0, titleHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MVList)
};
} // namespace dolm
