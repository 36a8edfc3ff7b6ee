#include "support/TestSupport.h"

#include <cstdlib>

namespace dolm::test
{
namespace
{
juce::String getEnv (const char* name)
{
    const char* v = std::getenv (name);
    return v != nullptr ? juce::String (v) : juce::String();
}

void setEnv (const char* name, const juce::String& value)
{
    if (value.isEmpty())
        unsetenv (name);
    else
        setenv (name, value.toRawUTF8(), 1);
}
} // namespace

TemporaryDataFolders::TemporaryDataFolders()
    // Test processes run in parallel: a name picked by looking for a free one could be picked by
    // two processes at once, so the name carries a fresh UUID instead.
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("dolm-test-" + juce::Uuid().toString())),
      user (root.getChildFile ("user")),
      shared (root.getChildFile ("shared")),
      previousUser (getEnv ("DOLM_USER_DATA_BASE")),
      previousShared (getEnv ("DOLM_SHARED_DATA_BASE"))
{
    user.createDirectory();
    shared.createDirectory();
    setEnv ("DOLM_USER_DATA_BASE", user.getFullPathName());
    setEnv ("DOLM_SHARED_DATA_BASE", shared.getFullPathName());
}

TemporaryDataFolders::~TemporaryDataFolders()
{
    setEnv ("DOLM_USER_DATA_BASE", previousUser);
    setEnv ("DOLM_SHARED_DATA_BASE", previousShared);
    root.deleteRecursively();
}

juce::File TemporaryDataFolders::sharedProductFolder (bool create) const
{
    auto folder = shared.getChildFile ("Morvellan").getChildFile ("Dolm");
    if (create)
        folder.createDirectory();
    return folder;
}

void TemporaryDataFolders::installProcessDefaults()
{
    // Lives for the whole test process; removed at exit.
    static TemporaryDataFolders processFolders;
}

juce::File builtContentFolder()
{
   #ifdef DOLM_BUILD_DIR
    // The base folder that holds Morvellan/Dolm, laid out as installed.
    auto folder = juce::File (DOLM_BUILD_DIR).getChildFile ("content");
    return folder.isDirectory() ? folder : juce::File();
   #else
    return {};
   #endif
}

bool builtPresetsAndSingersPresent()
{
    const auto product = builtContentFolder().getChildFile ("Morvellan/Dolm");
    return builtContentFolder() != juce::File() && product.getChildFile ("Factory Presets").isDirectory()
           && product.getChildFile ("appdata/Wavelets").isDirectory();
}

BuiltContentFolders::BuiltContentFolders (const juce::File& content)
{
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
}
} // namespace dolm::test
