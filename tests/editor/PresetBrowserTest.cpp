/*
 * Tests the preset browser by building a PresetManagerView and PresetManagerController over a real
 * PresetLibrary scanned from files written into temporary folders, then clicking it through a
 * mouse helper in the coordinates of a plain owner component. A provider keeps the current sound
 * as a byte block: loading a preset writes into it and saving reads from it, so tests compare byte
 * payloads to know which file moved where. File dialogues are scripted and answer at once.
 * presetLibraryChanged is called by hand to make the controller refresh the view after files
 * change on disk.
 */
#include "editor/ComponentTestSupport.h"
#include "editor/presets/PresetManagerView.h"
#include "presets/PresetFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
// getPresetData returns the held block and setPresetData replaces it; the initial payload uses
// mark 42, which no preset file uses, so finding it unchanged shows nothing was loaded.
struct FakeProvider : PresetManagerController::PresetDataProvider
{
    juce::MemoryBlock getPresetData() override { return sound; }
    void setPresetData (const void* data, size_t size) override { sound = juce::MemoryBlock (data, size); }

    juce::MemoryBlock sound = test::payloadOf (300, 42);
};

/** Every file dialogue answers with `answer` (by default none: cancelled); the question about
    replacing a file is recorded and answered with `replace` (by default no). */
struct ScriptedDialogs : PresetFileDialogs
{
    // The callback runs before this returns, so an import or export finishes within the click that
    // started it.
    void chooseFileToImport (const juce::File&, Callback callback) override { callback (answer); }
    void chooseFileToExport (const juce::File&, Callback callback) override { callback (answer); }
    void confirmOverwrite (const juce::File& file, AnswerCallback reply) override
    {
        // The full path is recorded so a test can check which file the question named, extension
        // included.
        askedToReplace.add (file.getFullPathName());
        reply (replace);
    }

    juce::File answer;
    bool replace = false;
    juce::StringArray askedToReplace;
};

/** Factory categories "Choirs" (Aah, Ooh) and "Solo" (Alto), the user subfolder "Mine" (Deep)
    and the root user category (Choir), the browser over a 1024 × 335 owner. */
class PresetBrowser : public ::testing::Test
{
protected:
    // Files are written before the library is created so its scan finds them; the raw dialogs
    // pointer is taken before ownership moves into the controller, and the view is attached to the
    // controller only after both exist.
    PresetBrowser()
    {
        writeFactory ("01_Choirs/01_Aah.dolmpreset", 1);
        writeFactory ("01_Choirs/02_Ooh.dolmpreset", 2);
        writeFactory ("02_Solo/01_Alto.dolmpreset", 3);
        writeUser ("01_Mine/01_Deep.dolmpreset", 4);
        writeUser ("Choir.dolmpreset", 5);

        library = std::make_unique<PresetLibrary>();
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        controller = std::make_unique<PresetManagerController> (provider, *library, nullptr, std::move (scripted));
        owner.setSize (1024, 335);
        view = std::make_unique<PresetManagerView> (*library, owner, *controller, look);
        controller->setView (view.get());
        view->setBounds (655, 10, 370, 305);
        owner.addAndMakeVisible (view->getPresetBar());
        view->getPresetBar().setBounds (752, 0, 265, 32);
    }

    // Detaches the view in the destructor body, which runs before any member is destroyed; the
    // view is declared after the controller and so is destroyed first.
    ~PresetBrowser() override { controller->setView (nullptr); }

    void writeFactory (const juce::String& path, uint8_t mark)
    {
        // Factory presets hold a bare 312-byte payload, while user presets (below) hold a 300-byte
        // payload passed through test::wrapped; loading either yields the bare payload.
        test::writeFile (folders.sharedProductFolder().getChildFile ("Factory Presets").getChildFile (path),
                         test::payloadOf (312, mark));
    }

    void writeUser (const juce::String& path, uint8_t mark)
    {
        test::writeFile (userRoot().getChildFile (path), test::wrapped (test::payloadOf (300, mark)));
    }

    static juce::File userRoot()
    {
        return DataFolders ("Dolm", "group.morvellan.dolm").getUserFolder().getChildFile (PresetLibrary::userFolderName);
    }
    // Linear search by display name; returns −1 when no category has that name.
    int category (const juce::String& name) const
    {
        for (const auto& c : library->getCategories())
            if (c.displayName == name)
                return c.index;
        return -1;
    }

