#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce { class FileChooser; }

namespace dolm
{
/** The file dialogue of the tuning section: one existing scale (".scl") or keyboard mapping
    (".kbm") to open. Returns at once and answers later, on the message thread, with the chosen
    file or with juce::File() when the user cancelled. */
class TuningFileDialogs
{
public:
    enum class Kind
    {
        scale,
        mapping
    };
    using Callback = std::function<void (const juce::File&)>;

    virtual ~TuningFileDialogs() = default;

    /** "Load Scale" / "Load Keyboard Mapping", starting in `folder`. */
    virtual void chooseFile (Kind, const juce::File& folder, Callback) = 0;
};

/** The platform's own chooser (juce::FileChooser, launched asynchronously). Destroying this
    object dismisses an open chooser without calling back. */
class NativeTuningFileDialogs final : public TuningFileDialogs
{
public:
    NativeTuningFileDialogs();
    ~NativeTuningFileDialogs() override;

    void chooseFile (Kind, const juce::File& folder, Callback) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace dolm
