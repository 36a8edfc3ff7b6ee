/*
 * Exercises the preset library against files written into temporary shared and user data folders.
 * It covers how a scan turns folders and files into numbered categories and entries, how the
 * current preset is chosen and followed across rescans, and how saving writes, replaces and
 * refuses files. Each test writes its files first and then builds a library whose constructor
 * performs the scan, so the checks read the state right after construction.
 */
#include "presets/PresetFiles.h"
#include "presets/PresetLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
// Fixture whose helpers resolve paths the way the library lays out its folders: factory presets
// under the shared product folder, user presets under the user base.
class PresetLibraryTest : public ::testing::Test
{
protected:
    juce::File factory (const juce::String& relativePath) const
    {
        return folders.sharedProductFolder().getChildFile ("Factory Presets").getChildFile (relativePath);
    }

    juce::File user (const juce::String& relativePath) const
    {
        return userRoot().getChildFile (relativePath);
    }

    juce::File userRoot() const
    {
        return folders.userBase().getChildFile ("Morvellan/Dolm/User Presets");
    }

    // c must name an existing category, since the result of getCategory is dereferenced without a
    // check.
    juce::StringArray namesOf (const PresetLibrary& library, int c) const
    {
        juce::StringArray names;
        for (const auto& e : library.getCategory (c)->presets)
            names.add (e.name);
        return names;
    }

    test::TemporaryDataFolders folders;
};

juce::StringArray categoryNames (const PresetLibrary& library)
{
    juce::StringArray names;
    for (const auto& c : library.getCategories())
        names.add (c.displayName);
    return names;
}
} // namespace

TEST_F (PresetLibraryTest, FactoryCategoryListsOnlyValidPresetFiles)
{
    // Only this file survives the scan: it is a direct child of a prefixed category folder, has
    // the preset extension and holds a valid raw 312-byte payload.
    test::writeFile (factory ("01_Choirs/01_Aah.dolmpreset"), test::payloadOf (312, 1));
    // 300 raw bytes do not unwrap, so this file is left out of the list.
    test::writeFile (factory ("01_Choirs/02_Ooh.dolmpreset"), test::payloadOf (300, 2));
    test::writeFile (factory ("01_Choirs/03_Eeh.txt"), test::payloadOf (312, 3));
    // Files in nested folders are not listed.
    test::writeFile (factory ("01_Choirs/Nested/04_Deep.dolmpreset"), test::payloadOf (312, 4));
    // A folder with no prefix before an underscore still becomes a category, named "Unknown name".
    test::writeFile (factory ("Choirs/01_Aah.dolmpreset"), test::payloadOf (312, 5));
    // Loose files at the factory root belong to no category and are not listed.
    test::writeFile (factory ("loose.dolmpreset"), test::payloadOf (312, 6));

    PresetLibrary library;
    ASSERT_EQ (categoryNames (library), juce::StringArray ({ "Choirs", "Unknown name", "User Presets" }));

    const auto& choirs = *library.getCategory (0);
    EXPECT_FALSE (choirs.isUser);
    EXPECT_EQ (choirs.folder, "01_Choirs");
    ASSERT_EQ (choirs.presets.size(), 1u);
    const auto& aah = choirs.presets[0];
    EXPECT_TRUE (aah.valid);
    EXPECT_EQ (aah.name, "Aah");
    EXPECT_EQ (aah.presetIndex, 0);
    EXPECT_EQ (aah.categoryIndex, 0);
    EXPECT_FALSE (aah.isUser);
    EXPECT_EQ (aah.path, factory ("01_Choirs/01_Aah.dolmpreset").getFullPathName());

    // readPresetFile returns the file's bytes as stored, here the raw payload, and nothing for an
    // index outside the list.
    const auto bytes = library.readPresetFile (0, 0);
    ASSERT_TRUE (bytes.has_value());
    EXPECT_EQ (*bytes, test::payloadOf (312, 1));
    EXPECT_FALSE (library.readPresetFile (0, 1).has_value());
    EXPECT_FALSE (library.readPresetFile (7, 0).has_value());
}