    /** Centre of a widget in owner coordinates. */
    juce::Point<int> centreOf (juce::Component& c) { return owner.getLocalPoint (&c, c.getLocalBounds().getCentre()); }

    void clickCategory (const juce::String& name)
    {
        mouse.click (centreOf (*view->getCategoryList().getItem (category (name))));
    }
    // row is an index into the rows of the category currently shown.
    void clickPreset (int row) { mouse.click (centreOf (*view->getPresetList().getItem (row))); }

    juce::StringArray presetRows()
    {
        juce::StringArray rows;
        for (int i = 0; i < view->getPresetList().getNumItems(); ++i)
            rows.add (view->getPresetList().getItem (i)->getText());
        return rows;
    }

    // setText with notification plus runPendingMessages lets the panel update its buttons before
    // the test looks at them.
    void type (const juce::String& text)
    {
        view->getSaveAsPanel().getNameField().setText (text, true);
        test::runPendingMessages();
    }
    // keyPressed is called on the name field directly, without focus or a key event from the
    // owner.
    void pressKey (int keyCode)
    {
        view->getSaveAsPanel().getNameField().keyPressed (juce::KeyPress (keyCode));
        test::runPendingMessages();
    }

    // The panel counts as open while the view is its parent; closing it takes it out of the view.
    bool saveAsOpen() { return view->getSaveAsPanel().getParentComponent() == view.get(); }

    // Member order matters: the folders exist before and outlive everything else, the provider and
    // library are declared before the controller that refers to them, and the mouse helper comes
    // after the owner it is bound to.
    test::TemporaryDataFolders folders;
    FakeProvider provider;
    std::unique_ptr<PresetLibrary> library;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<PresetManagerController> controller;
    juce::Component owner;
    PMLook look = PMLook::load();
    std::unique_ptr<PresetManagerView> view;
    test::Mouse mouse { owner };
};

// With no preset loaded yet, both arrows and Save are disabled and the name is drawn in grey.
TEST_F (PresetBrowser, WithoutACurrentPresetBothArrowsAreOffAndTheNameIsGrey)
{
    auto& bar = view->getPresetBar();
    EXPECT_FALSE (bar.getPreviousButton().isButtonEnabled());
    EXPECT_FALSE (bar.getNextButton().isButtonEnabled());
    EXPECT_EQ (bar.getNameColour(), juce::Colour (0xffd3d3d3));
    EXPECT_FALSE (view->getButtonRow().getSaveButton().isButtonEnabled());

    mouse.click (centreOf (bar.getNextButton()));
    // The sound still holds the initial mark-42 payload.
    EXPECT_EQ (provider.sound, test::payloadOf (300, 42)) << "a disabled arrow loads nothing";
    EXPECT_FALSE (view->isBrowserOpen());

    mouse.click (centreOf (bar)); // the name opens the browser
    EXPECT_TRUE (view->isBrowserOpen());
    // (20, 300) lies outside the view's bounds (655..1025, 10..315), on the dimmed owner area.
    mouse.click ({ 20, 300 }); // the dimmed background closes it
    EXPECT_FALSE (view->isBrowserOpen());
}

TEST_F (PresetBrowser, ARowOfAnotherCategoryLoadsAndMovesTheBar)
{
    mouse.click (centreOf (view->getPresetBar()));
    clickCategory ("Choirs");
    clickPreset (0);
    EXPECT_EQ (view->getPresetBar().getPresetName(), "Aah");
    // The name turns white once a preset is loaded.
    EXPECT_EQ (view->getPresetBar().getNameColour(), juce::Colours::white);

    clickCategory ("Solo");
    EXPECT_EQ (presetRows(), juce::StringArray ({ "Alto" }));
    // Showing a category changes only the rows; the current preset stays Aah.
    EXPECT_EQ (library->getCurrentPreset().name, "Aah") << "showing a category loads nothing";

    clickPreset (0);
    // Alto's factory file holds the 312-byte payload with mark 3.
    EXPECT_EQ (provider.sound, test::payloadOf (312, 3));
    EXPECT_EQ (library->getCurrentPreset().categoryIndex, category ("Solo"));
    EXPECT_EQ (view->getPresetBar().getPresetName(), "Alto");
    EXPECT_EQ (view->getCategoryList().getSelectedIndex(), category ("Solo"));
    // Previous is enabled because presets of Choirs come before Alto.
    EXPECT_TRUE (view->getPresetBar().getPreviousButton().isButtonEnabled());
}

