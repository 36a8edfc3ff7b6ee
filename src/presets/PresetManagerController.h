#pragma once

#include "platform/RecentFolder.h"
#include "presets/PresetFileDialogs.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetNavigation.h"
#include "presets/SafeFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace dolm
{
/** What the preset browser asks of the logic behind it. */
class PresetViewDelegate
{
public:
    virtual ~PresetViewDelegate() = default;

    /** Applies library preset (c, i); false (nothing applied) when its file is missing or
        invalid. Does not change the current preset: the view does that. */
    virtual bool loadPreset (int categoryIndex, int presetIndex) = 0;
    /** The current sound as a preset payload. */
    virtual juce::MemoryBlock getPresetData() = 0;
    virtual void importPreset() = 0;
    virtual void exportPreset() = 0;
    /** Deletes a user preset's file (the view has asked for confirmation). */
    virtual void deletePreset (int categoryIndex, int presetIndex) = 0;

    /** The previous/next arrows: whether they are enabled, and the step itself (makes the target
        current, or keeps the current preset when the target is an empty category, and loads it). */
    virtual bool canGoPrevious() const = 0;
    virtual bool canGoNext() const = 0;
    virtual bool stepToPrevious() = 0;
    virtual bool stepToNext() = 0;
};

/** The logic behind the preset browser: loads library presets, imports and exports preset files,
    deletes user presets, steps through the library and reacts to library-change messages.
    Saving is done by the view directly on the library with data from getPresetData().

    It reaches the sound through a PresetDataProvider (the editor, which forwards to the
    processor's state code), the browser through a View, and the file dialogues through
    PresetFileDialogs, so all of it runs without a window.

    Message thread only. The library must outlive the controller. */
class PresetManagerController final : public PresetViewDelegate
{
public:
    /** Access to the processor's state. */
    class PresetDataProvider
    {
    public:
        virtual ~PresetDataProvider() = default;
        /** A new block with the state in preset form. */
        virtual juce::MemoryBlock getPresetData() = 0;
        /** Applies a preset payload. */
        virtual void setPresetData (const void* data, size_t size) = 0;
        /** Whether a payload read from a file is a state this instrument can apply (checked
            before an import applies anything). */
        virtual bool isApplicablePresetData (const void* /*data*/, size_t /*size*/) { return true; }
        /** Told after a library preset was applied. */
        virtual void presetLoaded (int32_t /*categoryHash*/, int32_t /*presetHash*/) {}
    };

    /** What the controller tells the browser view. */
    class View
    {
    public:
        virtual ~View() = default;
        /** Lists category c's presets (and shows the current preset in the bar). */
        virtual void showCategory (int c) = 0;
        /** Refills the category list after a library rescan and lays out both lists again. */
        virtual void rebuildCategoryList() = 0;
        /** Shows the current preset's name and validity and updates the arrows. */
        virtual void showCurrent() = 0;
        /** As showCurrent, with no preset row marked (an imported sound). */
        virtual void showUnlistedCurrent() = 0;
        virtual void closeBrowser() = 0;
        /** Tells that an import or export failed: a title and a short message saying what and why. */
        virtual void showFailure (const juce::String& title, const juce::String& message) = 0;
    };

    /** The settings key of the folder the import and export dialogues open in. */
    static constexpr const char* recentFolderKey = "PresetFileFolder";

    /** `settings` (the product's settings file; may be null) remembers the folder of the last
        import or export, where both dialogues open next time. */
    PresetManagerController (PresetDataProvider&, PresetLibrary&, juce::PropertiesFile* settings,
                             std::unique_ptr<PresetFileDialogs> = std::make_unique<NativePresetFileDialogs>());
    ~PresetManagerController() override;

    /** The view to keep up to date (not owned; may be null). */
    void setView (View* v) noexcept { view = v; }

    //==============================================================================
    bool loadPreset (int categoryIndex, int presetIndex) override;
    juce::MemoryBlock getPresetData() override;
    /** Asks for a file, starting in the recent folder; a valid one is applied and shown as the
        (unlisted) current sound under its file name, and the browser closes. A file that cannot
        be read or is no preset changes nothing but a failure shown in the browser; cancelling
        changes nothing. */
    void importPreset() override;
    /** Captures the current sound and asks for a file, suggesting the current preset's name in
        the recent folder. A name without the preset extension gets it (asking before replacing
        an existing file of that name). An existing file is replaced only once the new one is
        complete; a failed write leaves everything as it was and is shown in the browser. */
    void exportPreset() override;
    /** Only user presets are deleted. Deleting the current preset leaves none current; after any
        deletion the category is rescanned and shown. */
    void deletePreset (int categoryIndex, int presetIndex) override;

    bool canGoPrevious() const override { return dolm::canGoPrevious (library); }
    bool canGoNext() const override { return dolm::canGoNext (library); }
    bool stepToPrevious() override { return step (previousPresetLocation (library)); }
    bool stepToNext() override { return step (nextPresetLocation (library)); }

    /** A message from outside that the library changed:
        "p"  the whole library: rescan and find the current preset again by its names;
        "r"  the user presets: rescan the root user category;
        else Base64 of preset bytes to apply as an unlisted sound named "** Imported **". */
    void presetLibraryChanged (const juce::String& message);

    /** The writer used by export (tests inject a failing write step). */
    SafeFileWriter& getExportWriter() noexcept { return exportWriter; }

private:
    bool step (std::optional<PresetLocation> target);
    void importFile (const juce::File&);
    void exportTo (const juce::File& chosen, const juce::MemoryBlock& wrapped);
    void writeExport (const juce::File& target, const juce::MemoryBlock& wrapped);
    bool applyPresetBytes (const juce::MemoryBlock&);
    void showFailure (const juce::String& title, const juce::String& message);

    PresetDataProvider& provider;
    PresetLibrary& library;
    std::unique_ptr<PresetFileDialogs> dialogs;
    RecentFolder recentFolder;
    View* view = nullptr;
    SafeFileWriter exportWriter { 16384 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManagerController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerController)
};
} // namespace dolm
