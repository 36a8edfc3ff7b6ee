/*
 * Builds the preset index from the folders on disk and keeps the current-preset record under one
 * lock. scanLibrary clears everything, then appends factory categories, user subfolders and
 * finally the root user category through addCategory. It fills each category with scanCategory,
 * which reads and validates every file before swapping in the new list. savePreset writes into the
 * root user folder, rescans that category and reselects the saved entry by name. The lock is a
 * juce::CriticalSection, which is re-entrant, so selectPresetByName can call selectFirstMatching
 * while already holding it.
 */
#include "presets/PresetLibrary.h"

#include "presets/PresetFormat.h"

#include <algorithm>
#include <cstdio>

namespace dolm
{
namespace
{
/** A folder's direct children, sorted by full path with code points compared upper-cased. */
juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& wildcard)
{
    auto children = folder.findChildFiles (whatToFind, false, wildcard);
    // Case-insensitive order comes first, then a case-sensitive tie-break, so "Pad" and "pad" sort
    // the same way on every scan; "B" precedes "b".
    std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b) {
        const auto order = a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase());
        return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
    });
    return children;
}
} // namespace

PresetLibrary::PresetLibrary (DataFolders dataFolders) : folders (std::move (dataFolders))
{
    currentPreset.name = missingPresetName;
    scanLibrary();
}

const PresetCategory* PresetLibrary::getCategory (int c) const noexcept
{
    return juce::isPositiveAndBelow (c, getNumCategories()) ? &categories[(size_t) c] : nullptr;
}

const PresetEntry* PresetLibrary::getEntry (int c, int i) const noexcept
{
    if (auto* category = getCategory (c); category != nullptr && juce::isPositiveAndBelow (i, (int) category->presets.size()))
        return &category->presets[(size_t) i];
    return nullptr;
}

PresetEntry PresetLibrary::getCurrentPreset() const
{
    const juce::ScopedLock sl (lock);
    return currentPreset;
}

bool PresetLibrary::setCurrentPreset (int c, int i)
{
    const juce::ScopedLock sl (lock);
    if (auto* entry = getEntry (c, i))
    {
        // The record is a copy, so it survives later rescans that replace the lists.
        currentPreset = *entry;
        return true;
    }
    return false;
}

bool PresetLibrary::selectFirstMatching (const std::function<bool (const juce::String&, const juce::String&)>& matches)
{
    const juce::ScopedLock sl (lock);
    for (const auto& category : categories)
        for (const auto& entry : category.presets)
            if (matches (category.displayName, entry.name))
            {
                currentPreset = entry;
                return true;
            }

    currentPreset.valid = false;
    return false;
}

bool PresetLibrary::selectPresetByName (const juce::String& categoryName, const juce::String& presetName)
{
    const juce::ScopedLock sl (lock);
    if (selectFirstMatching ([&] (const juce::String& category, const juce::String& preset) {
            return category == categoryName && preset == presetName;
        }))
        return true;

    // selectFirstMatching has already cleared valid; overwriting the name lets the record show
    // what was asked for.
    currentPreset.name = presetName;
    return false;
}

juce::String PresetLibrary::getCategoryDisplayName (int c) const
{
    const juce::ScopedLock sl (lock);
    const auto* category = getCategory (c);
    return category != nullptr ? category->displayName : juce::String();
}

void PresetLibrary::invalidateCurrentPreset()
{
    const juce::ScopedLock sl (lock);
    currentPreset.valid = false;
}

void PresetLibrary::setUnlistedCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    currentPreset.valid = false;
    currentPreset.name = name;
}

//==============================================================================
int PresetLibrary::addCategory (bool isUser, juce::String displayName, juce::String folder)
{
    PresetCategory category;
    category.isUser = isUser;
    category.displayName = std::move (displayName);
    category.folder = std::move (folder);
    // The index is read before pushing, so it equals the new position; this holds because only the
    // message thread appends.
    category.index = getNumCategories();

    const juce::ScopedLock sl (lock);
    categories.push_back (std::move (category));
    return categories.back().index;
}

void PresetLibrary::scanLibrary()
{
    {
        const juce::ScopedLock sl (lock);
        categories.clear();
        // Resetting the record before the scans also means scanCategory never re-points it during
        // a full rescan, since it only follows valid records.
        currentPreset = {};
        currentPreset.name = missingPresetName;
    }

    if (const auto factory = getFactoryFolder(); factory.isDirectory())
        for (const auto& folder : sortedChildren (factory, juce::File::findDirectories, "*"))
            scanCategory (addCategory (false, presetDisplayName (folder.getFileName(), false), folder.getFileName()), false);

    if (const auto user = getRootUserFolder(); user.isDirectory())
        for (const auto& folder : sortedChildren (user, juce::File::findDirectories, "*"))
            scanCategory (addCategory (true, presetDisplayName (folder.getFileName(), false),
                                       juce::String (userFolderName) + "/" + folder.getFileName()),
                          true);

    // Always present, even before the first save creates its folder.
    scanCategory (addCategory (true, userFolderName, userFolderName), false);
}

