/*
 * Opens the platform's file chooser asynchronously for a scale or a keyboard mapping and passes
 * the chosen file to the caller's callback.
 */
#include "editor/popups/TuningFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
NativeTuningFileDialogs::NativeTuningFileDialogs() = default;
NativeTuningFileDialogs::~NativeTuningFileDialogs() = default;

void NativeTuningFileDialogs::chooseFile (Kind kind, const juce::File& folder, Callback callback)
{
    const bool scale = kind == Kind::scale;
    // Replacing a chooser that is still open dismisses it without a callback.
    chooser = std::make_unique<juce::FileChooser> (scale ? "Load Scale" : "Load Keyboard Mapping", folder,
                                                   scale ? "*.scl" : "*.kbm");
    // The callback is moved into the lambda, so it lives as long as the chooser does; a null
    // callback is skipped, and a cancelled chooser's getResult is juce::File().
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [callback = std::move (callback)] (const juce::FileChooser& fc) {
                              if (callback != nullptr)
                                  callback (fc.getResult());
                          });
}
} // namespace dolm
