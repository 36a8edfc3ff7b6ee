/*
 * Chooses where a file dialogue opens. It takes the folder stored under a key of the settings file
 * while that folder still exists, and the documents folder otherwise. On Linux the documents
 * folder comes from the XDG user-dirs file, and the home folder is the last resort. remember()
 * stores the folder of each choice and saves the settings at once.
 */
#include "platform/RecentFolder.h"

#include <cstdlib>

namespace dolm
{
namespace
{
juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

#if ! (JUCE_MAC || JUCE_WINDOWS)
/** The XDG_DOCUMENTS_DIR line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" or an
    absolute path; an invalid file when there is none. */
juce::File xdgDocumentsFolder()
{
    juce::File config;
    // A relative XDG_CONFIG_HOME is ignored and the default ~/.config is used.
    if (const char* value = std::getenv ("XDG_CONFIG_HOME"); value != nullptr && juce::File::isAbsolutePath (value))
        config = juce::File (value);
    else
        config = homeFolder().getChildFile (".config");

    juce::StringArray lines;
    config.getChildFile ("user-dirs.dirs").readLines (lines);
    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();
        // Only the first XDG_DOCUMENTS_DIR line counts; the loop returns on it whatever it holds.
        if (! line.startsWith ("XDG_DOCUMENTS_DIR="))
            continue;
        // The text after the first '=' is taken, with its quotes removed: "\"$HOME/Docs\"" becomes
        // $HOME/Docs.
        auto path = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (path.startsWith ("$HOME"))
            path = homeFolder().getFullPathName() + path.substring (5);
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
    return {};
}
#endif
} // namespace

RecentFolder::RecentFolder (juce::PropertiesFile* settingsFile, juce::String settingsKey)
    : settings (settingsFile), key (std::move (settingsKey))
{
}

juce::File RecentFolder::documentsFolder()
{
   #if JUCE_MAC || JUCE_WINDOWS
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #else
    const auto documents = xdgDocumentsFolder();
   #endif
    // A folder that is named but no longer exists falls back to the home folder.
    return documents != juce::File() && documents.isDirectory() ? documents : homeFolder();
}

juce::File RecentFolder::getStartFolder() const
{
    if (settings != nullptr)
    {
        const auto stored = settings->getValue (key);
        // An empty or relative stored value, or a folder deleted since, falls through to the
        // documents folder.
        if (juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
            return juce::File (stored);
    }
    return documentsFolder();
}

void RecentFolder::remember (const juce::File& chosen)
{
    if (settings == nullptr || chosen == juce::File())
        return;
    // Choosing a file remembers its parent folder, so the next dialogue opens beside it.
    const auto folder = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    settings->setValue (key, folder.getFullPathName());
    settings->saveIfNeeded();
}
} // namespace dolm
