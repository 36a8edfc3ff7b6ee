#pragma once

#include "editor/ListIds.h"
#include "editor/popups/TuningFileDialogs.h"
#include "editor/widgets/MVButton.h"
#include "editor/widgets/MVList.h"
#include "editor/widgets/MVSlider.h"
#include "platform/RecentFolder.h"
#include "tuning/TuningSettings.h"

#include <memory>
#include <optional>

namespace dolm
{
class BramorAudioProcessor;

/** The tuning column of the settings pop-up: the mode list, the reference pitch A4 and the glide
    of pure intonation (faders with their values), and the scale and keyboard mapping files
    (their names, buttons to load them and to clear the mapping). Draws nothing itself: the
    titles, captions, wells and fader lines are part of the pop-up's background.

    Every change goes to the processor's setTuning at once; when the processor refuses it (a file
    that does not read, Scala mode without a scale), the section shows the one-line reason and
    goes on showing the tuning the processor kept. Message thread only. */
class TuningSection : public juce::Component,
                      public MVUICallback,
                      public MVList::Delegate,
                      public MVButton::Delegate
{
public:
    /** The mode list's entries, in the order of TuningMode. */
    static const juce::StringArray& modeEntryNames();

    /** The indices the two faders report with (they are no host parameters). */
    enum Fader : int
    {
        a4Fader = 0,
        glideFader = 1
    };

    /** The settings-file key of the folder the file dialogue opens in. */
    static constexpr const char* recentFolderKey = "TuningFileFolder";

    TuningSection();
    ~TuningSection() override;

    /** Binds the section to the processor; the mode list opens over `owner`. */
    void setUp (BramorAudioProcessor&, juce::Component* owner);
    /** Replaces the platform's file dialogue (tests script the chosen file). */
    void setFileDialogs (std::unique_ptr<TuningFileDialogs>);

    MVList& getModeList() noexcept { return modeList; }
    MVSlider& getFader (Fader f) noexcept { return f == a4Fader ? a4Slider : glideSlider; }
    /** The fader's value as shown, e.g. "440.0 Hz" or "0.20 s". */
    juce::String getValueText (Fader f) const { return (f == a4Fader ? a4Value : glideValue).getText(); }
    juce::String getScaleText() const { return scaleName.getText(); }
    juce::String getMappingText() const { return mappingName.getText(); }
    /** The last refusal, or the loaded scale's description; empty when there is nothing to say. */
    juce::String getMessage() const { return message.getText(); }
    bool isShowingError() const noexcept { return showingError; }
    MVButton& getLoadScaleButton() noexcept { return loadScaleButton; }
    MVButton& getLoadMappingButton() noexcept { return loadMappingButton; }
    MVButton& getClearMappingButton() noexcept { return clearMappingButton; }

    /** Everything from the processor's tuning (after a state or preset load); clears a message. */
    void refreshFromProcessor();
    /** Faders not being dragged and the values follow the processor (every editor tick). */
    void syncFromProcessor();
    void closeList() { modeList.close(); }

    /** What the buttons do once a file is chosen; juce::File() (cancelled) does nothing. */
    void loadScale (const juce::File&);
    void loadMapping (const juce::File&);
    void clearMapping();

    // MVList::Delegate
    void listValueChanged (int listId, int entry) override;
    juce::Rectangle<float> getListBounds (int listId) override;

    // MVButton::Delegate
    void buttonClicked (MVButton*) override;

    // MVUICallback (the two faders)
    void valueChanged (EComponent* source, int index, float value) override;
    void hoverStarted (EComponent*, int) override {}
    void hoverEnded (EComponent*, int) override {}
    void showValue (EComponent*, int) override {}
    void hideValue (EComponent*, int) override {}
    juce::String getParameterName (int index) override;
    juce::String getParameterLabel (int index) override { return getParameterName (index); }
    float getDefaultValue (int index) override;
    float getParameterValue (int index) override;
    void beginGesture (int) override {}
    void endGesture (int) override {}

    void resized() override;

private:
    const TuningSettings& current() const;
    /** Hands `next` to the processor; on refusal shows "`source`: reason" (or the reason alone). */
    bool apply (const TuningSettings& next, const juce::String& source = {});
    void chooseFile (TuningFileDialogs::Kind);
    /** The text of a chosen file, or nothing with `problem` set. */
    std::optional<std::string> readFile (const juce::File&, juce::String& problem) const;
    /** A chosen file's text, its folder remembered; nothing when no file was chosen, or when it
        does not read (and the section then says why). */
    std::optional<std::string> readChosenFile (const juce::File&);
    void showError (const juce::String&);
    void showDescription();
    void showValues();

    BramorAudioProcessor* processor = nullptr;
    juce::Component* owner = nullptr;
    std::unique_ptr<TuningFileDialogs> dialogs;
    std::optional<RecentFolder> recentFolder;

    MVList modeList;
    MVSlider a4Slider, glideSlider;
    juce::Label a4Value, glideValue, scaleName, mappingName, message;
    MVButton loadScaleButton, loadMappingButton, clearMappingButton;
    bool showingError = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TuningSection)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningSection)
};
} // namespace dolm
