#pragma once

#include "editor/presets/PMList.h"
#include "editor/presets/PMModalDialogue.h"
#include "editor/presets/PMNotice.h"
#include "editor/presets/PMPanel.h"
#include "editor/presets/PMRevealButton.h"
#include "editor/presets/PMSaveAs.h"
#include "presets/PresetManagerController.h"

namespace dolm
{
/** The preset bar and the preset browser. The browser (a button row, a category list and a
    preset list, with a save-as panel and a delete confirmation) is laid over its owner component
    on demand. The view reads the library directly, saves through the library's savePreset, and
    leaves loading, importing, exporting, deleting and stepping to its delegate (the preset
    manager controller), which keeps it up to date through the View interface.

    Message thread only. The library, owner and delegate must outlive the view. */
class PresetManagerView : public juce::Component,
                          public PresetManagerController::View,
                          private PMRevealButton::Delegate,
                          private PMList::Delegate,
                          private PMPanel::Delegate,
                          private PMSaveAs::Delegate,
                          private PMModalDialogue::Delegate
{
public:
    PresetManagerView (PresetLibrary&, juce::Component& owner, PresetViewDelegate&, const PMLook&);
    ~PresetManagerView() override;

    /** The preset bar; its owner adds and places it. */
    PMRevealButton& getPresetBar() noexcept { return presetBar; }

    //==============================================================================
    // What the controller calls.
    void showCategory (int c) override;
    void rebuildCategoryList() override;
    void showCurrent() override;
    void showUnlistedCurrent() override;
    void closeBrowser() override;
    /** Lays the failure notice over the browser (which stays open). */
    void showFailure (const juce::String& title, const juce::String& message) override;

    //==============================================================================
    void openBrowser();
    bool isBrowserOpen() const noexcept { return getParentComponent() != nullptr; }
    void openSaveAs();
    void saveCurrent();
    bool nameExists (int category, const juce::String& name) override;

    int getShownCategory() const noexcept { return shownCategory; }
    PMPanel& getButtonRow() noexcept { return buttonRow; }
    PMList& getCategoryList() noexcept { return categoryList; }
    PMList& getPresetList() noexcept { return presetList; }
    PMScrollableList& getCategoryScroller() noexcept { return categoryScroller; }
    PMScrollableList& getPresetScroller() noexcept { return presetScroller; }
    PMSaveAs& getSaveAsPanel() noexcept { return saveAs; }
    PMModalDialogue& getConfirmation() noexcept { return confirmation; }
    PMNotice& getFailureNotice() noexcept { return failureNotice; }
    juce::Component& getBackground() noexcept { return background; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Dims the owner behind the browser; a click on it closes the browser. */
    class Background : public juce::Component
    {
    public:
        explicit Background (PresetManagerView& v) : view (v) {}
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x99)); }
        void mouseDown (const juce::MouseEvent&) override { view.closeBrowser(); }

    private:
        PresetManagerView& view;
    };

    // PMRevealButton::Delegate
    void revealClicked() override { openBrowser(); }
    void nextClicked() override;
    void previousClicked() override;
    bool canGoNext() override { return delegate.canGoNext(); }
    bool canGoPrevious() override { return delegate.canGoPrevious(); }

    // PMList::Delegate
    void itemClicked (int listId, int index) override;
    void itemButtonClicked (int listId, int index) override;

    // PMPanel::Delegate
    void saveAsClicked() override { openSaveAs(); }
    void saveClicked() override { saveCurrent(); }
    void loadClicked() override { delegate.importPreset(); }
    void exportClicked() override { delegate.exportPreset(); }

    // PMSaveAs::Delegate
    void saveCancelled() override { closeSaveAs(); }
    void saveRequested (int category, const juce::String& name, const juce::MemoryBlock& bytes) override;

    // PMModalDialogue::Delegate
    void dialogueClosed (int tag, bool confirmed, int category, int index) override;

    void closeSaveAs();
    void showCategoryKeepingScroll (int c, bool scrollCategoriesToTop);
    void fillPresetList (int c);
    static bool canDelete (const PresetEntry&);

    PresetLibrary& library;
    juce::Component& owner;
    PresetViewDelegate& delegate;
    const PMLook& look;

    int shownCategory = -1;
    Background background { *this };
    PMPanel buttonRow;
    PMList categoryList, presetList;
    PMScrollableList categoryScroller, presetScroller;
    PMSaveAs saveAs;
    PMModalDialogue confirmation;
    PMNotice failureNotice;
    PMRevealButton presetBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerView)
};
} // namespace dolm
