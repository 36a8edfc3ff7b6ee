/*
 * Builds the MIDI settings pop-up: six parameter faders, two source lists each with a learn
 * switch, a legato switch and an embedded TuningSection, all shown over a dimming plate inside the
 * owner. setUp binds every control to the processor and callback and then reads the processor's
 * state through refreshFromProcessor. open and close add and remove the pop-up and its plate.
 * Picks in the source lists, the legato switch and the learn switches write straight to the
 * processor, while syncFaders and pollLearned bring the controls back in line with the processor
 * each time they are called.
 */
#include "editor/popups/SettingsPopup.h"

#include "editor/widgets/EditorImages.h"
#include "processor/BramorAudioProcessor.h"

namespace dolm
{
namespace
{
// The controller value of each source-list entry, position for position with sourceEntryNames; -1
// and -2 are the channel pressure and key track entries.
constexpr int sourceValues[SettingsPopup::numSourceEntries] = { 1, 2, 4, 11, 16, 17, 18, 19, -1, -2 };

/** The control (1 or 2) whose source a list chooses; 0 for any other list. */
int ctrlOfList (int listId) noexcept
{
    // ctrl1Source gives 1, ctrl2Source gives 2 and any other id gives 0, which listValueChanged
    // ignores and getListBounds places like Ctrl 1.
    return listId == ListId::ctrl1Source ? 1 : (listId == ListId::ctrl2Source ? 2 : 0);
}
} // namespace

const juce::StringArray& SettingsPopup::sourceEntryNames()
{
    // A function-local static, built on the first call and shared by both source lists.
    static const juce::StringArray names { "Mod Wheel", "Breath Ctrl", "Foot Ctrl", "Expression", "Gen Purp 1",
                                           "Gen Purp 2", "Gen Purp 3", "Gen Purp 4", "Ch Aftertouch", "Key track" };
    return names;
}

int SettingsPopup::sourceValueOfEntry (int entry) noexcept
{
    // An out-of-range entry, including -1, falls back to the first entry's value instead of
    // reading past the table.
    return juce::isPositiveAndBelow (entry, numSourceEntries) ? sourceValues[entry] : sourceValues[0];
}

int SettingsPopup::entryOfSourceValue (int value) noexcept
{
    // Linear search in which the first match wins; a value with no entry returns -1, which
    // refreshSourceList shows as custom text.
    for (int i = 0; i < numSourceEntries; ++i)
        if (sourceValues[i] == value)
            return i;
    return -1;
}

SettingsPopup::SettingsPopup()
{
    for (auto& fader : faders)
    {
        fader.setHorizontal (true);
        addAndMakeVisible (fader);
    }
    for (auto& list : sourceLists)
        addAndMakeVisible (list.getField());
    for (auto& learn : learnSwitches)
        addAndMakeVisible (learn);
    addAndMakeVisible (legatoSwitch);
    addAndMakeVisible (tuning);
}

void SettingsPopup::setUp (BramorAudioProcessor& p, juce::Component* ownerComponent, MVUICallback* callback)
{
    processor = &p;
    owner = ownerComponent;

    openButton.setImage (loadEditorImage ("btn_master_setup"), 64, 24);
    openButton.setDelegate (this);
    background = loadEditorImage ("main_modal_setup");

    const auto handle = loadEditorImage ("fader_handle_horizontal");
    // faders[i] is bound to faderParameters[i], so the order of faderParameters decides which
    // fader resized places where.
    for (size_t i = 0; i < faders.size(); ++i)
    {
        faders[i].setParameterIndex (faderParameters[i]);
        faders[i].setCallback (callback);
        faders[i].setHandleImage (handle);
        if (callback != nullptr)
            faders[i].setValue (callback->getParameterValue (faderParameters[i]));
    }

    for (int i = 0; i < 2; ++i)
    {
        auto& list = sourceLists[(size_t) i];
        list.setOwner (owner);
        list.setDelegate (this);
        list.setup (i == 0 ? ListId::ctrl1Source : ListId::ctrl2Source, sourceEntryNames(), -1, false);

        auto& learn = learnSwitches[(size_t) i];
        learn.setImages (loadEditorImage ("btn_learn_active"), loadEditorImage ("btn_learn_setup"));
        learn.setDelegate (this);
    }
    legatoSwitch.setImages (loadEditorImage ("switch_on"), loadEditorImage ("switch_off"));
    legatoSwitch.setDelegate (this);
    tuning.setUp (p, owner);

    // Runs last, once the lists, switches and tuning are bound, so that they show the processor's
    // current sources, legato mode and tuning.
    refreshFromProcessor();
}

void SettingsPopup::open()
{
    if (owner == nullptr)
        return;
    // There is no delegate here, so the pop-up keeps the bounds its owner gave it.
    plate.setBounds (owner->getLocalBounds());
    owner->addAndMakeVisible (plate);
    owner->addAndMakeVisible (this);
    repaint();
    resized();
}

void SettingsPopup::close()
{
    if (owner == nullptr)
        return;
    // The list panels open over the owner rather than inside the pop-up, so they are closed
    // explicitly before the pop-up is removed.
    for (auto& list : sourceLists)
        list.close();
    tuning.closeList();
    owner->removeChildComponent (this);
    owner->removeChildComponent (&plate);
}

//==============================================================================
void SettingsPopup::listValueChanged (int listId, int entry)
{
    // Only the two source lists map to a control; the new source is stored and then reported as a
    // change made by the user.
    if (const int ctrl = ctrlOfList (listId); processor != nullptr && ctrl != 0)
    {
        processor->setCtrlSource (ctrl, sourceValueOfEntry (entry));
        processor->settingChangedByUser();
    }
}

juce::Rectangle<float> SettingsPopup::getListBounds (int listId)
{
    // The panels stand at (525, 10) and (525, 40) of the design, the pop-up at (260, 23).
    const juce::Rectangle<float> panel (265.0f, ctrlOfList (listId) == 2 ? 17.0f : -13.0f, 130.0f, 260.0f);
    return panel + getPosition().toFloat();
}

void SettingsPopup::refreshSourceList (int ctrl)
{
    if (processor == nullptr)
        return;
    const int value = processor->getCtrlSource (ctrl);
    auto& list = getSourceList (ctrl);
    // A value with no entry, such as 7, shows as "CC #7" instead of a selected entry.
    if (const int entry = entryOfSourceValue (value); entry >= 0)
        list.setSelectedIndex (entry);
    else
        list.setCustomText ("CC #" + juce::String (value));
}

void SettingsPopup::refreshFromProcessor()
{
    if (processor == nullptr)
        return;
    refreshSourceList (1);
    refreshSourceList (2);
    legatoSwitch.setState (processor->getLegatoMode());
    tuning.refreshFromProcessor();
}

void SettingsPopup::syncFaders()
{
    for (auto& fader : faders)
        fader.syncFromParameter (false);
    tuning.syncFromProcessor();
}

void SettingsPopup::pollLearned()
{
    if (processor == nullptr)
        return;
    for (int ctrl = 1; ctrl <= 2; ++ctrl)
    {
        // The flag stays set until learning is armed again, so this repeats harmlessly; the
        // host hears of the new source once, when the switch goes off.
        if (! processor->hasCtrlLearned (ctrl))
            continue;
        refreshSourceList (ctrl);
        if (getLearnSwitch (ctrl).getState())
            processor->settingChangedByUser();
        getLearnSwitch (ctrl).setState (false);
    }
}

void SettingsPopup::switchChanged (SwitchButton* source, bool newState)
{
    if (processor == nullptr)
        return;

    // The legato switch is checked first; any other source is compared with the two learn
    // switches, and an unknown source is ignored.
    if (source == &legatoSwitch)
    {
        // The engine forgets the held keys and releases every note with its tail on a real
        // change; the same state again changes nothing.
        processor->setLegatoMode (newState);
        processor->settingChangedByUser();
        return;
    }
    for (int ctrl = 1; ctrl <= 2; ++ctrl)
        if (source == &getLearnSwitch (ctrl))
            processor->setCtrlLearnArmed (ctrl, newState);
}

//==============================================================================
void SettingsPopup::resized()
{
    // The Ctrl 1 row and the Ctrl 2 row are 56 px apart, each reading source list, learn switch
    // and attack fader from left to right.
    sourceLists[0].getField().setBounds (150, 27, 110, 21);
    learnSwitches[0].setBounds (277, 22, 64, 32);
    faders[0].setBounds (360, 17, 107, 42);
    sourceLists[1].getField().setBounds (150, 83, 110, 21);
    learnSwitches[1].setBounds (277, 78, 64, 32);
    faders[1].setBounds (360, 73, 107, 42);
    // Faders 2 and 3 are the pitch-bend range and attack; faders 4 and 5 are the two legato
    // glides, on the row of the legato switch.
    faders[2].setBounds (176, 153, 107, 42);
    faders[3].setBounds (320, 153, 107, 42);
    legatoSwitch.setBounds (104, 222, 24, 16);
    faders[4].setBounds (176, 209, 107, 42);
    faders[5].setBounds (320, 209, 107, 42);
    tuning.setBounds (481, 10, 270, 262); // the background's column right of x = 471
}

void SettingsPopup::paint (juce::Graphics& g)
{
    shadow.paint (g, getLocalBounds());
    // The background is drawn 10 px in from the edges, leaving the shadow's margin around it; its
    // size is fixed and not taken from the pop-up's bounds.
    drawImageInto (g, background, { 10.0f, 10.0f, 741.0f, 262.0f });
}
} // namespace dolm
