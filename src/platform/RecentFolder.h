#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace dolm
{
/** Where a file dialogue of the product opens: the folder last used for that kind of file,
    remembered under a key of the product's settings file, while it still exists; otherwise the
    person's documents folder (see documentsFolder()).

    Message thread (reads the environment and the settings file, saves the settings file). */
class RecentFolder
{
public:
    /** Without a settings file nothing is remembered and every dialogue opens in the documents
        folder. */
    RecentFolder (juce::PropertiesFile* settings, juce::String key);

    juce::File getStartFolder() const;

    /** Remembers the folder of a chosen file (or the chosen folder itself) and saves the settings
        file at once, so that a later window or process starts there. */
    void remember (const juce::File& chosen);

    /** Linux: the XDG documents folder (XDG_DOCUMENTS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs,
        default ~/.config) when it exists; other systems: the documents folder when it exists;
        otherwise the home folder. */
    static juce::File documentsFolder();

private:
    juce::PropertiesFile* settings;
    juce::String key;
};
} // namespace dolm
