#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce { class FileChooser; }

namespace dolm
{
/** The file dialogues of preset import and export. Both return at once and answer later, on the
    message thread, with the chosen file or with juce::File() when the user cancelled. */
class PresetFileDialogs
{
public:
    using Callback = std::function<void (const juce::File&)>;

    virtual ~PresetFileDialogs() = default;

    /** "Import Preset": one existing preset file to open. */
    virtual void chooseFileToImport (Callback) = 0;
    /** "Export Preset": a file to save to; the dialogue itself asks before overwriting. */
    virtual void chooseFileToExport (Callback) = 0;
};

/** The platform's own dialogues (juce::FileChooser, launched asynchronously). Destroying this
    object dismisses an open dialogue without calling back. */
class NativePresetFileDialogs final : public PresetFileDialogs
{
public:
    NativePresetFileDialogs();
    ~NativePresetFileDialogs() override;

    void chooseFileToImport (Callback) override;
    void chooseFileToExport (Callback) override;

private:
    void launch (const juce::String& title, int flags, Callback);

    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace dolm
