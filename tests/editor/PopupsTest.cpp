/*
 * Drives the plug-in editor with simulated mouse clicks and drags to check the modulation pop-ups
 * and the settings pop-up against the processor. The fixture prepares the processor, builds an
 * editor over it and binds a mouse helper to editor coordinates. Tests change parameters or feed
 * MIDI through processBlock, then call timerCallback by hand so the editor copies processor state
 * into its labels, faders and switches before anything is checked. The legato test also renders
 * audio to measure how held notes are released. The editor sits in a unique_ptr so one test can
 * destroy it and open a fresh one over the same processor.
 */
#include "editor/BramorAudioProcessorEditor.h"
#include "editor/ComponentTestSupport.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
// Parameter indices of the modulation amounts in modulation pop-up 1; the tests read its row 0 as
// velocity, row 1 as Ctrl 1 and row 2 as Ctrl 2.
constexpr int ctrl2DynamicsMod = 35, velocityDynamicsMod = 32, ctrl1DynamicsMod = 39;

class Popups : public ::testing::Test
{
protected:
    // Must run before any processBlock or render call; at 44100 Hz the sample counts below convert
    // to time (882 samples = 20 ms, 13230 = 0.3 s).
    void SetUp() override { processor.prepareToPlay (44100.0, 512); }

    /** A point of the settings pop-up in editor coordinates (the pop-up sits at (260, 23)). */
    static juce::Point<int> inSettings (int x, int y) { return { 260 + x, 23 + y }; }

    // Sends one CC on MIDI channel 1 at sample offset 10, inside one 512-sample block, the size
    // announced to prepareToPlay.
    void sendController (int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
        processor.processBlock (buffer, midi);
    }

    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    // Declared after the processor because it takes a reference to it, and before the mouse
    // helper, which is bound to it.
    std::unique_ptr<BramorAudioProcessorEditor> editor = std::make_unique<BramorAudioProcessorEditor> (processor);
    test::Mouse mouse { *editor };
};

TEST_F (Popups, ModulationPopupOpensAtItsPlaceAndClosesOnAClickOutside)
{
    auto& dynamics = editor->getModulationPopup (1);
    ASSERT_FALSE (dynamics.isOpen());

    // The pop-up's bounds are (440, 55) to (675, 255), so (557, 70) below lies inside it and must
    // not close it.
    mouse.click ({ 402 + 16, 80 + 16 }); // its open button
    ASSERT_TRUE (dynamics.isOpen());
    EXPECT_EQ (dynamics.getBounds(), juce::Rectangle<int> (440, 55, 235, 200));

    mouse.click ({ 557, 70 }); // on the pop-up itself
    EXPECT_TRUE (dynamics.isOpen());

    mouse.click ({ 100, 300 }); // anywhere else
    EXPECT_FALSE (dynamics.isOpen());
    // After closing, nothing at the clicked point may still be a BackgroundPlate.
    EXPECT_EQ (dynamic_cast<BackgroundPlate*> (editor->getComponentAt (juce::Point<int> (100, 300))), nullptr)
        << "the dimming plate goes with the pop-up";
}

TEST_F (Popups, ModulationAmountsShowAsBipolarPercentages)
{
    test::setNormalised (processor, velocityDynamicsMod, 0.5f);
    test::setNormalised (processor, ctrl1DynamicsMod, 1.0f);
    test::setNormalised (processor, ctrl2DynamicsMod, 0.25f);
    // Readouts refresh only on the timer; without this call the labels would still show the values
    // from construction.
    editor->timerCallback();

    auto& dynamics = editor->getModulationPopup (1);
    // Bipolar mapping, percent = normalised × 200 − 100: 0.5 gives 0.0%, 1.0 gives 100.0%, 0.25
    // gives −50.0%, while the fader keeps the raw 0.25.
    EXPECT_EQ (dynamics.getValueLabel (0).getText(), "0.0%");
    EXPECT_EQ (dynamics.getValueLabel (1).getText(), "100.0%");
    EXPECT_EQ (dynamics.getValueLabel (2).getText(), "-50.0%");
    EXPECT_FLOAT_EQ (dynamics.getFader (2).getValue(), 0.25f);
}

