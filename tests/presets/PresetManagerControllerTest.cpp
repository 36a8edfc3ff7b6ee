/*
 * Drives the preset manager controller through fakes over a library scanned from three factory
 * categories and an empty root user category. A provider stands in for the processor's state, a
 * view records each call as a string, and the dialogues answer at once. The tests cover loading,
 * import and export with their failure messages, the remembered dialogue folder, deleting user
 * presets, stepping across categories and the library-change messages. Because the fake dialogues
 * call back synchronously, each test can check files, sound and view calls right after the
 * controller returns.
 */
#include "presets/PresetFiles.h"
#include "presets/PresetManagerController.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace dolm
{
namespace
{
struct FakeProvider : PresetManagerController::PresetDataProvider
{
    // The controller reads the sound to export from here.
    juce::MemoryBlock getPresetData() override { return sound; }
    // Copies the bytes it is given and counts each application, so tests can tell a refused load
    // from one that went through.
    void setPresetData (const void* data, size_t size) override
    {
        sound = juce::MemoryBlock (data, size);
        ++applied;
    }
    /** As the processor: only state blobs of the sizes it writes (300) or ships (312). */
    bool isApplicablePresetData (const void*, size_t size) override { return size == 300 || size == 312; }
    // Keeps only the last pair of hashes reported.
    void presetLoaded (int32_t categoryHash, int32_t presetHash) override { loadedHashes = { categoryHash, presetHash }; }

    // Starts as a 300-byte sound unlike any factory preset, so an export or load shows which sound
    // was used.
    juce::MemoryBlock sound = test::payloadOf (300, 42);
    int applied = 0;
    std::pair<int32_t, int32_t> loadedHashes {};
};

struct FakeView : PresetManagerController::View
{
    // Each override only records its name and arguments, and tests compare the whole list, so the
    // order and count of view calls are checked too.
    void showCategory (int c) override { calls.add ("showCategory " + juce::String (c)); }
    void rebuildCategoryList() override { calls.add ("rebuildCategoryList"); }
    void showCurrent() override { calls.add ("showCurrent"); }
    void showUnlistedCurrent() override { calls.add ("showUnlistedCurrent"); }
    void closeBrowser() override { calls.add ("closeBrowser"); }
    void showFailure (const juce::String& title, const juce::String& message) override
    {
        calls.add (title + ": " + message);
    }

    juce::StringArray calls;
};

/** Answers every dialogue at once with the file set beforehand (none: cancelled) and the
    overwrite question with `replace`; remembers where each chooser was opened. */
struct FakeDialogs : PresetFileDialogs
{
    // Records the request and where it opened, then calls back before returning, so the
    // controller's whole reaction happens inside its own call.
    void chooseFileToImport (const juce::File& folder, Callback callback) override
    {
        requests.add ("import");
        openedAt = folder;
        callback (answer);
    }
    void chooseFileToExport (const juce::File& suggestedFile, Callback callback) override
    {
        requests.add ("export");
        openedAt = suggestedFile;
        callback (answer);
    }
    // Lets the controller ask about a file it chose itself, such as a name that gained the
    // extension after the dialogue closed.
    void confirmOverwrite (const juce::File& file, AnswerCallback callback) override
    {
        requests.add ("replace " + file.getFileName() + "?");
        callback (replace);
    }

    juce::File answer, openedAt;
    bool replace = false;
    juce::StringArray requests;
};

class PresetControllerTest : public ::testing::Test
{
protected:
    // Layout: Choirs with Aah and Ooh at index 0, Solo with Alto at 1, Textures with Cloud and
    // Sweep at 2, and the root user category at 3. Marks 1 to 5 tell the sounds apart.
    void SetUp() override
    {
        // Factory: three categories; then the (empty) root user category.
        writeFactory ("01_Choirs/01_Aah.dolmpreset", 1);
        writeFactory ("01_Choirs/02_Ooh.dolmpreset", 2);
        writeFactory ("02_Solo/01_Alto.dolmpreset", 3);
        writeFactory ("03_Textures/01_Cloud.dolmpreset", 4);
        writeFactory ("03_Textures/02_Sweep.dolmpreset", 5);
        // The library is built after the files exist, so its constructor's scan finds them, and
        // before the controller, which is given a reference to it.
        library = std::make_unique<PresetLibrary>();
        newController();
    }

    /** A controller as a new editor makes one, on settings read from the settings file. */
    void newController()
    {
        // The old controller goes first, before the settings object it was given is replaced.
        controller.reset();
        // Each new controller reads the same settings file, which is how a remembered folder
        // reaches the next editor in the tests below.
        settings = std::make_unique<juce::PropertiesFile> (folders.userBase().getChildFile ("Dolm.settings"),
                                                           juce::PropertiesFile::Options());
        auto fileDialogs = std::make_unique<FakeDialogs>();
        // A raw pointer is kept so tests can set answers; it stays valid only while this
        // controller owns the dialogues.
        dialogs = fileDialogs.get();
        controller = std::make_unique<PresetManagerController> (provider, *library, settings.get(), std::move (fileDialogs));
        controller->setView (&view);
    }

    void writeFactory (const juce::String& path, uint8_t mark)
    {
        test::writeFile (folders.sharedProductFolder().getChildFile ("Factory Presets").getChildFile (path),
                         test::payloadOf (312, mark));
    }

    juce::File userRoot() const { return library->getRootUserFolder(); }
    int root() const { return library->getRootUserCategoryIndex(); }

    // Members are destroyed in reverse order, so the controller goes before the settings, library,
    // view and provider it refers to, and the temporary folders go last.
    test::TemporaryDataFolders folders;
    FakeProvider provider;
    FakeView view;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<PresetLibrary> library;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<PresetManagerController> controller;
};
} // namespace

TEST_F (PresetControllerTest, LoadAppliesTheFileWithoutChangingTheCurrentPreset)
{
    // Category 2, entry 1 is Sweep (mark 5). The provider gets its payload and the hashes of both
    // display names, while the current preset stays unset.
    ASSERT_TRUE (controller->loadPreset (2, 1));
    EXPECT_EQ (provider.sound, test::payloadOf (312, 5));
    EXPECT_EQ (provider.loadedHashes, std::make_pair (nameHash ("Textures"), nameHash ("Sweep")));
    EXPECT_FALSE (library->getCurrentPreset().valid);

    // Index 2 is past the two presets of Textures, and category 9 does not exist.
    EXPECT_FALSE (controller->loadPreset (2, 2));
    EXPECT_FALSE (controller->loadPreset (9, 0));

    // A file that went bad since the scan is not applied.
    juce::File (library->getEntry (0, 0)->path).replaceWithText ("garbage");
    // The file is read again at load time, so text written after the scan is refused and applied
    // stays at 1.
    EXPECT_FALSE (controller->loadPreset (0, 0));
    EXPECT_EQ (provider.applied, 1);
}

TEST_F (PresetControllerTest, ImportAcceptsWrappedAndRawFiles)
{
    const auto folder = folders.userBase().getChildFile ("elsewhere");
    struct Case { const char* file; juce::MemoryBlock bytes; const char* shownName; };
    // A wrapped file and a raw 312-byte file are both accepted. The shown name keeps the whole
    // file name, so the dots vanish from "Shared.Take".
    const Case cases[] = {
        { "Shared.Take.dolmpreset", test::wrapped (test::payloadOf (300, 7)), "SharedTake" },
        { "Old Raw.dolmpreset", test::payloadOf (312, 8), "Old Raw" },
    };

    for (const auto& c : cases)
    {
        // A listed preset is made current first, so the test shows the import replacing it with an
        // unlisted one.
        ASSERT_TRUE (library->setCurrentPreset (0, 0));
        view.calls.clear();
        dialogs->answer = test::writeFile (folder.getChildFile (c.file), c.bytes);

        controller->importPreset();

        // The expected sound is the unwrapped payload, without the header.
        const auto payload = unwrapPresetData (c.bytes);
        EXPECT_EQ (provider.sound, juce::MemoryBlock (payload->data, payload->size)) << c.file;
        EXPECT_FALSE (library->getCurrentPreset().valid) << c.file;
        EXPECT_EQ (library->getCurrentPreset().name, juce::String (c.shownName)) << c.file;
        EXPECT_EQ (view.calls, juce::StringArray ({ "showUnlistedCurrent", "closeBrowser" })) << c.file;
    }

    // Cancelling changes nothing and keeps the browser open.
    view.calls.clear();
    // An empty File is the cancelled answer.
    dialogs->answer = juce::File();
    const int appliedBefore = provider.applied;
    controller->importPreset();
    EXPECT_EQ (provider.applied, appliedBefore);
    EXPECT_TRUE (view.calls.isEmpty());
}

TEST_F (PresetControllerTest, AFailedImportSaysWhyAndChangesNothing)
{
    const auto folder = folders.userBase().getChildFile ("elsewhere");
    // A fixed seed keeps the 500 noise bytes the same on every run.
    juce::MemoryBlock randomBytes (500);
    juce::Random random (27);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) random.nextInt (256);
    auto truncated = test::wrapped (test::payloadOf (300, 7));
    // Cutting the 316-byte block to 200 bytes leaves a size field of 316 that no longer matches.
    truncated.setSize (200);
    auto badSizeField = test::wrapped (test::payloadOf (300, 7));
    // Byte 12 is the low byte of the size field: 316 is 0x13C, so writing 0x7f makes the field
    // 0x17F, which is 383.
    badSizeField[12] = 0x7f;

    struct Case { const char* file; juce::MemoryBlock bytes; const char* message; };
    // "Small" unwraps to a 200-byte payload yet fails, because the provider accepts only 300 or
    // 312 bytes. "Tiny" is a raw block of neither form.
    const Case cases[] = {
        { "noise.bin", randomBytes, "\"noise.bin\" is not a Dolm preset" },
        { "Cut.dolmpreset", truncated, "\"Cut.dolmpreset\" is not a Dolm preset" },
        { "Sized.dolmpreset", badSizeField, "\"Sized.dolmpreset\" is not a Dolm preset" },
        { "Small.dolmpreset", test::wrapped (test::payloadOf (200, 7)), "\"Small.dolmpreset\" is not a Dolm preset" },
        { "Tiny.dolmpreset", test::payloadOf (100, 9), "\"Tiny.dolmpreset\" is not a Dolm preset" },
    };

    // Ooh is made current so each failed import can be shown to leave it in place.
    ASSERT_TRUE (library->setCurrentPreset (0, 1));
    const auto sound = provider.sound;
    for (const auto& c : cases)
    {
        view.calls.clear();
        dialogs->answer = test::writeFile (folder.getChildFile (c.file), c.bytes);
        controller->importPreset();

        // Exactly one view call per failure: the titled message, with no showUnlistedCurrent or
        // closeBrowser.
        EXPECT_EQ (view.calls.joinIntoString (" | "), juce::String ("Import failed: ") + c.message) << c.file;
        EXPECT_EQ (provider.applied, 0) << c.file;
        EXPECT_EQ (provider.sound, sound) << c.file;
        EXPECT_TRUE (library->getCurrentPreset().valid) << c.file;
        EXPECT_EQ (library->getCurrentPreset().name, "Ooh") << c.file;
    }

    // A file that went away while the dialogue was open.
    view.calls.clear();
    // The answer names a file that was never written.
    dialogs->answer = folder.getChildFile ("Gone.dolmpreset");
    controller->importPreset();
    EXPECT_EQ (view.calls, juce::StringArray ({ "Import failed: Could not read \"Gone.dolmpreset\": the file does not exist" }));
    EXPECT_EQ (provider.applied, 0);
    EXPECT_EQ (settings->getValue (PresetManagerController::recentFolderKey), juce::String()) << "failures are not remembered";
}

