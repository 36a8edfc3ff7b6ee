// The editor on a real processor: layout, pages, lists, polling, meters, zoom and refreshes after
// a state load, driven by synthesised mouse input.

#include "MouseDriver.h"

#include "editor/BramorAudioProcessorEditor.h"
#include "presets/PresetFormat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace juce
{
// Declared here so the test can call it directly; the definition comes from JUCE.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace dolm
{
namespace
{
using test::MouseDriver;

// Dispatches queued messages until none are left, capped at 1000 so a message that keeps reposting
// cannot loop forever.
void runPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Reads the processor's normalised value for a parameter index.
float normalisedOf (BramorAudioProcessor& p, int index) { return p.getNormalisedValue (index); }

// Sets a normalised value the way host automation would, notifying the parameter's listeners.
void automate (BramorAudioProcessor& p, int index, float normalised)
{
    p.getParameterAt (index).setValueNotifyingHost (normalised);
}

// Each test gets temporary data folders and a fresh processor; the editor exists only after open()
// and is reset in TearDown.
struct EditorFixture : ::testing::Test
{
    test::TemporaryDataFolders folders;
    BramorAudioProcessor processor;
    std::unique_ptr<BramorAudioProcessorEditor> editor;

    // Assigning a new editor destroys the previous one, so calling open() again reopens the window
    // on the same processor state.
    void open() { editor = std::make_unique<BramorAudioProcessorEditor> (processor); }
    void TearDown() override { editor.reset(); }

    /** A click in the middle of a list's field, then on row `entry` of its open text panel. */
    void choose (MVList& list, int entry)
    {
        MouseDriver::click (list.getField(), list.getField().getLocalBounds().getCentre());
        ASSERT_TRUE (list.isOpen());
        // The open panel keeps 17 px above and below the rows (34 in total), and the rest is split
        // evenly between entries. For the 220 px zoom list with 6 entries, rows are (220-34)/6 =
        // 31 px, so entry 5 is clicked at y = 17 + 155 + 15 = 187.
        const int rowHeight = (list.getHeight() - 34) / list.getEntries().size();
        const juce::Point<int> row { list.getWidth() / 2, 17 + rowHeight * entry + rowHeight / 2 };
        MouseDriver::click (list, row);
    }
};

TEST_F (EditorFixture, OpensAtTheDesignSizeAndKeepsTheDesignCentredWhenLarger)
{
    open();
    // Design size: 1024 x 335.
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 335);
    EXPECT_EQ (editor->getFaderFor (Param::vowel).getBounds(), juce::Rectangle<int> (291, 28, 107, 42));
    EXPECT_EQ (editor->getVersionLabel().getText(), "v1.0.5");

    // Every control moves by the same 50 px each way; for example, the vowel fader goes from (291,
    // 28) to (341, 78).
    editor->setSize (1125, 436); // offsets 50.5 and 50.5, truncated to 50
    EXPECT_EQ (editor->getFaderFor (Param::vowel).getBounds(), juce::Rectangle<int> (341, 78, 107, 42));
    EXPECT_EQ (editor->getKnobFor (Param::outputGain).getBounds(), juce::Rectangle<int> (964, 295, 48, 48));
    EXPECT_EQ (editor->getMeter (1).getBounds(), juce::Rectangle<int> (956, 278, 100, 3));
    EXPECT_EQ (editor->getVoiceTypeList().getField().getBounds(), juce::Rectangle<int> (168, 127, 114, 21));
    EXPECT_EQ (editor->getWindowZoom().getButton().getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
    EXPECT_EQ (editor->getListBounds (3), juce::Rectangle<float> (812.5f, 147.5f, 110.0f, 150.0f));
    EXPECT_EQ (editor->getListBounds (8), juce::Rectangle<float> (103.0f, 117.0f, 240.0f, 140.0f));
}

TEST_F (EditorFixture, ThePitchTabShowsThePitchGroupEnvelopeAndBackground)
{
    open();
    // Tab 1 is the pitch tab; clicking it updates the processor's selected tab, the background
    // name and the envelope view together.
    MouseDriver::click (editor->getTabs().getTab (1), { 30, 12 });

    EXPECT_EQ (processor.selectedEnvelopeTab, 1);
    EXPECT_EQ (editor->getBackgroundName(), "main_pitch");
    EXPECT_EQ (editor->getEnvelopeView().getSelectedIndex(), 1);
    EXPECT_TRUE (editor->getEnvelopeView().getView (1).isVisible());
    EXPECT_FALSE (editor->getEnvelopeView().getView (0).isVisible());
    EXPECT_TRUE (editor->getEnvelopeView().getWeightSlider (1).isVisible());

    auto& pitch = editor->getLfoGroup (1);
    // The pitch group's range, rate, depth and attack modulation are bound to parameter indices 3,
    // 4, 61 and 56.
    EXPECT_EQ (pitch.range.getParameterIndex(), 3);
    EXPECT_EQ (pitch.rate.getParameterIndex(), 4);
    EXPECT_EQ (pitch.ctrl1Depth.getParameterIndex(), 61);
    EXPECT_EQ (pitch.attackModulation.getParameterIndex(), 56);
    // Only the selected tab's LFO group is visible; for each of the four groups, its range, rate,
    // depth, shape field and attack modulation are checked.
    for (int tab = 0; tab < 4; ++tab)
    {
        auto& group = editor->getLfoGroup (tab);
        for (juce::Component* c : { (juce::Component*) &group.range, (juce::Component*) &group.rate,
                                    (juce::Component*) &group.ctrl1Depth, (juce::Component*) &group.shape.getField(),
                                    (juce::Component*) &group.attackModulation })
            EXPECT_EQ (c->isVisible(), tab == 1) << tab;
    }

    // The tab survives closing and reopening the window.
    open();
    // The reopened editor starts on tab 1, matching processor.selectedEnvelopeTab.
    EXPECT_EQ (editor->getTabs().getSelectedTab(), 1);
    EXPECT_TRUE (editor->getLfoGroup (1).range.isVisible());
}

TEST_F (EditorFixture, SpatialTypeListSetsTheParameterAndFollowsAutomationWithinATick)
{
    open();
    // Entry 1 gives normalised 0.5, and automation to 1.0 selects entry 2, so the three entries
    // sit at 0, 0.5 and 1.
    choose (editor->getSpatialTypeList(), 1);
    EXPECT_FLOAT_EQ (normalisedOf (processor, Param::spatialType), 0.5f);
    EXPECT_EQ (editor->getSpatialTypeList().getFieldText(), "Panorama");

    automate (processor, Param::spatialType, 1.0f);
    // timerCallback is called directly rather than waiting for the timer, so the update must
    // appear after exactly one tick.
    editor->timerCallback();
    EXPECT_EQ (editor->getSpatialTypeList().getSelectedIndex(), 2);
    EXPECT_EQ (editor->getSpatialTypeList().getFieldText(), "Dubbing pan");
}

TEST_F (EditorFixture, ControlsReachTheParametersInsideGesturesAndFollowAutomation)
{
    // Records value and gesture callbacks in order, to show that each edit is wrapped in begin and
    // end.
    struct GestureListener : juce::AudioProcessorParameter::Listener
    {
        std::vector<std::string> calls;
        void parameterValueChanged (int, float) override { calls.push_back ("value"); }
        void parameterGestureChanged (int, bool starting) override { calls.push_back (starting ? "begin" : "end"); }
    } listener;

    open();
    auto& knob = editor->getKnobFor (Param::outputGain);
    processor.getParameterAt (Param::outputGain).addListener (&listener);
    // Starts at 0 and lets one tick sync the knob, then clears the log so only the drag's calls
    // remain.
    automate (processor, Param::outputGain, 0.0f);
    listener.calls.clear();
    editor->timerCallback();

    // A single drag step from y = 40 up to y = 0 moves the value 0.45 * 40 / 60 = 0.3.
    MouseDriver::drag (knob, { 24, 40 }, { 24, 0 }, {}, 1);
    EXPECT_NEAR (normalisedOf (processor, Param::outputGain), 0.45f * 40.0f / 60.0f, 1.0e-5f);
    const std::vector<std::string> expected { "begin", "value", "end" };
    EXPECT_EQ (listener.calls, expected);
    EXPECT_EQ (editor->getValueReadout().getText(), "-10.5 dB"); // 0.3 of linear gain 1

    // Double-click: back to the default inside one gesture, even nested in the press.
    listener.calls.clear();
    // A double-click is two presses, each opening its own gesture; the reset to the default 0.8
    // happens inside them, and the last call is an end.
    MouseDriver::doubleClick (knob, { 24, 24 });
    EXPECT_NEAR (normalisedOf (processor, Param::outputGain), 0.8f, 1.0e-6f);
    EXPECT_EQ (std::count (listener.calls.begin(), listener.calls.end(), "begin"), 2); // one per click
    EXPECT_EQ (listener.calls.back(), "end");

    // Automation shows on the next tick.
    automate (processor, Param::outputGain, 0.25f);
    // Automation to 0.25 must reach the knob after one tick.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (knob.getValue(), 0.25f);
    processor.getParameterAt (Param::outputGain).removeListener (&listener);

    // The voice count radio group.
    MouseDriver::click (editor->getVoiceCount().getButton (1), { 5, 5 });
    EXPECT_FLOAT_EQ (normalisedOf (processor, Param::numVoices), 0.5f);
    automate (processor, Param::numVoices, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->getVoiceCount().getSelectedIndex(), 0);
}

TEST_F (EditorFixture, TheReadoutSitsOverTheControlAndFadesInAndOut)
{
    open();
    auto& body = editor->getFaderFor (Param::body);
    // mouseDown and mouseUp are called on the fader directly with synthesised events, without hit
    // testing.
    body.mouseDown (MouseDriver::event (body, { 20, 50 }, { 20, 50 }));
    // 50 px wide, centred over the fader; 11 px lower for the tone faders.
    EXPECT_EQ (editor->getValueReadout().getBounds(), juce::Rectangle<int> (455, -1, 50, 18));
    // The fade rises 0.08 per tick while pressed, so two ticks give 0.16; after release one tick
    // brings it back to 0.08, and five more hold it at exactly 0.
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_NEAR (editor->getFadeLevel(), 0.16f, 1.0e-6f);
    body.mouseUp (MouseDriver::event (body, { 20, 50 }, { 20, 50 }));
    editor->timerCallback();
    EXPECT_NEAR (editor->getFadeLevel(), 0.08f, 1.0e-6f);
    for (int i = 0; i < 5; ++i)
        editor->timerCallback();
    EXPECT_EQ (editor->getFadeLevel(), 0.0f);

    // Envelope times get the wide form; modulation amounts never fade in.
    editor->showValue (&editor->getLfoGroup (0).attackModulation, Param::gainAttack);
    // An envelope-time readout is 150 px wide instead of 50.
    EXPECT_EQ (editor->getValueReadout().getWidth(), 150);
    editor->hideValue (nullptr, Param::gainAttack);
    // A modulation-amount readout keeps a fade level of 0 even after a tick.
    editor->showValue (&editor->getModulationPopup (0).getFader (0), Param::velocityVowelMod);
    editor->timerCallback();
    EXPECT_EQ (editor->getFadeLevel(), 0.0f);
}

TEST_F (EditorFixture, MetersShowSilenceAsMinusHundredAndFallOneDecibelPerTick)
{
    open();
    editor->timerCallback();
    // Silence reads -100 dB, the meter's floor.
    EXPECT_FLOAT_EQ (editor->getMeter (0).getLevel(), -100.0f);

    // A loud block through the output chain raises the peaks the editor reads.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    PlainValues defaults {};
    // Default plain values come from the parameter table, so the chain runs with fresh settings.
    for (int i = 0; i < numParameters; ++i)
        defaults[(size_t) i] = parameterTable[(size_t) i].defaultValue;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, 512);
    processor.getOutputChain().process (block.getWritePointer (0), block.getWritePointer (1), 512, defaults);

    editor->timerCallback();
    const float loud = editor->getMeter (0).getLevel();
    EXPECT_GT (loud, -12.0f);
    // With no further audio, each tick lowers the reading by exactly 1 dB.
    for (int tick = 1; tick <= 3; ++tick)
    {
        editor->timerCallback();
        EXPECT_NEAR (editor->getMeter (0).getLevel(), loud - (float) tick, 1.0e-4f);
    }
}

TEST_F (EditorFixture, StoredZoomOpensTheEditorScaledAndAChoiceIsStored)
{
    // Zoom is stored as a percentage string in the processor's settings and read when the editor
    // opens.
    processor.getSettings().setValue ("Zoom", "150");
    open();
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.5f);
    EXPECT_EQ (editor->getWindowZoom().getList().getSelectedIndex(), 3);
    EXPECT_EQ (editor->getWindowZoom().getList().getFieldText(), "150%");
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 1.5f);
    // 1024 x 335 at 1.5 is 1536 x 502.5, so the height rounds up to 503.
    EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1536, 503)); // 502.5 covered

    // 500, a non-number and 10 all fall back to 100%, entry 1 of the zoom list, with an identity
    // transform.
    for (const char* stored : { "500", "abc", "10" })
    {
        processor.getSettings().setValue ("Zoom", stored);
        open();
        EXPECT_FLOAT_EQ (editor->getZoom(), 1.0f) << stored;
        EXPECT_EQ (editor->getWindowZoom().getList().getSelectedIndex(), 1) << stored;
        EXPECT_TRUE (editor->getTransform().isIdentity()) << stored;
    }

    // The corner button opens the zoom list; a choice is stored and applied at once.
    MouseDriver::click (editor->getWindowZoom().getButton(), { 8, 8 });
    auto& list = editor->getWindowZoom().getList();
    ASSERT_TRUE (list.isOpen());
    // The zoom list opens at (25, 10), 80 x 220.
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (25, 10, 80, 220));
    // Entry 5 is 200%, which is stored as "200" and applied to the transform at once.
    choose (list, 5);
    EXPECT_FALSE (list.isOpen());
    EXPECT_EQ (processor.getSettings().getValue ("Zoom"), "200");
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 2.0f);

    // A host scale combines with the zoom.
    editor->setScaleFactor (1.25f);
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 2.5f);
}

