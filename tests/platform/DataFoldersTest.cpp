#include "platform/DataFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (DataFolders, CreatesTheUserMakerAndProductFolders)
{
    test::TemporaryDataFolders folders;
    const auto maker = folders.userBase().getChildFile ("Morvellan");
    ASSERT_FALSE (maker.exists());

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
} // namespace dolm