TEST_F (Popups, DraggingAModulationFaderSetsItsParameterWithoutTheFloatingReadout)
{
    mouse.click ({ 402 + 16, 80 + 16 });
    auto& fader = editor->getModulationPopup (1).getFader (2);
    // The handle centre is converted from fader coordinates to editor coordinates, which the mouse
    // helper works in.
    const auto handle = editor->getLocalPoint (&fader, fader.getHandleBounds().getCentre());

    mouse.press (handle);
    // Five drags of 6 pixels, 30 in all, with a timer tick after each so a floating readout would
    // have had ticks in which to fade in.
    for (int step = 1; step <= 5; ++step)
    {
        mouse.drag (handle + juce::Point<int> (6 * step, 0));
        editor->timerCallback();
    }
    EXPECT_EQ (editor->getFadeLevel(), 0.0f);
    mouse.release (handle + juce::Point<int> (30, 0));

    // Starting from 0.5, 30 pixels of a 117-pixel travel add 30/117 ≈ 0.256, giving about 0.756,
    // which the label shows as about 51.3%.
    EXPECT_NEAR (processor.getNormalisedValue (ctrl2DynamicsMod), 0.5f + 30.0f / 117.0f, 1e-4f);
    editor->timerCallback();
    EXPECT_EQ (editor->getModulationPopup (1).getValueLabel (2).getText(),
               juce::String::formatted ("%.1f%%", (0.5 + 30.0 / 117.0) * 200.0 - 100.0));
}

TEST_F (Popups, LearnTakesTheNextControllerAndSwitchesItselfOff)
{
    auto& settings = editor->getSettingsPopup();
    // The pop-up's origin (260, 23) is the offset that inSettings adds.
    mouse.click ({ 152 + 32, 15 + 12 }); // the settings button
    ASSERT_TRUE (settings.isOpen());
    EXPECT_EQ (settings.getBounds(), juce::Rectangle<int> (260, 23, 760, 282));

    const int ctrl2Source = processor.getCtrlSource (2);
    // selectedEntry −1 means the controller has no entry of its own in the list (CC 7 shows as "CC
    // #7"), while CC 11 is entry 3, "Expression".
    struct Case
    {
        int controller;
        juce::String fieldText;
        int selectedEntry;
    };
    for (const auto& c : { Case { 7, "CC #7", -1 }, Case { 11, "Expression", 3 } })
    {
        // Learn is armed again on each pass because a learnt controller switches it off.
        mouse.click (inSettings (277 + 32, 22 + 16)); // Ctrl 1 learn
        ASSERT_TRUE (processor.isCtrlLearnArmed (1));
        ASSERT_TRUE (settings.getLearnSwitch (1).getState());

        // Only the controller number is learnt; the value 64 plays no part.
        sendController (c.controller, 64);
        editor->timerCallback();

        EXPECT_EQ (processor.getCtrlSource (1), c.controller);
        EXPECT_EQ (settings.getSourceList (1).getFieldText(), c.fieldText);
        EXPECT_EQ (settings.getSourceList (1).getSelectedIndex(), c.selectedEntry);
        EXPECT_FALSE (settings.getLearnSwitch (1).getState());
        // Learning acts on Ctrl 1 alone.
        EXPECT_EQ (processor.getCtrlSource (2), ctrl2Source) << "Ctrl 2 keeps its source";
    }
}