TEST_F (PresetBrowser, ALibraryRescanRefreshesTheShownRows)
{
    view->openBrowser();
    view->showCategory (library->getRootUserCategoryIndex());
    writeUser ("Another.dolmpreset", 8);
    // The call makes the view re-read the library, so the file written just above appears among
    // the rows.
    controller->presetLibraryChanged ("p");
    EXPECT_EQ (presetRows(), juce::StringArray ({ "Another", "Choir" }));

    clickPreset (0);
    EXPECT_EQ (provider.sound, test::payloadOf (300, 8));
}

TEST_F (PresetBrowser, AnUnlistedSoundMarksNoRow)
{
    view->openBrowser();
    clickCategory ("Choirs");
    clickPreset (1);
    ASSERT_EQ (view->getPresetList().getSelectedIndex(), 1);

    const auto bytes = test::wrapped (test::payloadOf (300, 9));
    // The string passed is Base64 of wrapped bytes that match no preset file, so no row may stay
    // selected.
    controller->presetLibraryChanged (juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (view->getPresetList().getSelectedIndex(), -1);
    EXPECT_EQ (view->getPresetBar().getPresetName(), "** Imported **");
    EXPECT_EQ (view->getPresetBar().getNameColour(), juce::Colour (0xffd3d3d3));
    EXPECT_FALSE (view->getPresetBar().getNextButton().isButtonEnabled());
}

TEST_F (PresetBrowser, TrashOnlyOnPresetsOfTheRootUserFolder)
{
    struct Case
    {
        const char* category;
        bool trash;
    };
    // "Mine" is a user folder too, but only the root user category gives its rows a trash button.
    for (const auto c : { Case { "Choirs", false }, Case { "Mine", false }, Case { "User Presets", true } })
    {
        view->showCategory (category (c.category));
        // Guards against an empty category passing the loop below without any check.
        ASSERT_GT (view->getPresetList().getNumItems(), 0) << c.category;
        for (int i = 0; i < view->getPresetList().getNumItems(); ++i)
            EXPECT_EQ (view->getPresetList().getItem (i)->hasButton(), c.trash) << c.category;
    }
}

TEST_F (PresetBrowser, DeleteAsksFirst)
{
    view->openBrowser();
    view->showCategory (library->getRootUserCategoryIndex());
    auto* row = view->getPresetList().getItem (0);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getText(), "Choir");
    const auto file = userRoot().getChildFile ("Choir.dolmpreset");

    mouse.click (centreOf (*row->getButton()));
    auto& confirmation = view->getConfirmation();
    // isShowing needs a component on the desktop, which the owner never is, so being parented to
    // the view counts as well.
    ASSERT_TRUE (confirmation.isShowing() || confirmation.getParentComponent() == view.get());
    EXPECT_EQ (confirmation.getTitle(), "Delete preset?");
    EXPECT_EQ (confirmation.getMessage(), "Choir");

    // Cancel takes the confirmation away and keeps both the file and its row.
    mouse.click (centreOf (confirmation.getCancelButton()));
    EXPECT_EQ (confirmation.getParentComponent(), nullptr);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (presetRows(), juce::StringArray ({ "Choir" }));

    // A second trash click, this time confirmed: the file and the only row go.
    mouse.click (centreOf (*view->getPresetList().getItem (0)->getButton()));
    mouse.click (centreOf (confirmation.getDeleteButton()));
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_TRUE (presetRows().isEmpty());
}

