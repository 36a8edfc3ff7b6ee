#include "presets/PresetManagerController.h"

#include "presets/PresetFormat.h"

namespace dolm
{
PresetManagerController::PresetManagerController (PresetDataProvider& dataProvider, PresetLibrary& presetLibrary,
                                                  std::unique_ptr<PresetFileDialogs> fileDialogs)
    : provider (dataProvider), library (presetLibrary), dialogs (std::move (fileDialogs))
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
    if (! payload)
        return false;
    provider.setPresetData (payload->data, payload->size);
    return true;
}

void PresetManagerController::importPreset()
{
    if (dialogs == nullptr)
        return;

    dialogs->chooseFileToImport ([weakThis = juce::WeakReference<PresetManagerController> (this)] (const juce::File& file) {
        if (weakThis != nullptr && file != juce::File())
            weakThis->importFile (file);
    });
}

void PresetManagerController::importFile (const juce::File& file)
{
    if (const auto bytes = readPresetFileBytes (file); bytes && applyPresetBytes (*bytes))
    {
        library.setUnlistedCurrentPreset (presetDisplayName (file.getFileName(), true));
        if (view != nullptr)
            view->showUnlistedCurrent();
    }

    if (view != nullptr)
        view->closeBrowser();
}

void PresetManagerController::exportPreset()
{
    if (dialogs == nullptr)
        return;

    // The sound at the moment of the click, whatever happens while the dialogue is open.
    const auto payload = provider.getPresetData();
    auto wrapped = wrapPresetData (payload.getData(), payload.getSize());

    dialogs->chooseFileToExport ([weakThis = juce::WeakReference<PresetManagerController> (this),
                                  wrapped = std::move (wrapped)] (const juce::File& file) {
        if (weakThis != nullptr && file != juce::File())
            weakThis->exportWriter.write (file, wrapped); // a failure is silent and keeps the old file
    });
}

void PresetManagerController::deletePreset (int c, int i)
{
    auto* category = library.getCategory (c);
    auto* entry = library.getEntry (c, i);
    if (category == nullptr || ! category->isUser || entry == nullptr)
        return;

    if (! juce::File (entry->path).deleteFile())
        return;

    const auto& current = library.getCurrentPreset();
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
    if (! juce::Base64::convertFromBase64 (decoded, message))
        return;

    if (applyPresetBytes (decoded.getMemoryBlock()))
    {
        library.setUnlistedCurrentPreset ("** Imported **");
        if (view != nullptr)
            view->showUnlistedCurrent();
    }
}
} // namespace dolm