TEST_F (PresetLibraryTest, CategoriesAreFactoryThenUserSubfoldersThenUserPresets)
{
    // Factory folders come first in folder-name order, then user subfolders in their own order,
    // and the root user category comes last.
    for (auto* path : { "b_Second/01_x.dolmpreset", "A_First/01_x.dolmpreset", "c_Third/01_x.dolmpreset" })
        test::writeFile (factory (path), test::payloadOf (312, 1));
    for (auto* path : { "z_Last/01_x.dolmpreset", "M_Mid/01_x.dolmpreset" })
        test::writeFile (user (path), test::payloadOf (312, 1));
    test::writeFile (user ("Mine.dolmpreset"), test::payloadOf (312, 1));

    PresetLibrary library;
    EXPECT_EQ (categoryNames (library),
               juce::StringArray ({ "First", "Second", "Third", "Mid", "Last", "User Presets" }));
    // The folder of a user subfolder category includes its "User Presets" parent.
    EXPECT_EQ (library.getCategory (3)->folder, "User Presets/M_Mid");
    EXPECT_TRUE (library.getCategory (3)->isUser);
    EXPECT_EQ (library.getCategory (5)->folder, "User Presets");
    // Each category's index equals its position in the list.
    for (int c = 0; c < library.getNumCategories(); ++c)
        EXPECT_EQ (library.getCategory (c)->index, c);

    // Names in user subfolders lose their prefix during a full scan but not in a single-category rescan.
    EXPECT_EQ (namesOf (library, 3), juce::StringArray ({ "x" }));
    EXPECT_TRUE (library.scanCategory (3, false));
    EXPECT_EQ (namesOf (library, 3), juce::StringArray ({ "01_x" }));
    EXPECT_EQ (namesOf (library, 5), juce::StringArray ({ "Mine" }));
}

TEST_F (PresetLibraryTest, PresetsAreSortedCaseInsensitively)
{
    // Root user files keep their whole name, and the order ignores case: a, b, B2, C rather than
    // the byte order B2, C, a, b.
    for (auto* name : { "b.dolmpreset", "C.dolmpreset", "a.dolmpreset", "B2.dolmpreset" })
        test::writeFile (user (name), test::payloadOf (312, 1));

    PresetLibrary library;
    EXPECT_EQ (namesOf (library, 0), juce::StringArray ({ "a", "b", "B2", "C" }));
}

TEST_F (PresetLibraryTest, MissingFoldersStillListTheEmptyUserCategory)
{
    // With neither folder present the library still lists the root user category, and no preset is
    // current.
    PresetLibrary library;
    ASSERT_EQ (library.getNumCategories(), 1);
    EXPECT_EQ (library.getCategory (0)->displayName, "User Presets");
    EXPECT_TRUE (library.getCategory (0)->presets.empty());
    EXPECT_FALSE (library.getCurrentPreset().valid);
    EXPECT_EQ (library.getCurrentPreset().name, "missing preset");
    EXPECT_FALSE (library.scanCategory (0, false)); // its folder does not exist yet
    // Index 1 is past the only category.
    EXPECT_FALSE (library.scanCategory (1, false));
}

TEST_F (PresetLibraryTest, SelectingAndScanning)
{
    test::writeFile (factory ("01_Choirs/01_Aah.dolmpreset"), test::payloadOf (312, 1));
    test::writeFile (factory ("01_Choirs/02_Ooh.dolmpreset"), test::payloadOf (312, 2));

    PresetLibrary library;
    // selectPresetByName matches the display names of both category and preset.
    EXPECT_TRUE (library.selectPresetByName ("Choirs", "Ooh"));
    EXPECT_EQ (library.getCurrentPreset().presetIndex, 1);

    // A file added in front moves the current preset; the rescan follows it by name.
    test::writeFile (factory ("01_Choirs/00_Hum.dolmpreset"), test::payloadOf (312, 3));
    ASSERT_TRUE (library.scanCategory (0, false));
    EXPECT_TRUE (library.getCurrentPreset().valid);
    EXPECT_EQ (library.getCurrentPreset().presetIndex, 2);
    EXPECT_EQ (library.getCurrentPreset().path, factory ("01_Choirs/02_Ooh.dolmpreset").getFullPathName());

    // An index past the end is refused and leaves the current preset as it was.
    EXPECT_FALSE (library.setCurrentPreset (0, 3));
    EXPECT_EQ (library.getCurrentPreset().name, "Ooh");

    EXPECT_FALSE (library.selectPresetByName ("Choirs", "ooh")); // case-sensitive
    // A failed selection still replaces the current preset, with an invalid one that carries the
    // requested name.
    EXPECT_FALSE (library.getCurrentPreset().valid);
    EXPECT_EQ (library.getCurrentPreset().name, "ooh");

    ASSERT_TRUE (library.setCurrentPreset (0, 0));
    // Unlike scanCategory, a full scan does not follow the current preset; it falls back to the
    // invalid placeholder.
    library.scanLibrary();
    EXPECT_FALSE (library.getCurrentPreset().valid);
    EXPECT_EQ (library.getCurrentPreset().name, "missing preset");
}