TEST_F (PresetControllerTest, ExportWritesAWrappedPresetThatImportsToTheSameSound)
{
    const auto file = folders.userBase().getChildFile ("Exported.dolmpreset");
    dialogs->answer = file;
    const auto sound = provider.sound;

    // Export wraps the provider's sound in the 16-byte header, giving 316 bytes for a 300-byte
    // sound.
    controller->exportPreset();
    const auto written = test::readFile (file);
    ASSERT_EQ (written.getSize(), 316u);
    EXPECT_EQ (written, test::wrapped (sound));

    // The sound is changed so the import below visibly restores the exported one, named after the
    // file.
    provider.sound = test::payloadOf (300, 99);
    controller->importPreset();
    EXPECT_EQ (provider.sound, sound);
    EXPECT_EQ (library->getCurrentPreset().name, "Exported");
}

TEST_F (PresetControllerTest, ANameWithoutTheExtensionGetsIt)
{
    const auto folder = folders.userBase().getChildFile ("exports");
    folder.createDirectory();
    struct Case { const char* typed; const char* written; };
    // The extension is added unless the name already ends with it in any case. So "Choir 1.2"
    // still gets it, and "Upper.DOLMPRESET" does not.
    const Case cases[] = {
        { "exported", "exported.dolmpreset" },
        { "Choir 1.2", "Choir 1.2.dolmpreset" },
        { "Kept.dolmpreset", "Kept.dolmpreset" },
        { "Upper.DOLMPRESET", "Upper.DOLMPRESET" },
    };
    for (const auto& c : cases)
    {
        dialogs->answer = folder.getChildFile (c.typed);
        controller->exportPreset();
        EXPECT_EQ (test::readFile (folder.getChildFile (c.written)), test::wrapped (provider.sound)) << c.typed;
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 4);
    // No overwrite question arises while each file with the added extension is new.
    EXPECT_EQ (dialogs->requests, juce::StringArray ({ "export", "export", "export", "export" }));

    // The file written exists under its final name only: the dialogue could not ask about it.
    const auto before = test::readFile (folder.getChildFile ("exported.dolmpreset"));
    provider.sound = test::payloadOf (300, 77);
    dialogs->requests.clear();
    // Typing "exported" again gives a name that exists only once the extension is added, so the
    // controller asks itself. With replace false, the file keeps its earlier bytes.
    dialogs->answer = folder.getChildFile ("exported");
    dialogs->replace = false;
    controller->exportPreset();
    EXPECT_EQ (dialogs->requests, juce::StringArray ({ "export", "replace exported.dolmpreset?" }));
    EXPECT_EQ (test::readFile (folder.getChildFile ("exported.dolmpreset")), before);

    // Answering yes replaces the file with the new sound, mark 77.
    dialogs->replace = true;
    controller->exportPreset();
    EXPECT_EQ (test::readFile (folder.getChildFile ("exported.dolmpreset")), test::wrapped (test::payloadOf (300, 77)));

    // Import of that file restores the sound.
    provider.sound = test::payloadOf (300, 1);
    dialogs->answer = folder.getChildFile ("exported.dolmpreset");
    controller->importPreset();
    EXPECT_EQ (provider.sound, test::payloadOf (300, 77));
    EXPECT_EQ (library->getCurrentPreset().name, "exported");
}