TEST_F (PresetBrowser, NextArrowAtTheEndOfTheSecondToLastCategoryNeedsRootUserPresets)
{
    view->openBrowser();
    // "Mine" is the second-to-last category; the root user category comes last and holds Choir, so
    // Next is enabled.
    clickCategory ("Mine");
    clickPreset (0);
    ASSERT_EQ (library->getCurrentPreset().name, "Deep");
    auto& next = view->getPresetBar().getNextButton();
    EXPECT_TRUE (next.isButtonEnabled());

    // Without root user presets there is nowhere to go.
    view->showCategory (library->getRootUserCategoryIndex());
    // Deleting Choir empties the root user category; the current preset stays Deep and Next has
    // nothing left to step to.
    mouse.click (centreOf (*view->getPresetList().getItem (0)->getButton()));
    mouse.click (centreOf (view->getConfirmation().getDeleteButton()));
    EXPECT_EQ (library->getCurrentPreset().name, "Deep");
    EXPECT_FALSE (next.isButtonEnabled());

    // With one, the arrow steps into the root user category.
    writeUser ("Solo Line.dolmpreset", 6);
    // After the rescan the new file makes the root user category non-empty again.
    controller->presetLibraryChanged ("r");
    EXPECT_TRUE (next.isButtonEnabled());
    view->closeBrowser(); // the open browser dims the bar and takes its clicks
    mouse.click (centreOf (next));
    EXPECT_EQ (view->getPresetBar().getPresetName(), "Solo Line");
    EXPECT_EQ (view->getShownCategory(), library->getRootUserCategoryIndex());
    EXPECT_EQ (provider.sound, test::payloadOf (300, 6));
    // Solo Line is the last preset of the last category, so Next is disabled again.
    EXPECT_FALSE (next.isButtonEnabled());
    EXPECT_TRUE (view->getButtonRow().getSaveButton().isButtonEnabled()) << "a user preset can be saved over";
}

TEST_F (PresetBrowser, SaveAsOffersSaveForNewNamesAndOverwriteForExistingOnes)
{
    view->openBrowser();
    mouse.click (centreOf (view->getButtonRow().getSaveAsButton()));
    ASSERT_TRUE (saveAsOpen());
    auto& panel = view->getSaveAsPanel();

    struct Case
    {
        const char* name;
        bool saveVisible, saveEnabled, overwriteVisible;
    };
    // "C" is one character: Save shown but disabled; "Choir" exists: Overwrite replaces Save;
    // "choir" differs only in case and counts as a new name.
    for (const auto c : { Case { "C", true, false, false }, Case { "Choir", false, false, true },
                          Case { "choir", true, true, false }, Case { "Choir 2", true, true, false } })
    {
        type (c.name);
        EXPECT_EQ (panel.getSaveButton().isVisible(), c.saveVisible) << c.name;
        if (c.saveVisible)
            EXPECT_EQ (panel.getSaveButton().isButtonEnabled(), c.saveEnabled) << c.name;
        EXPECT_EQ (panel.getOverwriteButton().isVisible(), c.overwriteVisible) << c.name;
    }
}

TEST_F (PresetBrowser, ReturnSavesOnlyANewNameOfTwoOrMoreCharacters)
{
    view->openBrowser();
    view->openSaveAs();
    const auto root = userRoot();
    // Choir's bytes are kept to show that Return never writes over it.
    const auto choirBytes = test::readFile (root.getChildFile ("Choir.dolmpreset"));
    provider.sound = test::payloadOf (300, 77);

    // "x" is too short and "Choir" already exists, so Return must leave the panel open.
    for (const char* refused : { "x", "Choir" })
    {
        type (refused);
        pressKey (juce::KeyPress::returnKey);
        EXPECT_TRUE (saveAsOpen()) << refused;
    }
    EXPECT_EQ (test::readFile (root.getChildFile ("Choir.dolmpreset")), choirBytes) << "Return never overwrites";
    EXPECT_FALSE (root.getChildFile ("x.dolmpreset").exists());

    // A new name saves, closes the panel, loads the new preset and shows the root user category
    // containing it.
    type ("Fresh");
    pressKey (juce::KeyPress::returnKey);
    EXPECT_FALSE (saveAsOpen());
    EXPECT_TRUE (root.getChildFile ("Fresh.dolmpreset").existsAsFile());
    EXPECT_EQ (view->getPresetBar().getPresetName(), "Fresh");
    EXPECT_EQ (view->getShownCategory(), library->getRootUserCategoryIndex());
    EXPECT_TRUE (presetRows().contains ("Fresh"));

    // Escape cancels.
    view->openSaveAs();
    type ("Escaped");
    pressKey (juce::KeyPress::escapeKey);
    EXPECT_FALSE (saveAsOpen());
    EXPECT_FALSE (root.getChildFile ("Escaped.dolmpreset").exists());
}

