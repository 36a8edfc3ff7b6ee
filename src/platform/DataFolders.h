#pragma once

#include <juce_core/juce_core.h>

namespace dolm
{
/** The product's two data folders.

    userFolder   - per-user data (user presets, the settings file); created when absent.
    sharedFolder - machine-wide installed content (singer material, factory presets); never
                   created. When the maker folder is missing it stays the base folder's maker
                   folder without the product folder, so everything looked up below it is missing.

    Base folders ("Application Support" on macOS):
      macOS  ~/Library/Application Support         /Library/Application Support
      Linux  $XDG_DATA_HOME (default ~/.local/share)  <install prefix>/share
    The environment variables DOLM_USER_DATA_BASE and DOLM_SHARED_DATA_BASE replace the two base
    folders (tests and portable installs).

    Resolution happens once, in the constructor, on the message thread. */
class DataFolders
{
public:
    static constexpr const char* makerName = "Morvellan";

    explicit DataFolders (juce::String productName, juce::String applicationGroup = {});

    const juce::File& getUserFolder() const noexcept { return userFolder; }
    const juce::File& getSharedFolder() const noexcept { return sharedFolder; }
    const juce::String& getProductName() const noexcept { return productName; }
    /** Kept for platforms with shared application containers; not consulted here. */
    const juce::String& getApplicationGroup() const noexcept { return applicationGroup; }

    /** The base folders before the maker and product names are appended. */
    static juce::File userBaseFolder();
    static juce::File sharedBaseFolder();

private:
    juce::String productName, applicationGroup;
    juce::File userFolder, sharedFolder;
};
} // namespace dolm