juce::File PresetLibrary::folderOf (const PresetCategory& category) const
{
    // User categories store a path that already starts with "User Presets", so it is resolved from
    // the user folder itself, not from getRootUserFolder.
    return category.isUser ? folders.getUserFolder().getChildFile (category.folder)
                           : getFactoryFolder().getChildFile (category.folder);
}

bool PresetLibrary::scanCategory (int c, bool underscoreNames)
{
    if (getCategory (c) == nullptr)
        return false;

    // The reference stays valid through the reads because the vector is not resized outside the
    // message thread.
    auto& category = categories[(size_t) c];
    const auto folder = folderOf (category);
    if (! folder.isDirectory())
        return false;

    // The files are read outside the lock; the new list replaces the old one at once.
    std::vector<PresetEntry> presets;
    const bool keepWhole = underscoreNames ? false : category.isUser;

    for (const auto& file : sortedChildren (folder, juce::File::findFiles, PresetFormat::fileWildcard))
    {
        const auto bytes = readPresetFileBytes (file);
        // Unreadable, oversized or invalid files are skipped and leave no gap, because presetIndex
        // counts only accepted files.
        if (! bytes || ! unwrapPresetData (*bytes))
            continue;

        PresetEntry entry;
        entry.valid = true;
        entry.name = presetDisplayName (file.getFileName(), keepWhole);
        entry.presetIndex = (int) presets.size();
        entry.categoryIndex = c;
        entry.isUser = category.isUser;
        entry.path = file.getFullPathName();
        presets.push_back (entry);
    }

    const juce::ScopedLock sl (lock);
    category.presets = std::move (presets);

    // Keeps the current preset pointing at its file after the list moved; with several equal
    // names the last one wins.
    for (const auto& entry : category.presets)
        if (currentPreset.valid && currentPreset.categoryIndex == c && currentPreset.name == entry.name)
            currentPreset = entry;
    return true;
}

std::optional<juce::MemoryBlock> PresetLibrary::readPresetFile (int c, int i) const
{
    // Returns the whole file, header included; callers unwrap it themselves.
    if (auto* entry = getEntry (c, i))
        return readPresetFileBytes (juce::File (entry->path));
    return std::nullopt;
}

bool PresetLibrary::savePreset (const juce::MemoryBlock& payload, const juce::String& name, int c)
{
    auto* category = getCategory (c);
    if (category == nullptr || ! category->isUser || ! isSafePresetName (name))
        return false;

    auto folder = folders.getUserFolder();
    // Each component of userFolderName is created in turn, so a missing folder exists before the
    // write.
    for (const auto& component : juce::StringArray::fromTokens (userFolderName, "/", {}))
    {
        folder = folder.getChildFile (component);
        if (folder.existsAsFile())
        {
            std::fputs ("Invalid path (pathname is file)\n", stdout);
            std::fflush (stdout);
            return false;
        }
        if (! folder.isDirectory() && ! folder.createDirectory())
            return false;
    }

    // Whatever category the caller passed, the file goes into the root user folder; the name
    // check above guarantees it cannot leave it.
    const auto target = folder.getChildFile (name + "." + PresetFormat::extension);
    // A second check on the resolved path, in addition to isSafePresetName.
    if (target.getParentDirectory() != folder)
        return false;

    const bool written = fileWriter.write (target, wrapPresetData (payload.getData(), payload.getSize()));

    // The rescan and the search use the category that was written to.
    const int root = getRootUserCategoryIndex();
    // The category is rescanned even after a failed write, so the list matches whatever the disk
    // now holds.
    scanCategory (root, false);
    if (! written)
        return false;

    // Read again after the rescan, because scanCategory replaced the vector.
    const auto& presets = categories[(size_t) root].presets;
    auto match = std::find_if (presets.begin(), presets.end(), [&] (const PresetEntry& e) { return e.name == name; });
    // Falls back to a listed name differing only in letter case, for example finding "pad" when
    // saving "Pad".
    if (match == presets.end())
        match = std::find_if (presets.begin(), presets.end(),
                              [&] (const PresetEntry& e) { return e.name.equalsIgnoreCase (name); });
    if (match != presets.end())
        setCurrentPreset (root, match->presetIndex);
    return true;
}
} // namespace dolm