TEST_F (PresetLibraryTest, SavingCreatesTheFolderAndReplacesAnExistingPreset)
{
    PresetLibrary library;
    // With no factory presets, the root user category is the only one.
    const int root = library.getRootUserCategoryIndex();

    // Saving creates the missing user folder, writes the payload wrapped in the header as
    // "<name>.dolmpreset" and makes the saved preset current.
    ASSERT_TRUE (library.savePreset (test::payloadOf (300, 1), "Warm Pad", root));
    ASSERT_TRUE (library.savePreset (test::payloadOf (300, 2), "Air", root));
    EXPECT_EQ (test::readFile (user ("Warm Pad.dolmpreset")), test::wrapped (test::payloadOf (300, 1)));
    EXPECT_EQ (library.getCurrentPreset().name, "Air");

    // Saving under an existing name replaces that file. The rescan keeps alphabetical order, so
    // "Warm Pad" lands at index 1 after "Air".
    ASSERT_TRUE (library.savePreset (test::payloadOf (300, 7), "Warm Pad", root));
    EXPECT_EQ (test::readFile (user ("Warm Pad.dolmpreset")), test::wrapped (test::payloadOf (300, 7)));
    EXPECT_EQ (namesOf (library, root), juce::StringArray ({ "Air", "Warm Pad" }));
    const auto& current = library.getCurrentPreset();
    EXPECT_TRUE (current.valid);
    EXPECT_TRUE (current.isUser);
    EXPECT_EQ (current.name, "Warm Pad");
    EXPECT_EQ (current.categoryIndex, root);
    EXPECT_EQ (current.presetIndex, 1);
    EXPECT_EQ (userRoot().findChildFiles (juce::File::findFiles, false, "*").size(), 2); // no temporary left
}

TEST_F (PresetLibraryTest, SavingIntoAFactoryCategoryIsRefused)
{
    test::writeFile (factory ("01_Choirs/01_Aah.dolmpreset"), test::payloadOf (312, 1));
    PresetLibrary library;
    // Category 0 is a factory category, so the save is refused before any user folder is made.
    EXPECT_FALSE (library.savePreset (test::payloadOf (300, 1), "Mine", 0));
    EXPECT_FALSE (userRoot().exists());
}

TEST_F (PresetLibraryTest, UnsafeNamesWriteNothing)
{
    test::writeFile (user ("Keep.dolmpreset"), test::payloadOf (312, 1));
    test::writeFile (userRoot().getSiblingFile ("Outside.dolmpreset"), test::payloadOf (312, 2));
    PresetLibrary library;
    ASSERT_TRUE (library.setCurrentPreset (0, 0));

    // Each name is either refused by the name rules or would resolve outside the root user folder.
    // Category 0 is the root user category here, since there are no factory presets.
    const char* names[] = { "", "  ", ".", "..", "../Outside", "../../Escape", "Sub/Inner", "a\\b", "x:y",
                            "what?", "star*", "pipe|", "q\"uote", "<tag>", "bell\a" };
    for (auto* name : names)
        EXPECT_FALSE (library.savePreset (test::payloadOf (300, 9), name, 0)) << name;

    // The file the escaping names point at keeps its old content, and the user base holds only the
    // two files written before.
    EXPECT_EQ (test::readFile (userRoot().getSiblingFile ("Outside.dolmpreset")), test::payloadOf (312, 2));
    EXPECT_EQ (folders.userBase().findChildFiles (juce::File::findFiles, true, "*").size(), 2);
    EXPECT_EQ (namesOf (library, 0), juce::StringArray ({ "Keep" }));
    EXPECT_TRUE (library.getCurrentPreset().valid);
    EXPECT_EQ (library.getCurrentPreset().name, "Keep");
}

TEST_F (PresetLibraryTest, FailedWriteKeepsThePreviousPreset)
{
    PresetLibrary library;
    const int root = library.getRootUserCategoryIndex();
    ASSERT_TRUE (library.savePreset (test::payloadOf (300, 1), "Take", root));

    // The disk fills up half-way through the new file.
    library.getFileWriter().setWriteStep ([] (juce::OutputStream& out, const juce::MemoryBlock& bytes) {
        out.write (bytes.getData(), bytes.getSize() / 2);
        return false;
    });
    // A failed overwrite must leave the old file, and a failed new save must leave no file at all,
    // partial or temporary.
    EXPECT_FALSE (library.savePreset (test::payloadOf (300, 2), "Take", root));
    EXPECT_FALSE (library.savePreset (test::payloadOf (300, 2), "New", root));

    EXPECT_EQ (test::readFile (user ("Take.dolmpreset")), test::wrapped (test::payloadOf (300, 1)));
    EXPECT_EQ (userRoot().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    EXPECT_EQ (namesOf (library, root), juce::StringArray ({ "Take" }));
    EXPECT_EQ (library.getCurrentPreset().name, "Take");
}

TEST_F (PresetLibraryTest, UserPresetPathBlockedByAFile)
{
    // The user root path is taken by a file, so the library cannot create its folder there.
    test::writeFile (userRoot(), test::payloadOf (10, 1)); // "User Presets" is a file
    PresetLibrary library;

    // The diagnostic line goes to standard output; capture it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE (library.savePreset (test::payloadOf (300, 1), "Mine", library.getRootUserCategoryIndex()));
    // The failure is reported as one exact line on standard output, and the blocking file is not
    // replaced.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Invalid path (pathname is file)\n");
    EXPECT_TRUE (userRoot().existsAsFile());
}
} // namespace dolm