TEST_F (EditorFixture, AZoomChoiceResizesTheWindowAroundTheEditor)
{
    // What a plug-in wrapper or the standalone window does: follow the editor's transformed size.
    struct Frame : juce::Component
    {
        juce::Rectangle<int> editorArea;
        void childBoundsChanged (juce::Component* child) override
        {
            editorArea = getLocalArea (child, child->getLocalBounds());
        }
    } frame;

    open();
    frame.addAndMakeVisible (*editor);
    MouseDriver::click (editor->getWindowZoom().getButton(), { 8, 8 });
    ASSERT_TRUE (editor->getWindowZoom().getList().isOpen());
    // Rows are (220-34)/6 = 31 px, so y = 17 + 93 + 10 = 120 falls inside row 3 (y 110 to 140),
    // which is 150%.
    MouseDriver::click (editor->getWindowZoom().getList(), { 40, 17 + (220 - 34) / 6 * 3 + 10 });
    EXPECT_EQ (frame.editorArea, juce::Rectangle<int> (0, 0, 1536, 503)); // 1536 x 502.5
    EXPECT_EQ (processor.getSettings().getValue ("Zoom"), "150");

    auto& list = editor->getWindowZoom().getList();
    MouseDriver::click (editor->getWindowZoom().getButton(), { 8, 8 });
    ASSERT_TRUE (list.isOpen());
    // y = 17 + 15 = 32 falls in row 0; 1024 x 335 at 75% is 768 x 251.25, which is covered by 252.
    MouseDriver::click (list, { 40, 17 + (220 - 34) / 6 / 2 });
    EXPECT_EQ (frame.editorArea, juce::Rectangle<int> (0, 0, 768, 252));
    // Detaches the editor so the local frame no longer holds it when the test ends.
    frame.removeChildComponent (editor.get());
}

