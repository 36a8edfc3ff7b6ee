/*
 * Checks how DataFolders resolves its folders under the user and shared bases that
 * test::TemporaryDataFolders supplies. Building a DataFolders creates the maker and product
 * folders on the user side. On the shared side it points at the maker folder when that is missing
 * and at the product folder when the maker folder exists, creating neither. Relative folder
 * variables in the environment are passed over for the next candidate.
 */
#include "platform/DataFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dolm
{
TEST (DataFolders, CreatesTheUserMakerAndProductFolders)
{
    test::TemporaryDataFolders folders;
    const auto maker = folders.userBase().getChildFile ("Morvellan");
    ASSERT_FALSE (maker.exists());

    // Construction alone has to create both the maker folder and the product folder under it.
    DataFolders dataFolders ("Dolm", "group.morvellan.dolm");
    EXPECT_TRUE (maker.isDirectory());
    EXPECT_EQ (dataFolders.getUserFolder(), maker.getChildFile ("Dolm"));
    EXPECT_TRUE (dataFolders.getUserFolder().isDirectory());
}

TEST (DataFolders, MissingSharedMakerFolderLeavesTheProductFolderOut)
{
    test::TemporaryDataFolders folders;
    DataFolders dataFolders ("Dolm");
    EXPECT_EQ (dataFolders.getSharedFolder(), folders.sharedBase().getChildFile ("Morvellan"));
    // The shared side is only resolved: no folder is made on it.
    EXPECT_FALSE (dataFolders.getSharedFolder().exists()); // never created
}

TEST (DataFolders, SharedProductFolderIsUsedWhetherOrNotItExists)
{
    test::TemporaryDataFolders folders;
    folders.sharedBase().getChildFile ("Morvellan").createDirectory();
    DataFolders dataFolders ("Dolm");
    EXPECT_EQ (dataFolders.getSharedFolder(), folders.sharedBase().getChildFile ("Morvellan/Dolm"));
    EXPECT_FALSE (dataFolders.getSharedFolder().exists());
}

TEST (DataFolders, RelativeFolderVariablesAreIgnored)
{
    // A relative folder in the environment would put presets wherever the host happens to start:
    // the next candidate is used instead (the desktop's data folder, the built-in shared one).
    test::TemporaryDataFolders folders;
    const auto desktopData = folders.userBase().getChildFile ("desktop-data");
    // Saved so the desktop data variable can be put back at the end; an unset variable is kept as
    // an empty string and unset again below.
    const juce::String previousDesktopData (std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : "");
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto stray = here.getChildFile ("relative-dolm-test");
    // Both bases are relative, so honouring either would resolve against the working directory.
    setenv ("DOLM_USER_DATA_BASE", "relative-dolm-test/user", 1);
    setenv ("DOLM_SHARED_DATA_BASE", "relative-dolm-test/shared", 1);
    setenv ("XDG_DATA_HOME", desktopData.getFullPathName().toRawUTF8(), 1);

    DataFolders dataFolders ("Dolm", "group.morvellan.dolm");
    EXPECT_EQ (dataFolders.getUserFolder(), desktopData.getChildFile ("Morvellan/Dolm"));
    // Judged by where the folder would lie, since the shared folder need not exist.
    EXPECT_FALSE (dataFolders.getSharedFolder().isAChildOf (here)) << dataFolders.getSharedFolder().getFullPathName();
    // Nothing may have been created under the relative path, not even by the user-side
    // construction.
    EXPECT_FALSE (stray.exists());

    // Removes the relative folder even when the expectation above failed, so a failed run leaves
    // no stray folder behind for later runs.
    stray.deleteRecursively();
    if (previousDesktopData.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", previousDesktopData.toRawUTF8(), 1);
}
} // namespace dolm