TEST_F (PresetControllerTest, FailedExportSaysWhyAndKeepsTheExistingFile)
{
    const auto file = test::writeFile (folders.userBase().getChildFile ("Keep.dolmpreset"), test::payloadOf (312, 3));
    dialogs->answer = file;
    // This write step stores 10 bytes and reports failure.
    controller->getExportWriter().setWriteStep ([] (juce::OutputStream& out, const juce::MemoryBlock& bytes) {
        out.write (bytes.getData(), 10);
        return false;
    });

    controller->exportPreset();
    EXPECT_EQ (test::readFile (file), test::payloadOf (312, 3));
    // The existing file keeps its bytes, and no temporary file is left beside it.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.dolmpreset").size(), 1);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp", juce::File::FollowSymlinks::no).size(), 0);
    EXPECT_EQ (view.calls, juce::StringArray ({ "Export failed: Could not write \"Keep.dolmpreset\": writing failed" }));

    // Into a folder that does not exist (any more).
    view.calls.clear();
    // Clearing the failing write step leaves the missing folder as the only cause of this failure.
    controller->getExportWriter().setWriteStep (nullptr);
    dialogs->answer = folders.userBase().getChildFile ("gone/New.dolmpreset");
    controller->exportPreset();
    EXPECT_EQ (view.calls, juce::StringArray ({ "Export failed: Could not write \"New.dolmpreset\": the folder does not exist" }));
}

