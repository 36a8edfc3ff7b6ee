/*
 * Opens the preset import and export choosers and the overwrite question asynchronously, each
 * answering through a callback. The chooser is kept as a member, so it stays alive while its
 * dialogue is open. Only one chooser exists at a time.
 */
#include "presets/PresetFileDialogs.h"

#include "presets/PresetFormat.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
NativePresetFileDialogs::NativePresetFileDialogs() = default;
NativePresetFileDialogs::~NativePresetFileDialogs() = default;

void NativePresetFileDialogs::chooseFileToImport (const juce::File& folder, Callback callback)
{
    launch ("Import Preset", folder,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (callback));
}

void NativePresetFileDialogs::chooseFileToExport (const juce::File& suggestedFile, Callback callback)
{
    // The save chooser itself warns before overwriting an existing file.
    launch ("Export Preset", suggestedFile,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (callback));
}

void NativePresetFileDialogs::confirmOverwrite (const juce::File& existingFile, AnswerCallback answer)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Export Preset")
                             .withMessage ("\"" + existingFile.getFileName() + "\" already exists. Replace it?")
                             .withButton ("Replace")
                             .withButton ("Cancel");
    // The answer callback receives true only when the box reports 1; any other result is false. A
    // null callback is simply skipped.
    juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int button) {
        if (answer != nullptr)
            answer (button == 1);
    });
}

void NativePresetFileDialogs::launch (const juce::String& title, const juce::File& start, int flags, Callback callback)
{
    // Replacing a chooser that is still open dismisses it without a callback.
    chooser = std::make_unique<juce::FileChooser> (title, start, PresetFormat::fileWildcard);
    // On cancel the callback receives the chooser's empty result, an invalid File. A null callback
    // means the choice is dropped.
    chooser->launchAsync (flags, [callback = std::move (callback)] (const juce::FileChooser& fc) {
        if (callback != nullptr)
            callback (fc.getResult());
    });
}
} // namespace dolm
