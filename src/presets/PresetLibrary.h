#pragma once

#include "platform/DataFolders.h"
#include "presets/SafeFileWriter.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace dolm
{
/** One preset file of the library, or (as the current-preset record) the library preset the
    sound came from. */
struct PresetEntry
{
    bool valid = false;     // always true for listed entries; false: no library preset is current
    juce::String name;      // display name
    int presetIndex = -1;   // position within its category
    int categoryIndex = -1; // position of its category
    bool isUser = false;
    juce::String path;      // full path of the file
};

/** One folder of presets. */
struct PresetCategory
{
    bool isUser = false;
    juce::String displayName;
    /** Factory: the folder's own name (below "Factory Presets"); user subfolder:
        "User Presets/<name>"; the root user category: "User Presets". */
    juce::String folder;
    int index = 0;
    std::vector<PresetEntry> presets;
};

/** The in-memory index of the preset files and the record of the current preset.

    Factory presets: <shared folder>/Factory Presets/<category folder>/<file>.dolmpreset
    User presets:    <user folder>/User Presets/<file>.dolmpreset (the root user category, always
                     the last category) and <user folder>/User Presets/<subfolder>/<file>.

    Categories and presets change only by scans; nothing watches the file system. The current
    preset is never changed by parameter edits.

    Threads: scans, saves, file reads and the references into the lists (getCategories,
    getCategory, getEntry) belong to the message thread, the only one that changes the lists. A
    host restores and stores its state on a thread of its own, so the current-preset record and
    the calls marked "any thread" take the library's lock; the message thread takes it too when
    it changes the lists. */
class PresetLibrary
{
public:
    static constexpr const char* factoryFolderName = "Factory Presets";
    static constexpr const char* userFolderName = "User Presets";
    static constexpr const char* missingPresetName = "missing preset";

    /** Scans the library at once. */
    explicit PresetLibrary (DataFolders folders = DataFolders ("Dolm", "group.morvellan.dolm"));

    //==============================================================================
    const std::vector<PresetCategory>& getCategories() const noexcept { return categories; }
    int getNumCategories() const noexcept { return (int) categories.size(); }
    /** Null when c is out of range. */
    const PresetCategory* getCategory (int c) const noexcept;
    /** Null when (c, i) does not index an entry. */
    const PresetEntry* getEntry (int c, int i) const noexcept;
    /** The root user category, where saved presets go: always the last one. */
    int getRootUserCategoryIndex() const noexcept { return getNumCategories() - 1; }

    const DataFolders& getDataFolders() const noexcept { return folders; }
    juce::File getRootUserFolder() const { return folders.getUserFolder().getChildFile (userFolderName); }
    juce::File getFactoryFolder() const { return folders.getSharedFolder().getChildFile (factoryFolderName); }

    //==============================================================================
    // The current-preset record: any thread.

    /** A copy of the record. */
    PresetEntry getCurrentPreset() const;

    /** Makes entry (c, i) current; false (and no change) when it does not exist. */
    bool setCurrentPreset (int c, int i);

    /** Makes the first entry with this category display name and preset name current (exact,
        case-sensitive). Without a match no preset is current and the record keeps presetName as
        its name; the result is false. */
    bool selectPresetByName (const juce::String& categoryName, const juce::String& presetName);

    /** Walks the categories, then their presets, in order, and makes the first entry for which
        matches (category display name, preset name) holds current. Without a match no preset is
        current and the record keeps its name; the result is false. */
    bool selectFirstMatching (const std::function<bool (const juce::String&, const juce::String&)>& matches);

    /** The display name of category c; empty when c is out of range. Any thread. */
    juce::String getCategoryDisplayName (int c) const;

    /** No library preset is current; the record keeps its name. */
    void invalidateCurrentPreset();

    /** No library preset is current, and the record shows this name (an imported sound). */
    void setUnlistedCurrentPreset (const juce::String& name);

    //==============================================================================
    /** Rebuilds every category: factory folders, user subfolders, then the root user category.
        Afterwards no preset is current. */
    void scanLibrary();

    /** Rebuilds the preset list of category c. Returns false (keeping the old list) when c is not
        a category or its folder is missing. A current preset of this category is re-pointed at
        the rescanned entry of the same name. underscoreNames selects prefixed display names
        ("01_Aah" -> "Aah") also for user presets. */
    bool scanCategory (int c, bool underscoreNames);

    /** The whole file of entry (c, i), or nothing when it cannot be read in full. */
    std::optional<juce::MemoryBlock> readPresetFile (int c, int i) const;

    /** Saves a state payload as the wrapped file "<name>.dolmpreset" in the root user folder
        (creating it), replacing an existing file of that name only once the new one is complete,
        then rescans the root user category and makes the saved preset current.

        Refused, with nothing written and the library unchanged, when c is not a user category,
        when the name is not a safe file name (see isSafePresetName), or when a component of the
        user preset path is a file (this one prints a diagnostic line). Returns true when the file
        was written. */
    bool savePreset (const juce::MemoryBlock& payload, const juce::String& name, int c);

    /** The writer used by savePreset (tests inject a failing write step). */
    SafeFileWriter& getFileWriter() noexcept { return fileWriter; }

private:
    juce::File folderOf (const PresetCategory&) const;
    int addCategory (bool isUser, juce::String displayName, juce::String folder);

    DataFolders folders;
    mutable juce::CriticalSection lock; // the record; the lists while the message thread changes them
    std::vector<PresetCategory> categories;
    PresetEntry currentPreset;
    SafeFileWriter fileWriter { 8192 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
} // namespace dolm
