/*
 * Builds and drives the preset browser; the constructor points every child's delegate at the view
 * and shows the current preset's category. shownCategory is the state the lists share: preset
 * clicks load from it, delete confirmations carry it and rebuildCategoryList refills its rows.
 * Library reads happen here directly, while loading, stepping, importing, exporting and deleting
 * go to the delegate.
 */
#include "editor/presets/PresetManagerView.h"

#include "presets/PresetNavigation.h"

namespace dolm
{
namespace
{
// This tag is handed to the delete confirmation and checked when it closes, so dialogueClosed acts
// only on that dialogue.
constexpr int deleteDialogueTag = 1;
}

PresetManagerView::PresetManagerView (PresetLibrary& presetLibrary, juce::Component& ownerComponent,
                                      PresetViewDelegate& viewDelegate, const PMLook& viewLook)
    : library (presetLibrary), owner (ownerComponent), delegate (viewDelegate), look (viewLook),
      buttonRow (viewLook), categoryList (0, viewLook), presetList (1, viewLook),
      categoryScroller (categoryList), presetScroller (presetList),
      saveAs (viewLook), confirmation (viewLook), failureNotice (viewLook), presetBar (viewLook)
{
    buttonRow.setDelegate (this);
    categoryList.setDelegate (this);
    presetList.setDelegate (this);
    saveAs.setDelegate (this);
    confirmation.setDelegate (this);
    presetBar.setDelegate (this);

    addAndMakeVisible (buttonRow);
    addAndMakeVisible (categoryScroller);
    addAndMakeVisible (presetScroller);

    // The view is sized before the lists are filled. shownCategory is still -1 here, so
    // rebuildCategoryList fills no preset rows and showCategory does that.
    setSize (370, 305);
    rebuildCategoryList();
    if (library.getCurrentPreset().valid)
        showCategory (library.getCurrentPreset().categoryIndex);
    showCurrent();
}

PresetManagerView::~PresetManagerView()
{
    // Takes the view and its background off the owner and discards any save-as bytes before the
    // members go away.
    closeBrowser();
}

//==============================================================================
void PresetManagerView::rebuildCategoryList()
{
    const auto& current = library.getCurrentPreset();
    categoryList.clear();
    for (const auto& category : library.getCategories())
        categoryList.addItem (category.displayName, false, current.valid && current.categoryIndex == category.index);

    // The shown category's rows may point at entries that moved in the rescan.
    if (shownCategory >= 0)
        fillPresetList (shownCategory);
    categoryScroller.updateListSize();
    presetScroller.updateListSize();
}

bool PresetManagerView::canDelete (const PresetEntry& entry)
{
    // Only presets lying directly in the root user folder; those in user subfolders stay.
    const auto grandParent = juce::File (entry.path).getParentDirectory().getParentDirectory();
    // A user file whose grandparent folder has the name userFolderName, such as a file in a folder
    // directly under the user folder, gets no delete button.
    return entry.isUser && grandParent.getFileName() != PresetLibrary::userFolderName;
}

void PresetManagerView::fillPresetList (int c)
{
    const auto& current = library.getCurrentPreset();
    presetList.clear();
    if (const auto* category = library.getCategory (c))
        for (const auto& entry : category->presets)
            presetList.addItem (entry.name, canDelete (entry),
                                current.valid && current.categoryIndex == c && current.presetIndex == entry.presetIndex);
}

void PresetManagerView::showCategory (int c)
{
    showCategoryKeepingScroll (c, true);
}

void PresetManagerView::showCategoryKeepingScroll (int c, bool scrollCategoriesToTop)
{
    // Clicking the category that is already shown still refills its rows and refreshes the bar,
    // but keeps both scroll positions.
    const bool changed = c != shownCategory;
    if (changed)
    {
        categoryList.selectOnly (c);
        shownCategory = c;
        categoryScroller.updateListSize();
        if (scrollCategoriesToTop)
            categoryScroller.scrollToTop();
    }

    fillPresetList (c);
    showCurrent();

    presetScroller.updateListSize();
    if (changed)
        presetScroller.scrollToTop();
}

void PresetManagerView::showCurrent()
{
    const auto& current = library.getCurrentPreset();
    // The arrows follow the delegate's answers. Save is enabled only for a valid user preset, the
    // only kind saveCurrent writes.
    presetBar.setPreset (current.name, current.valid);
    presetBar.setArrowsEnabled (delegate.canGoPrevious(), delegate.canGoNext());
    buttonRow.setSaveEnabled (current.valid && current.isUser);
}

void PresetManagerView::showUnlistedCurrent()
{
    showCurrent();
    // An index of -1 clears the preset list's selection, for a current preset that matches no
    // listed row.
    presetList.selectOnly (-1);
}

//==============================================================================
void PresetManagerView::openBrowser()
{
    // The background covers the whole owner and is added first, so the view lies above it and a
    // click beside the view closes the browser.
    background.setBounds (owner.getLocalBounds());
    owner.addAndMakeVisible (background);
    owner.addAndMakeVisible (this);
}

void PresetManagerView::closeBrowser()
{
    closeSaveAs();
    removeChildComponent (&confirmation);
    removeChildComponent (&failureNotice);
    owner.removeChildComponent (this);
    owner.removeChildComponent (&background);
}

void PresetManagerView::showFailure (const juce::String& title, const juce::String& message)
{
    failureNotice.setText (title, message);
    failureNotice.setBounds (13, 13, getWidth() - 26, getHeight() - 26);
    addAndMakeVisible (failureNotice);
}

void PresetManagerView::nextClicked()
{
    if (delegate.canGoNext())
        delegate.stepToNext(); // the controller shows the category and the loaded preset
}

void PresetManagerView::previousClicked()
{
    if (delegate.canGoPrevious())
        delegate.stepToPrevious();
}

void PresetManagerView::itemClicked (int listId, int index)
{
    if (listId == 0)
    {
        // A category click leaves the category list's scroll where the user left it.
        showCategoryKeepingScroll (index, false);
        return;
    }

    const int c = shownCategory;
    // The library's current preset, the category selection and the bar change only when the
    // delegate reports a successful load; a failed load leaves them as they were.
    if (delegate.loadPreset (c, index))
    {
        library.setCurrentPreset (c, index);
        categoryList.selectOnly (c);
        showCurrent();
    }
}

void PresetManagerView::itemButtonClicked (int listId, int index)
{
    if (listId != 1)
        return;
    const auto* entry = library.getEntry (shownCategory, index);
    // The category and index travel with the dialogue and come back in dialogueClosed, so the
    // delete targets the row that was clicked. A missing entry shows an empty name.
    confirmation.prepare (deleteDialogueTag, "Delete preset?", entry != nullptr ? entry->name : juce::String(),
                          shownCategory, index);
    confirmation.setBounds (13, 13, getWidth() - 26, getHeight() - 26);
    addAndMakeVisible (confirmation);
}

void PresetManagerView::dialogueClosed (int tag, bool confirmed, int category, int index)
{
    // A dialogue that was not confirmed does nothing here.
    if (tag == deleteDialogueTag && confirmed)
        delegate.deletePreset (category, index);
}

//==============================================================================
void PresetManagerView::openSaveAs()
{
    const int root = library.getRootUserCategoryIndex();
    // New presets always target the root user category and start with the current preset's name.
    saveAs.prepare (delegate.getPresetData(), root, library.getCurrentPreset().name);
    saveAs.setBounds (13, 13, getWidth() - 26, getHeight() - 26);
    addAndMakeVisible (saveAs);
    saveAs.getNameField().grabKeyboardFocus();
}

void PresetManagerView::closeSaveAs()
{
    saveAs.discard();
    removeChildComponent (&saveAs);
}

bool PresetManagerView::nameExists (int category, const juce::String& name)
{
    if (const auto* c = library.getCategory (category))
        for (const auto& entry : c->presets)
            if (entry.name == name)
                return true;
    return false;
}

void PresetManagerView::saveRequested (int category, const juce::String& name, const juce::MemoryBlock& bytes)
{
    // The library refuses unsafe names and non-user categories, writing nothing; the panel
    // closes either way and the list shows what is on disk.
    const auto captured = bytes;
    library.savePreset (captured, name, category);
    closeSaveAs();
    showCategory (category);
}

void PresetManagerView::saveCurrent()
{
    const auto current = library.getCurrentPreset();
    // Does nothing unless the current preset is a valid user preset. It then overwrites that
    // preset with the delegate's present data, under the same name and category.
    if (! current.valid || ! current.isUser)
        return;
    library.savePreset (delegate.getPresetData(), current.name, current.categoryIndex);
}

//==============================================================================
void PresetManagerView::resized()
{
    const int w = getWidth(), h = getHeight();
    // l is the width inside the 16-px frame borders, split 40/60 between the two lists. At 370 x
    // 305, l = 338: the category list is 143 px wide, and the preset list starts at x 171 and is
    // 176 px wide.
    const float l = (float) (w - 32);

    buttonRow.setBounds (23, 20, w - 45, 24);
    categoryScroller.setBounds (19, 71, (int) (0.4f * l + 8.0f), h - 91);
    presetScroller.setBounds ((int) (0.4f * l + 36.0f), 71, (int) (0.6f * l - 26.0f), h - 91);
    categoryScroller.updateListSize();
    presetScroller.updateListSize();
    saveAs.setBounds (13, 13, w - 26, h - 26);
    confirmation.setBounds (13, 13, w - 26, h - 26);
    failureNotice.setBounds (13, 13, w - 26, h - 26);
}

void PresetManagerView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float l = (float) (w - 32);

