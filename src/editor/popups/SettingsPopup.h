#pragma once

#include "editor/ListIds.h"
#include "editor/popups/ShadowFrame.h"
#include "editor/popups/TuningSection.h"
#include "editor/widgets/BackgroundPlate.h"
#include "editor/widgets/MVButton.h"
#include "editor/widgets/MVList.h"
#include "editor/widgets/MVSlider.h"
#include "editor/widgets/SwitchButton.h"
#include "params/ParameterTable.h"

#include <array>

namespace dolm
{
class BramorAudioProcessor;

/** The MIDI settings: the sources of Ctrl 1 and Ctrl 2 with MIDI learn and their attack times,
    the pitch-bend range and attack, legato on or off and the two legato glide times; and, in a
    column of its own, the tuning (TuningSection). Opened by an image button over a dimming
    plate, closed by a click on the plate. Every control acts at once. */
class SettingsPopup : public juce::Component,
                      public MVButton::Delegate,
                      public BackgroundPlate::Listener,
                      public SwitchButton::Delegate,
                      public MVList::Delegate
{
public:
    /** The ten source-list entries and the controller value each stands for (-1 channel
        pressure, -2 key track). */
    static constexpr int numSourceEntries = 10;
    static const juce::StringArray& sourceEntryNames();
    static int sourceValueOfEntry (int entry) noexcept;
    /** The entry for a source value, or -1 when it has none. */
    static int entryOfSourceValue (int value) noexcept;

    /** Parameters of the six faders: Ctrl 1 attack, Ctrl 2 attack, pitch bend range, pitch bend
        attack, legato pitch glide, legato velocity glide. */
    static constexpr std::array<int, 6> faderParameters { Param::ctrl1Attack, Param::ctrl2Attack,
                                                          Param::pitchBendRange, Param::pitchBendAttack,
                                                          Param::legatoPitchGlideTime, Param::legatoVelocityTweenTime };

    SettingsPopup();

    /** Binds the pop-up to the processor; its two source lists open over `owner`, the component
        the pop-up is placed in. */
    void setUp (BramorAudioProcessor&, juce::Component* owner, MVUICallback*);

    MVButton& getOpenButton() noexcept { return openButton; }
    /** Ctrl 1 (ctrl = 1) or Ctrl 2 (ctrl = 2). */
    MVList& getSourceList (int ctrl) { return sourceLists[(size_t) ctrl - 1]; }
    SwitchButton& getLearnSwitch (int ctrl) { return learnSwitches[(size_t) ctrl - 1]; }
    SwitchButton& getLegatoSwitch() noexcept { return legatoSwitch; }
    MVSlider& getFader (int i) { return faders[(size_t) i]; }
    TuningSection& getTuningSection() noexcept { return tuning; }

    void open();
    void close();
    bool isOpen() const noexcept { return getParentComponent() != nullptr; }

    /** A source-list choice: stores the entry's controller value as the source. */
    void listValueChanged (int listId, int entry) override;
    /** Where a source list's panel opens, in the owner's coordinates. */
    juce::Rectangle<float> getListBounds (int listId) override;
    /** Shows Ctrl `ctrl`'s source from the processor ("CC #n" when it has no entry). */
    void refreshSourceList (int ctrl);
    /** Source lists, legato switch and tuning from the processor (after a state or preset change). */
    void refreshFromProcessor();
    /** Faders not being dragged follow their parameters (and the tuning faders the processor). */
    void syncFaders();
    /** A finished learn shows the learned source and turns the learn switch off. */
    void pollLearned();

    void buttonClicked (MVButton*) override { open(); }
    void plateClicked() override { close(); }
    void switchChanged (SwitchButton*, bool newState) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    BramorAudioProcessor* processor = nullptr;
    juce::Component* owner = nullptr;

    MVButton openButton;
    BackgroundPlate plate { *this };
    std::array<MVSlider, 6> faders;
    std::array<MVList, 2> sourceLists;
    std::array<SwitchButton, 2> learnSwitches;
    SwitchButton legatoSwitch;
    TuningSection tuning;
    juce::Image background;
    ShadowFrame shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPopup)
};
} // namespace dolm