/** A folder nobody may write into, for the life of the object. Root may write anywhere, so a
    root test process acts as "nobody" meanwhile (its saved user id brings it back). */
class ReadOnlyFolder
{
public:
    // 0555 takes away write permission for everyone. A root process would ignore that, so when
    // running as root it also switches its effective user id.
    explicit ReadOnlyFolder (const juce::File& f) : folder (f)
    {
        folder.createDirectory();
        chmod (folder.getFullPathName().toRawUTF8(), 0555);
        if (geteuid() == 0)
            actingAsNobody = seteuid (65534) == 0;
    }
    // The effective user id is restored first, since the unprivileged user may not change the mode
    // of a folder it does not own. Write permission then comes back, so the temporary folders can
    // be removed.
    ~ReadOnlyFolder()
    {
        if (actingAsNobody)
            [[maybe_unused]] const int restored = seteuid (0);
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }
    /** False when the test runs as root and could not drop its rights. */
    bool isReadOnly() const { return geteuid() != 0; }

private:
    juce::File folder;
    // Set only when seteuid succeeded, so the destructor switches back only when it switched away.
    bool actingAsNobody = false;
};

TEST_F (PresetControllerTest, ExportIntoAReadOnlyFolderSaysSoAndLeavesNoFile)
{
    const auto folder = folders.userBase().getChildFile ("locked");
    dialogs->answer = folder.getChildFile ("Mine");
    {
        ReadOnlyFolder readOnly (folder);
        if (! readOnly.isReadOnly())
            GTEST_SKIP() << "cannot give up root rights here";
        controller->exportPreset();
    }
    EXPECT_EQ (view.calls, juce::StringArray ({ "Export failed: Could not write \"Mine.dolmpreset\": permission denied" }));
    // Neither the target file nor a temporary file is left in the folder, and the failed export is
    // not remembered.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 0);
    EXPECT_EQ (settings->getValue (PresetManagerController::recentFolderKey), juce::String());
}