TEST_F (PresetBrowser, SaveAsStoresTheSoundFromWhenThePanelOpened)
{
    view->openBrowser();
    provider.sound = test::payloadOf (300, 10);
    mouse.click (centreOf (view->getButtonRow().getSaveAsButton()));
    // The panel took its snapshot at opening, so this later sound must not be what gets written.
    provider.sound = test::payloadOf (300, 11); // a knob moves while the panel is open

    type ("Snapshot");
    mouse.click (centreOf (view->getSaveAsPanel().getSaveButton()));
    EXPECT_EQ (test::readFile (userRoot().getChildFile ("Snapshot.dolmpreset")), test::wrapped (test::payloadOf (300, 10)));

    // Overwrite replaces an existing preset with the sound captured on opening.
    view->openSaveAs();
    provider.sound = test::payloadOf (300, 12);
    type ("Choir");
    mouse.click (centreOf (view->getSaveAsPanel().getOverwriteButton()));
    EXPECT_EQ (test::readFile (userRoot().getChildFile ("Choir.dolmpreset")), test::wrapped (test::payloadOf (300, 11)));
}

TEST_F (PresetBrowser, AnUnsafeNameWritesNothing)
{
    view->openBrowser();
    view->showCategory (library->getRootUserCategoryIndex());
    const auto before = presetRows();
    // Counted recursively and with directories, so a folder made by "a/b" would change the count.
    const auto filesBefore = userRoot().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    for (const char* unsafe : { "../Escape", "a/b", "CON", "Trailing." })
    {
        view->openSaveAs();
        type (unsafe);
        // The panel accepts these names, so the refusal must come from the save itself.
        ASSERT_TRUE (view->getSaveAsPanel().getSaveButton().isButtonEnabled()) << unsafe;
        mouse.click (centreOf (view->getSaveAsPanel().getSaveButton()));
        EXPECT_FALSE (saveAsOpen()) << unsafe;
    }
    EXPECT_EQ (userRoot().findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    // Nothing may land in the parent of the user root, where "../Escape" would point.
    EXPECT_FALSE (userRoot().getParentDirectory().getChildFile ("Escape.dolmpreset").exists());
    EXPECT_EQ (presetRows(), before);
}
} // namespace
TEST_F (PresetBrowser, AFailedImportIsToldInTheOpenBrowserUntilOk)
{
    view->openBrowser();
    clickCategory ("Choirs");
    clickPreset (0);
    ASSERT_EQ (library->getCurrentPreset().name, "Aah");
    const auto sound = provider.sound;
    // A 100-byte text file that is not a preset becomes the import dialogue's answer.
    dialogs->answer = test::writeFile (folders.userBase().getChildFile ("notes.txt"), test::payloadOf (100, 1));

    mouse.click (centreOf (view->getButtonRow().getLoadButton()));

    auto& notice = view->getFailureNotice();
    // The notice is parented to the open view rather than closing the browser.
    ASSERT_EQ (notice.getParentComponent(), view.get());
    EXPECT_TRUE (view->isBrowserOpen());
    EXPECT_EQ (notice.getTitle(), "Import failed");
    EXPECT_EQ (notice.getMessage(), "\"notes.txt\" is not a Dolm preset");
    // A failed import leaves both the sound and the current preset as they were.
    EXPECT_EQ (provider.sound, sound);
    EXPECT_EQ (library->getCurrentPreset().name, "Aah");

    // Only OK removes the notice, and the browser stays open after it.
    mouse.click (centreOf (notice.getOkButton()));
    EXPECT_EQ (notice.getParentComponent(), nullptr);
    EXPECT_TRUE (view->isBrowserOpen());
}
} // namespace dolm

