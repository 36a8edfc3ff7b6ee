#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce { class FileChooser; }

namespace dolm
{
/** The file dialogues of preset import and export. Each returns at once and answers later, on
    the message thread: a chooser with the chosen file or with juce::File() when the user
    cancelled, a question with the answer. */
class PresetFileDialogs
{
public:
    using Callback = std::function<void (const juce::File&)>;
    using AnswerCallback = std::function<void (bool)>;

    virtual ~PresetFileDialogs() = default;

    /** "Import Preset": one existing preset file to open, starting in `folder`. */
    virtual void chooseFileToImport (const juce::File& folder, Callback) = 0;
    /** "Export Preset": a file to save to, starting in the folder of `suggestedFile` with its
        name in the name field; the dialogue itself asks before overwriting what was chosen. */
    virtual void chooseFileToExport (const juce::File& suggestedFile, Callback) = 0;
    /** Asks whether an existing file may be replaced: an export whose name only got the preset
        extension after the dialogue, which could not ask about that name. */
    virtual void confirmOverwrite (const juce::File& existingFile, AnswerCallback) = 0;
};

/** The platform's own dialogues (juce::FileChooser launched asynchronously, an alert window for
    the question). Destroying this object dismisses an open chooser without calling back. */
class NativePresetFileDialogs final : public PresetFileDialogs
{
public:
    NativePresetFileDialogs();
    ~NativePresetFileDialogs() override;

    void chooseFileToImport (const juce::File& folder, Callback) override;
    void chooseFileToExport (const juce::File& suggestedFile, Callback) override;
    void confirmOverwrite (const juce::File& existingFile, AnswerCallback) override;

private:
    void launch (const juce::String& title, const juce::File& start, int flags, Callback);

    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace dolm
