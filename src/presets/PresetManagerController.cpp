/*
 * Joins the preset library, the sound's state provider, the file dialogues and an optional view
 * into the preset browser's actions: loading, stepping, deleting, importing and exporting. Every
 * path into the sound goes through unwrapPresetData and then provider.setPresetData. Each dialogue
 * answer comes back through a callback holding a weak reference, so a controller destroyed while a
 * dialogue is open ignores the answer. Export wraps the state at the click, then may pass through
 * confirmOverwrite before writeExport. Failures reach the user only through view->showFailure, and
 * nothing is shown when no view is set.
 */
#include "presets/PresetManagerController.h"

#include "presets/PresetFormat.h"

namespace dolm
{
namespace
{
juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFileName() + "\"";
}

/** Why a file chosen for import could not be read, as a sentence. */
juce::String readFailure (const juce::File& file)
{
    // The file is examined again only to word the message, after readPresetFileBytes has already
    // failed.
    if (! file.exists())
        return "Could not read " + quoted (file) + ": the file does not exist";
    if (file.isDirectory() || file.getSize() > PresetFormat::maxFileSize)
        return quoted (file) + " is not a Dolm preset";

    juce::FileInputStream in (file);
    const auto reason = in.getStatus().getErrorMessage();
    // The first letter of the stream's error is lower-cased to continue the sentence: "Permission
    // denied" becomes ": permission denied".
    return "Could not read " + quoted (file)
         + (reason.isNotEmpty() ? ": " + reason.substring (0, 1).toLowerCase() + reason.substring (1) : juce::String());
}

/** The file an export writes: the chosen one, with the preset extension added unless it has it. */
juce::File withPresetExtension (const juce::File& chosen)
{
    if (chosen.hasFileExtension (PresetFormat::extension))
        return chosen;
    // "Pad" becomes "Pad.dolmpreset", and "Pad.txt" becomes "Pad.txt.dolmpreset".
    return chosen.getSiblingFile (chosen.getFileName() + "." + PresetFormat::extension);
}
} // namespace

PresetManagerController::PresetManagerController (PresetDataProvider& dataProvider, PresetLibrary& presetLibrary,
                                                  juce::PropertiesFile* settings,
                                                  std::unique_ptr<PresetFileDialogs> fileDialogs)
    : provider (dataProvider), library (presetLibrary), dialogs (std::move (fileDialogs)),
      recentFolder (settings, recentFolderKey)
{
}

PresetManagerController::~PresetManagerController() = default;

bool PresetManagerController::loadPreset (int c, int i)
{
    const auto bytes = library.readPresetFile (c, i);
    if (! bytes)
        return false;

    const auto payload = unwrapPresetData (*bytes);
    if (! payload)
        return false;

    // Both dereferences hold because readPresetFile succeeded only for an existing entry (c, i).
    // The hashes are taken before the provider is changed.
    const auto categoryHash = nameHash (library.getCategory (c)->displayName);
    const auto presetHash = nameHash (library.getEntry (c, i)->name);
    provider.setPresetData (payload->data, payload->size);
    provider.presetLoaded (categoryHash, presetHash);
    return true;
}

juce::MemoryBlock PresetManagerController::getPresetData()
{
    return provider.getPresetData();
}

bool PresetManagerController::applyPresetBytes (const juce::MemoryBlock& bytes)
{
    const auto payload = unwrapPresetData (bytes);
    // Both the format and the provider must accept the bytes before anything is changed.
    if (! payload || ! provider.isApplicablePresetData (payload->data, payload->size))
        return false;
    provider.setPresetData (payload->data, payload->size);
    return true;
}

void PresetManagerController::importPreset()
{
    if (dialogs == nullptr)
        return;

    dialogs->chooseFileToImport (recentFolder.getStartFolder(), [weakThis = juce::WeakReference<PresetManagerController> (this)] (const juce::File& file) {
        // juce::File() is the cancel answer, so a cancelled dialogue changes nothing.
        if (weakThis != nullptr && file != juce::File())
            weakThis->importFile (file);
    });
}

void PresetManagerController::importFile (const juce::File& file)
{
    const auto bytes = readPresetFileBytes (file);
    if (! bytes)
        return showFailure ("Import failed", readFailure (file));

    const auto payload = unwrapPresetData (*bytes);
    if (! payload || ! provider.isApplicablePresetData (payload->data, payload->size))
        return showFailure ("Import failed", quoted (file) + " is not a Dolm preset");

    provider.setPresetData (payload->data, payload->size);
    // The folder is remembered only after the sound was applied.
    recentFolder.remember (file);
    // With keepWhole true, the shown name keeps its prefix and loses only the extension: "03_Soft
    // Choir.dolmpreset" shows as "03_Soft Choir".
    library.setUnlistedCurrentPreset (presetDisplayName (file.getFileName(), true));
    if (view != nullptr)
    {
        view->showUnlistedCurrent();
        view->closeBrowser();
    }
}