namespace dolm
{
namespace
{
TEST_F (PresetBrowser, SaveIsGreyedAndWritesNothingOnAFactoryPresetAndUpdatesAUserPreset)
{
    mouse.click (centreOf (view->getPresetBar()));
    auto& save = view->getButtonRow().getSaveButton();
    // Renders the Save button to an image so its enabled and disabled looks can be compared pixel
    // by pixel.
    auto face = [&save] { return save.createComponentSnapshot (save.getLocalBounds(), true, 1.0f); };
    auto sameFace = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    clickCategory ("Choirs");
    clickPreset (0);
    ASSERT_EQ (library->getCurrentPreset().name, "Aah");
    const auto factoryFile = folders.sharedProductFolder().getChildFile ("Factory Presets/01_Choirs/01_Aah.dolmpreset");
    const auto factoryBytes = test::readFile (factoryFile);
    const auto userFilesBefore = userRoot().findChildFiles (juce::File::findFiles, true).size();
    // The look of Save while a factory preset is current.
    const auto greyed = face();

    provider.sound = test::payloadOf (300, 60); // a knob moved since the preset was loaded
    // Clicking the disabled Save must change neither the factory file nor the number of user
    // files.
    mouse.click (centreOf (save));
    EXPECT_FALSE (save.isButtonEnabled());
    EXPECT_EQ (test::readFile (factoryFile), factoryBytes);
    EXPECT_EQ (userRoot().findChildFiles (juce::File::findFiles, true).size(), userFilesBefore);
    EXPECT_EQ (library->getCurrentPreset().name, "Aah");

    // The root user category is found by index, since its display name is not used here.
    mouse.click (centreOf (*view->getCategoryList().getItem (library->getRootUserCategoryIndex())));
    const int choir = presetRows().indexOf ("Choir");
    ASSERT_GE (choir, 0);
    clickPreset (choir);
    ASSERT_TRUE (library->getCurrentPreset().isUser);
    EXPECT_TRUE (save.isButtonEnabled());
    // The two renderings must differ in at least one pixel.
    EXPECT_FALSE (sameFace (face(), greyed)) << "Save looks usable on a user preset and greyed on a factory one";

    provider.sound = test::payloadOf (300, 61);
    mouse.click (centreOf (save));
    // Save on a user preset writes the current sound, wrapped, over its file.
    EXPECT_EQ (test::readFile (userRoot().getChildFile ("Choir.dolmpreset")), test::wrapped (test::payloadOf (300, 61)));
}
} // namespace

namespace
{
TEST_F (PresetBrowser, ExportOntoAnExistingFileAsksAndReplacesItOnlyWhenAllowed)
{
    const auto folder = folders.userBase().getChildFile ("exports");
    const auto existing = test::writeFile (folder.getChildFile ("Mine.dolmpreset"), test::wrapped (test::payloadOf (300, 7)));
    const auto oldBytes = test::readFile (existing);
    auto exportClick = [this] { mouse.click (centreOf (view->getButtonRow().getExportButton())); };
    // Counts entries directly in the folder, without recursing or following symlinks.
    auto filesInFolder = [&folder] { return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(); };

    view->openBrowser();
    provider.sound = test::payloadOf (300, 20);
    // Typed without the extension: the chooser asked about "Mine", not about the file written.
    dialogs->answer = folder.getChildFile ("Mine");

    dialogs->replace = false;
    exportClick();
    // The question names the full path with the extension, the file that would really be
    // overwritten.
    EXPECT_EQ (dialogs->askedToReplace, juce::StringArray ({ existing.getFullPathName() }));
    EXPECT_EQ (test::readFile (existing), oldBytes) << "declined: the old preset stays as it was";
    // A declined replacement writes neither the file nor a second one beside it.
    EXPECT_EQ (filesInFolder(), 1) << "and nothing is written beside it";

    dialogs->replace = true;
    exportClick();
    // Allowed, the old file is replaced in place and no other file appears.
    EXPECT_EQ (dialogs->askedToReplace.size(), 2);
    EXPECT_EQ (test::readFile (existing), test::wrapped (test::payloadOf (300, 20)));
    EXPECT_EQ (filesInFolder(), 1);

    // Chosen with its extension, the chooser itself has asked: no second question.
    provider.sound = test::payloadOf (300, 21);
    dialogs->answer = existing;
    dialogs->replace = false;
    exportClick();
    // The count stays at 2: a name chosen with its extension brings no further question, yet the
    // file is still replaced.
    EXPECT_EQ (dialogs->askedToReplace.size(), 2);
    EXPECT_EQ (test::readFile (existing), test::wrapped (test::payloadOf (300, 21)));
}
} // namespace
} // namespace dolm