TEST_F (EditorFixture, AStateLoadRefreshesEveryListAndKnob)
{
    open();
    // A second processor is configured and saved, then its state is loaded into the processor the
    // editor shows.
    BramorAudioProcessor other;
    other.setReverbType (4);
    other.setRoomType (3);
    other.setLfoShape (0, 2); // pitch
    other.setLfoShape (3, 3); // gain
    other.getParameterAt (Param::spatialType).setValueNotifyingHost (1.0f);
    other.getParameterAt (Param::outputGain).setValueNotifyingHost (0.3f);
    other.getParameterAt (Param::vowel).setValueNotifyingHost (0.7f);
    other.getParameterAt (Param::pitchLfoRate).setValueNotifyingHost (0.6f);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    runPendingMessages(); // the change broadcast is asynchronous

    // Lists, knobs and faders must all show the loaded values once the messages have run, without
    // a timer tick.
    EXPECT_EQ (editor->getReverbTypeList().getFieldText(), "Warm");
    EXPECT_EQ (editor->getRoomTypeList().getFieldText(), "Song Booth");
    EXPECT_EQ (editor->getSpatialTypeList().getFieldText(), "Dubbing pan");
    // Editor group 1 shows processor LFO 0 (pitch) and group 0 shows LFO 3 (gain), so the group
    // and LFO indices differ.
    EXPECT_EQ (editor->getLfoGroup (1).shape.getSelectedIndex(), 2);
    EXPECT_EQ (editor->getLfoGroup (0).shape.getSelectedIndex(), 3);
    EXPECT_EQ (editor->getVoiceTypeList().getSelectedIndex(), processor.getVoiceType());
    EXPECT_FLOAT_EQ (editor->getKnobFor (Param::outputGain).getValue(), normalisedOf (processor, Param::outputGain));
    EXPECT_NEAR (editor->getKnobFor (Param::outputGain).getValue(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (editor->getFaderFor (Param::vowel).getValue(), 0.7f, 1.0e-6f);
    EXPECT_NEAR (editor->getLfoGroup (1).rate.getValue(), 0.6f, 1.0e-6f);
}

TEST_F (EditorFixture, ListsDriveTheProcessorSettings)
{
    open();
    choose (editor->getReverbTypeList(), 2);
    EXPECT_EQ (processor.getReverbType(), 2);
    choose (editor->getRoomTypeList(), 4);
    EXPECT_EQ (processor.getRoomType(), 4);

    // List id 3 drives the reverb type and id 4 the room type.
    editor->listValueChanged (3, 9); // out of range falls back to the first entry
    EXPECT_EQ (processor.getReverbType(), 0);
    editor->listValueChanged (4, 5);
    EXPECT_EQ (processor.getRoomType(), 0);

    // Ids 7 to 10 set entries 0 to 3 on LFOs 3, 0, 2 and 1 in turn, so each LFO's shape shows
    // which id drives it.
    for (int listId = 7; listId <= 10; ++listId)
        editor->listValueChanged (listId, listId - 7);
    EXPECT_EQ (processor.getLfoShape (3), 0); // gain
    EXPECT_EQ (processor.getLfoShape (0), 1); // pitch
    EXPECT_EQ (processor.getLfoShape (2), 2); // dynamics
    EXPECT_EQ (processor.getLfoShape (1), 3); // vowel
}

TEST_F (EditorFixture, EditorsShareOneFontSetWhileAnyIsOpen)
{
    // The font set counts its users: each editor adds one on creation and removes it on
    // destruction.
    ASSERT_EQ (EditorFonts::getUserCount(), 0);
    BramorAudioProcessor second;
    open();
    auto other = std::make_unique<BramorAudioProcessorEditor> (second);
    EXPECT_EQ (EditorFonts::getUserCount(), 2);
    editor.reset();
    EXPECT_EQ (EditorFonts::getUserCount(), 1);
    // With one editor still open, the shared font is still in use and differs from the default.
    EXPECT_NE (EditorFonts::get (2, 10.0f).getTypefaceName(), juce::Font (10.0f).getTypefaceName());
    other.reset();
    EXPECT_EQ (EditorFonts::getUserCount(), 0);
}
} // namespace
TEST_F (EditorFixture, OnlyStatesOfThisInstrumentAreImported)
{
    open();
    // The editor's own preset data must be accepted; the same bytes cut to 200 must not.
    const auto state = editor->getPresetData();
    EXPECT_TRUE (editor->isApplicablePresetData (state.getData(), state.getSize()));
    EXPECT_FALSE (editor->isApplicablePresetData (state.getData(), 200)); // a preset of the wrong size

    // Random bytes from a fixed seed must be rejected as well.
    juce::MemoryBlock noise (312);
    juce::Random random (28);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    EXPECT_FALSE (editor->isApplicablePresetData (noise.getData(), noise.getSize()));
}
TEST (EditorPresets, AFactoryPresetLoadedInTheBrowserBecomesTheHostsProgram)
{
    // Skips when the built factory presets and singers are absent.
    if (! test::builtPresetsAndSingersPresent())
        GTEST_SKIP() << "factory presets not built";
    test::BuiltContentFolders folders;
    BramorAudioProcessor processor;
    BramorAudioProcessorEditor editor (processor);
    ASSERT_GT (processor.getNumPrograms(), 1);

    // What the browser tells the editor once it has loaded a library preset.
    editor.presetLoaded (nameHash ("Choir Pads"), nameHash ("Dark Cathedral"));
    // presetLoaded receives only the name hashes, yet the host program is named category/preset.
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Choir Pads/Dark Cathedral");
    editor.presetLoaded (nameHash ("Textures"), nameHash ("Siren Glide"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Textures/Siren Glide");
}
} // namespace dolm