    // Nine-piece frame: 16-px corners, edges and centre stretched between them.
    const juce::Rectangle<float> cells[9] = {
        { 0, 0, 16, 16 }, { 16, 0, (float) w - 32, 16 }, { (float) w - 16, 0, 16, 16 },
        { 0, 16, 16, (float) h - 32 }, { 16, 16, (float) w - 32, (float) h - 32 }, { (float) w - 16, 16, 16, (float) h - 32 },
        { 0, (float) h - 16, 16, 16 }, { 16, (float) h - 16, (float) w - 32, 16 }, { (float) w - 16, (float) h - 16, 16, 16 }
    };
    // Without a centre image, a dark rounded fill reaching 4 px beyond the centre cell stands in
    // for the frame body.
    if (! look.frame[4].isValid())
    {
        g.setColour (juce::Colour (0xff1e1e1e));
        g.fillRoundedRectangle (cells[4].expanded (4.0f), 4.0f);
    }
    for (size_t i = 0; i < 9; ++i)
        if (look.frame[i].isValid())
            g.drawImage (look.frame[i], cells[i], juce::RectanglePlacement::stretchToFit);

    juce::Path header;
    header.addRoundedRectangle (12.0f, 12.0f, (float) w - 24.0f, 40.0f, 2.0f, 2.0f, true, true, false, false);
    g.setColour (juce::Colour (0xff141414));
    g.fillPath (header);

    if (look.captionCategory.isValid())
        g.drawImage (look.captionCategory, { 19.0f, 60.0f, 41.0f, 7.0f });
    if (look.captionPreset.isValid())
        g.drawImage (look.captionPreset, { 0.4f * l + 36.0f, 60.0f, 30.0f, 7.0f });

    g.setColour (juce::Colour (0xff2b2b2b));
    // The dark boxes behind the lists start one pixel above the scrollers and are slightly wider
    // than them.
    g.fillRoundedRectangle (19.0f, 70.0f, 0.4f * l + 10.0f, (float) h - 91.0f, 2.0f);
    g.fillRoundedRectangle (0.4f * l + 36.0f, 70.0f, 0.6f * l - 24.0f, (float) h - 91.0f, 2.0f);
}
} // namespace dolm