TEST_F (Popups, ChosenSourceIsStoredAndShownByTheNextEditor)
{
    mouse.click ({ 152 + 32, 15 + 12 });
    mouse.click (inSettings (150 + 55, 27 + 10)); // Ctrl 1 source field
    auto& list = editor->getSettingsPopup().getSourceList (1);
    ASSERT_TRUE (list.isOpen());

    // "Key track" is the last of ten rows of the 130 × 260 panel at (525, 10).
    const auto panel = editor->getSettingsPopup().getListBounds (ListId::ctrl1Source).toNearestInt();
    // Rows start 17 pixels below the panel's top and 34 pixels of its height are not rows: (260 −
    // 34) / 10 = 22.6 per row.
    const float rowHeight = (float) (panel.getHeight() - 34) / 10.0f;
    // 9.5 rows down is the middle of the tenth row: x = 525 + 40 = 565, y = 10 + 17 + 214.7 ≈ 241.
    mouse.click ({ panel.getX() + 40, panel.getY() + 17 + (int) (9.5f * rowHeight) });
    EXPECT_EQ (processor.getCtrlSource (1), -2);
    EXPECT_EQ (list.getFieldText(), "Key track");

    // A source with no entry of its own shows its number.
    processor.setCtrlSource (2, 74);

    // The first editor is gone before the second is built, so only state kept in the processor can
    // reach the new field texts.
    editor.reset();
    BramorAudioProcessorEditor reopened (processor);
    EXPECT_EQ (reopened.getSettingsPopup().getSourceList (1).getFieldText(), "Key track");
    EXPECT_EQ (reopened.getSettingsPopup().getSourceList (2).getFieldText(), "CC #74");
    EXPECT_EQ (reopened.getSettingsPopup().getSourceList (2).getSelectedIndex(), -1);
}

TEST_F (Popups, SettingsFadersFollowTheirParameters)
{
    auto& settings = editor->getSettingsPopup();
    // Each fader gets its own value (0.1, 0.23, 0.36 …), so a fader tied to the wrong parameter
    // shows a value that differs.
    for (size_t i = 0; i < SettingsPopup::faderParameters.size(); ++i)
    {
        const float v = 0.1f + 0.13f * (float) i;
        test::setNormalised (processor, SettingsPopup::faderParameters[i], v);
        editor->timerCallback();
        EXPECT_FLOAT_EQ (settings.getFader ((int) i).getValue(), v) << i;
    }
}

/** Level of the last 20 ms of a rendered stretch. */
double tailLevel (const juce::AudioBuffer<float>& audio)
{
    // At 44100 Hz, 882 samples are the last 20 ms of channel 0; every buffer passed here is longer
    // than that.
    const int n = audio.getNumSamples();
    return test::rms (audio.getReadPointer (0), n - 882, n);
}

TEST_F (Popups, SwitchingLegatoReleasesSoundingNotesWithTheirTails)
{
    test::setNeutralSound (processor); // legato on, release 0.2
    auto& settings = editor->getSettingsPopup();
    // Called directly, as for a change message from the processor, so the switch takes the legato
    // state that setNeutralSound set.
    editor->changeListenerCallback (&processor);
    ASSERT_TRUE (settings.getLegatoSwitch().getState());
    mouse.click ({ 152 + 32, 15 + 12 });

    // Note 57 held for 13230 samples (0.3 s), and never released by MIDI.
    const auto held = test::render (processor, { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) } }, 13230);
    const double sounding = tailLevel (held);
    ASSERT_GT (sounding, 0.01);

    // The same state again changes nothing: the held note goes on.
    settings.switchChanged (&settings.getLegatoSwitch(), true);
    // 4410 more samples (0.1 s): the held note must keep within 30% of its earlier level.
    EXPECT_NEAR (tailLevel (test::render (processor, {}, 4410)), sounding, 0.3 * sounding);

    // Off: released with its tail (still audible at first, silent after the release time).
    mouse.click (inSettings (104 + 12, 222 + 8));
    EXPECT_FALSE (processor.getLegatoMode());
    // 2205 samples (50 ms); its first 441 (10 ms) must still carry over 30% of the held level, so
    // the note fades rather than cuts off.
    const auto release = test::render (processor, {}, 2205);
    EXPECT_GT (test::rms (release.getReadPointer (0), 0, 441), 0.3 * sounding);
    // 22050 samples (0.5 s) is well past the 0.2 s release, so only near-silence may remain.
    EXPECT_LT (tailLevel (test::render (processor, {}, 22050)), 0.001 * sounding);

    // Back on with a new note sounding: released the same way.
    test::render (processor, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, 13230);
    // The same switch point as before turns legato back on, and the new note 60 must be released
    // in the same way.
    mouse.click (inSettings (104 + 12, 222 + 8));
    EXPECT_TRUE (processor.getLegatoMode());
    EXPECT_TRUE (settings.getLegatoSwitch().getState());
    EXPECT_LT (tailLevel (test::render (processor, {}, 22050)), 0.001 * sounding);
}
} // namespace
} // namespace dolm