void PresetManagerController::exportPreset()
{
    if (dialogs == nullptr)
        return;

    // The sound at the moment of the click, whatever happens while the dialogue is open.
    const auto payload = provider.getPresetData();
    auto wrapped = wrapPresetData (payload.getData(), payload.getSize());

    const auto folder = recentFolder.getStartFolder();
    const auto& name = library.getCurrentPreset().name;
    // An unsafe current name is not offered; the dialogue then starts from the folder itself.
    const auto suggested = isSafePresetName (name) ? folder.getChildFile (name + "." + PresetFormat::extension) : folder;

    dialogs->chooseFileToExport (suggested, [weakThis = juce::WeakReference<PresetManagerController> (this),
                                             wrapped = std::move (wrapped)] (const juce::File& file) {
        if (weakThis != nullptr && file != juce::File())
            weakThis->exportTo (file, wrapped);
    });
}

void PresetManagerController::exportTo (const juce::File& chosen, const juce::MemoryBlock& wrapped)
{
    const auto target = withPresetExtension (chosen);
    // target == chosen means the name already had the extension and the dialogue asked about it,
    // and a target that does not exist needs no question. Choosing "Pad" while "Pad.dolmpreset"
    // exists leads to confirmOverwrite.
    if (target == chosen || ! target.exists())
        return writeExport (target, wrapped);

    // The dialogue asked about the name as typed; the file written has another one.
    dialogs->confirmOverwrite (target, [weakThis = juce::WeakReference<PresetManagerController> (this),
                                        target, wrapped] (bool replace) {
        if (weakThis != nullptr && replace)
            weakThis->writeExport (target, wrapped);
    });
}

void PresetManagerController::writeExport (const juce::File& target, const juce::MemoryBlock& wrapped)
{
    // A failure keeps any previous file of that name.
    if (const auto result = exportWriter.write (target, wrapped); result.failed())
        return showFailure ("Export failed", "Could not write " + quoted (target) + ": " + result.getErrorMessage());
    // Reached only on success, so a failed export does not move the start folder.
    recentFolder.remember (target);
}

void PresetManagerController::showFailure (const juce::String& title, const juce::String& message)
{
    if (view != nullptr)
        view->showFailure (title, message);
}

void PresetManagerController::deletePreset (int c, int i)
{
    auto* category = library.getCategory (c);
    auto* entry = library.getEntry (c, i);
    // Factory presets are never deleted, and a stale index gives a null entry, so nothing happens.
    if (category == nullptr || ! category->isUser || entry == nullptr)
        return;

    if (! juce::File (entry->path).deleteFile())
        return;

    const auto& current = library.getCurrentPreset();
    // Invalidated before the rescan, which re-points only by name; with the file gone, the record
    // would otherwise stay valid with indices that no longer match a file.
    if (current.valid && current.categoryIndex == c && current.presetIndex == i)
        library.invalidateCurrentPreset();

    library.scanCategory (c, false);
    if (view != nullptr)
        view->showCategory (c);
}

bool PresetManagerController::step (std::optional<PresetLocation> target)
{
    if (! target)
        return false;

    // An empty neighbouring category refuses the target; the current preset is then reloaded.
    library.setCurrentPreset (target->category, target->preset);
    const auto current = library.getCurrentPreset();

    if (view != nullptr)
        view->showCategory (current.categoryIndex);

    const bool loaded = loadPreset (current.categoryIndex, current.presetIndex);
    if (loaded && view != nullptr)
        view->showCurrent();
    return loaded;
}

void PresetManagerController::presetLibraryChanged (const juce::String& message)
{
    if (message == "p")
    {
        const auto current = library.getCurrentPreset();
        const auto* category = current.valid ? library.getCategory (current.categoryIndex) : nullptr;
        const auto categoryName = category != nullptr ? category->displayName : juce::String();

        library.scanLibrary();
        // The category name was taken before scanLibrary, which clears the record and may renumber
        // categories, so the preset is found again by names rather than by indices.
        library.selectPresetByName (categoryName, current.name);
        if (view != nullptr)
        {
            view->rebuildCategoryList();
            view->showCurrent();
        }
        return;
    }

    if (message == "r")
    {
        const int root = library.getRootUserCategoryIndex();
        library.scanCategory (root, false);
        if (view != nullptr)
            view->showCategory (root);
        return;
    }

    juce::MemoryOutputStream decoded;
    // Any other message is treated as Base64 preset bytes, and text that does not decode is
    // ignored.
    if (! juce::Base64::convertFromBase64 (decoded, message))
        return;

    // applyPresetBytes checks the decoded bytes as an import does, but the recent folder stays
    // unchanged.
    if (applyPresetBytes (decoded.getMemoryBlock()))
    {
        library.setUnlistedCurrentPreset ("** Imported **");
        if (view != nullptr)
            view->showUnlistedCurrent();
    }
}
} // namespace dolm
