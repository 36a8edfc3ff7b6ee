/*
 * Resolves the product's per-user and machine-wide data folders. Each base folder comes from an
 * environment variable holding an absolute path, or else from a platform default; the maker and
 * product names are then appended. The constructor does this once, creating the user folders when
 * absent and never creating the shared one.
 */
#include "platform/DataFolders.h"

#include <cstdlib>

#ifndef DOLM_SHARED_DATA_BASE
 #define DOLM_SHARED_DATA_BASE "/usr/local/share"
#endif

namespace dolm
{
namespace
{
juce::File folderFromEnvironment (const char* variable)
{
    // An unset, empty or relative value gives an invalid File, which the callers treat as not set
    // and replace with the platform default.
    const char* value = std::getenv (variable);
    if (value == nullptr || *value == 0 || ! juce::File::isAbsolutePath (value))
        return {};
    return juce::File (value);
}
} // namespace

juce::File DataFolders::userBaseFolder()
{
    if (auto f = folderFromEnvironment ("DOLM_USER_DATA_BASE"); f != juce::File())
        return f;

   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile ("Library").getChildFile ("Application Support");
   #else
    if (auto f = folderFromEnvironment ("XDG_DATA_HOME"); f != juce::File())
        return f;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".local").getChildFile ("share");
   #endif
}

juce::File DataFolders::sharedBaseFolder()
{
    if (auto f = folderFromEnvironment ("DOLM_SHARED_DATA_BASE"); f != juce::File())
        return f;

   #if JUCE_MAC
    return juce::File ("/Library/Application Support");
   #else
    // The build can define this macro to move the default shared base; without it the base is
    // /usr/local/share.
    return juce::File (DOLM_SHARED_DATA_BASE);
   #endif
}

DataFolders::DataFolders (juce::String product, juce::String group)
    : productName (std::move (product)), applicationGroup (std::move (group))
{
    auto userMaker = userBaseFolder().getChildFile (makerName);
    if (! userMaker.isDirectory())
        userMaker.createDirectory(); // creates missing parents too

    userFolder = userMaker.getChildFile (productName);
    if (! userFolder.isDirectory())
        userFolder.createDirectory();

    auto sharedMaker = sharedBaseFolder().getChildFile (makerName);
    // Only an existing maker folder gets the product name appended, so a missing installation
    // leaves nothing to be found below the shared folder.
    sharedFolder = sharedMaker.isDirectory() ? sharedMaker.getChildFile (productName) : sharedMaker;
}
} // namespace dolm