TEST_F (PresetControllerTest, DialoguesOpenWhereTheLastImportOrExportWasAcrossEditors)
{
    // Nothing remembered yet: the documents folder, with the current preset's name to export.
    ASSERT_TRUE (library->selectPresetByName ("Textures", "Sweep"));
    dialogs->answer = juce::File();
    controller->exportPreset();
    EXPECT_EQ (dialogs->openedAt, RecentFolder::documentsFolder().getChildFile ("Sweep.dolmpreset"));
    controller->importPreset();
    EXPECT_EQ (dialogs->openedAt, RecentFolder::documentsFolder());

    // An export remembers its folder for the next editor, for both dialogues.
    const auto exports = folders.userBase().getChildFile ("exports");
    exports.createDirectory();
    dialogs->answer = exports.getChildFile ("Sweep copy");
    // A successful export stores its folder in the settings; newController then reads it as a
    // fresh editor would.
    controller->exportPreset();
    newController();
    dialogs->answer = juce::File();
    controller->importPreset();
    EXPECT_EQ (dialogs->openedAt, exports);
    controller->exportPreset();
    // The export suggestion keeps the current preset's name, Sweep, inside the remembered folder.
    EXPECT_EQ (dialogs->openedAt, exports.getChildFile ("Sweep.dolmpreset"));

    // So does an import; a remembered folder that was removed falls back to the documents folder.
    const auto shared = folders.userBase().getChildFile ("shared");
    dialogs->answer = test::writeFile (shared.getChildFile ("Theirs.dolmpreset"), test::payloadOf (312, 9));
    // The import makes Theirs the unlisted current sound and remembers its folder.
    controller->importPreset();
    newController();
    dialogs->answer = juce::File();
    controller->exportPreset();
    EXPECT_EQ (dialogs->openedAt, shared.getChildFile ("Theirs.dolmpreset")); // the imported sound's name
    // Once the remembered folder is gone, the dialogue falls back to the documents folder.
    shared.deleteRecursively();
    controller->importPreset();
    EXPECT_EQ (dialogs->openedAt, RecentFolder::documentsFolder());

    // A current name that cannot be a file name is not suggested.
    library->setUnlistedCurrentPreset ("** Imported **");
    controller->exportPreset();
    EXPECT_EQ (dialogs->openedAt, RecentFolder::documentsFolder());
}

