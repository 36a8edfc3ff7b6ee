#include "presets/PresetFileDialogs.h"

#include "presets/PresetFormat.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
NativePresetFileDialogs::NativePresetFileDialogs() = default;
NativePresetFileDialogs::~NativePresetFileDialogs() = default;

void NativePresetFileDialogs::chooseFileToImport (Callback callback)
{
    launch ("Import Preset", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (callback));
}

void NativePresetFileDialogs::chooseFileToExport (Callback callback)
{
    launch ("Export Preset",
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (callback));
}

void NativePresetFileDialogs::launch (const juce::String& title, int flags, Callback callback)
{
    // Replacing a chooser that is still open dismisses it without a callback.
    chooser = std::make_unique<juce::FileChooser> (title, juce::File(), PresetFormat::fileWildcard);
    chooser->launchAsync (flags, [callback = std::move (callback)] (const juce::FileChooser& fc) {
        if (callback != nullptr)
            callback (fc.getResult());
    });
}
} // namespace dolm