TEST_F (PresetControllerTest, DeletingUserPresets)
{
    for (auto* name : { "A", "B", "C" })
        ASSERT_TRUE (library->savePreset (test::payloadOf (300, 1), name, root()));

    // Deleting another preset keeps "C" current, one place further up.
    ASSERT_TRUE (library->selectPresetByName ("User Presets", "C"));
    view.calls.clear();
    // Deleting A shifts C to index 1, and the library follows it; the view redraws only the root
    // user category.
    controller->deletePreset (root(), 0);
    EXPECT_FALSE (userRoot().getChildFile ("A.dolmpreset").exists());
    EXPECT_TRUE (library->getCurrentPreset().valid);
    EXPECT_EQ (library->getCurrentPreset().name, "C");
    EXPECT_EQ (library->getCurrentPreset().presetIndex, 1);
    EXPECT_EQ (view.calls, juce::StringArray ({ "showCategory " + juce::String (root()) }));

    // Deleting the current preset leaves none current.
    controller->deletePreset (root(), 1);
    EXPECT_FALSE (userRoot().getChildFile ("C.dolmpreset").exists());
    EXPECT_FALSE (library->getCurrentPreset().valid);
    ASSERT_EQ (library->getCategory (root())->presets.size(), 1u);
    EXPECT_EQ (library->getEntry (root(), 0)->name, "B");

    // Factory presets and missing entries are left alone.
    controller->deletePreset (0, 0);
    controller->deletePreset (root(), 5);
    EXPECT_TRUE (juce::File (library->getEntry (0, 0)->path).existsAsFile());
    EXPECT_EQ (library->getCategory (root())->presets.size(), 1u);
}

TEST_F (PresetControllerTest, NavigationAtTheEnds)
{
    EXPECT_FALSE (controller->canGoPrevious()); // nothing current
    EXPECT_FALSE (controller->canGoNext());

    ASSERT_TRUE (library->setCurrentPreset (0, 0));
    EXPECT_FALSE (controller->canGoPrevious());
    EXPECT_TRUE (controller->canGoNext());

    // Last preset of the second-to-last category: next only while the user category has presets.
    ASSERT_TRUE (library->setCurrentPreset (2, 1));
    // Next is false because the root user category is still empty, so no later preset exists.
    EXPECT_FALSE (controller->canGoNext());
    EXPECT_TRUE (controller->canGoPrevious());
    // Saving makes Mine current, so the last Textures preset is selected again before the check.
    ASSERT_TRUE (library->savePreset (test::payloadOf (300, 1), "Mine", root()));
    ASSERT_TRUE (library->setCurrentPreset (2, 1));
    EXPECT_TRUE (controller->canGoNext());

    // The next preset is Mine, the first of the root user category.
    ASSERT_TRUE (controller->stepToNext());
    EXPECT_EQ (library->getCurrentPreset().categoryIndex, root());
    EXPECT_FALSE (controller->canGoNext()); // last preset of the last category
}

TEST_F (PresetControllerTest, SteppingCrossesCategories)
{
    // Previous from the first preset of category 3 (index 2) gives the last preset of category 2.
    ASSERT_TRUE (library->setCurrentPreset (2, 0));
    view.calls.clear();
    // The step applies Alto (mark 3) through the provider, and the view shows the new category
    // before marking the current preset.
    ASSERT_TRUE (controller->stepToPrevious());
    EXPECT_EQ (library->getCurrentPreset().categoryIndex, 1);
    EXPECT_EQ (library->getCurrentPreset().presetIndex, 0);
    EXPECT_EQ (provider.sound, test::payloadOf (312, 3));
    EXPECT_EQ (view.calls, juce::StringArray ({ "showCategory 1", "showCurrent" }));

    // Stepping back again crosses to Ooh, the last preset of Choirs.
    ASSERT_TRUE (controller->stepToPrevious());
    EXPECT_EQ (library->getCurrentPreset().categoryIndex, 0);
    EXPECT_EQ (library->getCurrentPreset().presetIndex, 1);

    // Two steps forward go from Ooh to Alto and then to Cloud, mark 4.
    ASSERT_TRUE (controller->stepToNext());
    ASSERT_TRUE (controller->stepToNext());
    EXPECT_EQ (library->getCurrentPreset().categoryIndex, 2);
    EXPECT_EQ (library->getCurrentPreset().presetIndex, 0);
    EXPECT_EQ (provider.sound, test::payloadOf (312, 4));
}

TEST_F (PresetControllerTest, SteppingIntoAnEmptyCategoryReloadsTheCurrentPreset)
{
    // An empty factory category between two full ones.
    folders.sharedProductFolder().getChildFile ("Factory Presets/02_x_Empty").createDirectory();
    library->scanLibrary();
    ASSERT_EQ (library->getCategory (2)->displayName, "x_Empty");
    ASSERT_TRUE (library->selectPresetByName ("Solo", "Alto"));

    // Clearing the sound shows that the step applies Alto again rather than leaving the sound as
    // it was.
    provider.sound = {};
    ASSERT_TRUE (controller->stepToNext());
    EXPECT_EQ (library->getCurrentPreset().name, "Alto");
    EXPECT_EQ (provider.sound, test::payloadOf (312, 3));
}

TEST_F (PresetControllerTest, LibraryChangeMessages)
{
    ASSERT_TRUE (library->selectPresetByName ("Textures", "Sweep"));

    // "p": a new factory category in front moves the current preset; it is found again by name.
    writeFactory ("00_Intro/01_First.dolmpreset", 6);
    // 00_Intro sorts first, so Textures moves from 2 to 3; the controller finds Sweep again by
    // name after the full rescan.
    controller->presetLibraryChanged ("p");
    EXPECT_TRUE (library->getCurrentPreset().valid);
    EXPECT_EQ (library->getCurrentPreset().categoryIndex, 3);
    EXPECT_EQ (library->getCurrentPreset().presetIndex, 1);
    EXPECT_EQ (view.calls, juce::StringArray ({ "rebuildCategoryList", "showCurrent" }));

    // "r": only the user presets are rescanned.
    test::writeFile (userRoot().getChildFile ("Dropped In.dolmpreset"), test::payloadOf (312, 1));
    view.calls.clear();
    // Only the root user category is rescanned, and only it is redrawn.
    controller->presetLibraryChanged ("r");
    ASSERT_EQ (library->getCategory (root())->presets.size(), 1u);
    EXPECT_EQ (library->getEntry (root(), 0)->name, "Dropped In");
    EXPECT_EQ (view.calls, juce::StringArray ({ "showCategory " + juce::String (root()) }));

    // Anything else: Base64 of preset bytes.
    const auto bytes = test::wrapped (test::payloadOf (300, 77));
    view.calls.clear();
    // Any other text is decoded as Base64. If the bytes unwrap to an applicable payload, it is
    // applied as an unlisted preset named "** Imported **".
    controller->presetLibraryChanged (juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (provider.sound, test::payloadOf (300, 77));
    EXPECT_FALSE (library->getCurrentPreset().valid);
    EXPECT_EQ (library->getCurrentPreset().name, "** Imported **");
    EXPECT_EQ (view.calls, juce::StringArray ({ "showUnlistedCurrent" }));

    // Not Base64, or Base64 of invalid bytes: nothing happens.
    const int applied = provider.applied;
    view.calls.clear();
    // Neither text leads to an application or a view call: the first is not Base64, and the second
    // decodes to five bytes that form no preset.
    controller->presetLibraryChanged ("not base64 at all!");
    controller->presetLibraryChanged (juce::Base64::toBase64 ("short", 5));
    EXPECT_EQ (provider.applied, applied);
    EXPECT_TRUE (view.calls.isEmpty());
}
} // namespace dolm
