// The tuning section of the settings pop-up, driven with the mouse: the mode list, the A4 and
// glide faders, loading and clearing the Scala files (the file dialogue scripted), refusals and
// following the processor after a state load.

#include "editor/BramorAudioProcessorEditor.h"
#include "editor/ComponentTestSupport.h"
#include "editor/MouseDriver.h"
#include "processor/VoiceTestSupport.h"
#include "tuning/ScalaTestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace dolm
{
namespace
{
/** Answers every file dialogue with `answer` (by default none: cancelled) and records it. */
struct ScriptedTuningDialogs : TuningFileDialogs
{
    // Records the kind and the starting folder, then answers at once, so the load finishes inside
    // the click.
    void chooseFile (Kind kind, const juce::File& folder, Callback callback) override
    {
        asked.push_back (kind);
        openedAt = folder;
        callback (answer);
    }

    // openedAt keeps the folder the most recent dialogue was asked to start in.
    juce::File answer, openedAt;
    std::vector<Kind> asked;
};

class TuningSectionTest : public ::testing::Test
{
protected:
    // The scale folder is created before tests write into it, the scripted dialogues are installed
    // before any click can open one, and the settings pop-up is opened so the section is laid out.
    TuningSectionTest()
    {
        scaleFolder.createDirectory();
        auto scripted = std::make_unique<ScriptedTuningDialogs>();
        dialogs = scripted.get();
        section().setFileDialogs (std::move (scripted));
        mouse.click (centreOf (editor->getSettingsPopup().getOpenButton()));
    }

    TuningSection& section() { return editor->getSettingsPopup().getTuningSection(); }

    juce::Point<int> centreOf (juce::Component& c) { return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()); }

    /** A file in the temporary scale folder. */
    juce::File file (const juce::String& name, const juce::String& text)
    {
        auto f = scaleFolder.getChildFile (name);
        // Written as 8-bit text with no byte-order mark and "\n" line endings, replacing any
        // earlier file of that name.
        f.replaceWithText (text, false, false, "\n");
        return f;
    }

    /** Chooses a mode entry with the mouse: opens the list, clicks the row, and closes the list
        (which stays open after a choice) with a click beside it. */
    void chooseMode (int entry)
    {
        auto& list = section().getModeList();
        mouse.click (centreOf (list.getField()));
        ASSERT_TRUE (list.isOpen());
        const auto panel = section().getListBounds (ListId::tuningMode).toNearestInt();
        // Three entries share the panel height less 34 pixels; rows begin 17 pixels below its top,
        // and entry n is clicked at the middle of its row, 17 + (n + 0.5) × rowHeight.
        const float rowHeight = (float) (panel.getHeight() - 34) / 3.0f;
        mouse.click ({ panel.getX() + 40, panel.getY() + 17 + (int) ((float) entry * rowHeight + rowHeight * 0.5f) });
        if (list.isOpen())
            mouse.click ({ 5, 5 });
        ASSERT_FALSE (list.isOpen());
    }

    void loadScale (const juce::File& f)
    {
        // The answer must be set before the click because the dialogue replies during it.
        dialogs->answer = f;
        mouse.click (centreOf (section().getLoadScaleButton()));
    }

    void loadMapping (const juce::File& f)
    {
        dialogs->answer = f;
        mouse.click (centreOf (section().getLoadMappingButton()));
    }

    // Declared first so scaleFolder can be built from it and so it outlives the processor and
    // editor.
    test::SyntheticSingerFolders folders;
    juce::File scaleFolder = folders.userBase().getChildFile ("scales");
    BramorAudioProcessor processor;
    std::unique_ptr<BramorAudioProcessorEditor> editor = std::make_unique<BramorAudioProcessorEditor> (processor);
    test::Mouse mouse { *editor };
    ScriptedTuningDialogs* dialogs = nullptr;
};

TEST_F (TuningSectionTest, TheSectionSitsInsideThePopupAndThePopupInsideTheWindow)
{
    auto& popup = editor->getSettingsPopup();
    ASSERT_TRUE (popup.isOpen());
    EXPECT_TRUE (editor->getLocalBounds().contains (popup.getBounds()));
    EXPECT_TRUE (popup.getLocalBounds().contains (section().getBounds()));
    EXPECT_TRUE (editor->getLocalBounds().contains (section().getListBounds (ListId::tuningMode).toNearestInt()))
        << "the mode list opens inside the window";
    EXPECT_EQ (section().getModeList().getFieldText(), "Equal");
    EXPECT_EQ (section().getValueText (TuningSection::a4Fader), "440.0 Hz");
    EXPECT_EQ (section().getValueText (TuningSection::glideFader), "0.20 s");
    EXPECT_EQ (section().getScaleText(), "No scale loaded");
    EXPECT_EQ (section().getMappingText(), "Standard mapping");
    EXPECT_FALSE (section().getClearMappingButton().isButtonEnabled());
}

TEST_F (TuningSectionTest, EachModeChosenInTheListReachesTheProcessor)
{
    // Scala without a scale: the chooser opens; cancelled, the mode stays and the section says why.
    chooseMode (1);
    // Exactly one dialogue, asking for a scale and starting in the documents folder because
    // nothing has been loaded yet.
    ASSERT_EQ (dialogs->asked.size(), 1u);
    EXPECT_EQ (dialogs->asked[0], TuningFileDialogs::Kind::scale);
    EXPECT_EQ (dialogs->openedAt, RecentFolder::documentsFolder());
    EXPECT_EQ (processor.getTuning().mode, TuningMode::equal);
    EXPECT_EQ (section().getModeList().getFieldText(), "Equal");
    EXPECT_TRUE (section().isShowingError());
    EXPECT_TRUE (section().getMessage().contains ("scale file"));

    // Scala without a scale, and a scale chosen: loaded and switched to.
    dialogs->answer = file ("ptolemy.scl", test::scala::justMajor);
    // With an answer scripted, choosing Scala loads the file and only then switches the mode.
    chooseMode (1);
    EXPECT_EQ (processor.getTuning().mode, TuningMode::scala);
    EXPECT_EQ (processor.getTuning().scaleName, "ptolemy.scl");
    EXPECT_FALSE (section().isShowingError());

    struct Case
    {
        int entry;
        TuningMode mode;
        const char* field;
    };
    // Goes through all three entries and returns to Scala once the scale is already held.
    for (const auto& c : { Case { 2, TuningMode::pure, "Adaptive pure" }, Case { 0, TuningMode::equal, "Equal" },
                           Case { 1, TuningMode::scala, "Scala file" }, Case { 2, TuningMode::pure, "Adaptive pure" } })
    {
        chooseMode (c.entry);
        EXPECT_EQ (processor.getTuning().mode, c.mode) << c.field;
        EXPECT_EQ (section().getModeList().getFieldText(), c.field);
    }
    // Only the two Scala choices made with no scale loaded opened a dialogue.
    EXPECT_EQ (dialogs->asked.size(), 2u) << "with a scale loaded, Scala mode needs no chooser";
    EXPECT_EQ (processor.getTuning().scaleName, "ptolemy.scl") << "other modes keep the scale";
}

TEST_F (TuningSectionTest, FadersSetA4AndTheGlideWithinTheirRanges)
{
    auto& a4 = section().getFader (TuningSection::a4Fader);
    auto handle = [&] (MVSlider& fader) { return editor->getLocalPoint (&fader, fader.getHandleBounds().getCentre()); };

    // 400 pixels overshoots the travel, so the value clamps at 466.0 Hz; −400 clamps at 415.0 Hz.
    mouse.dragFrom (handle (a4), handle (a4) + juce::Point<int> (400, 0));
    EXPECT_EQ (processor.getTuning().a4, 466.0);
    EXPECT_EQ (section().getValueText (TuningSection::a4Fader), "466.0 Hz");

    mouse.dragFrom (handle (a4), handle (a4) - juce::Point<int> (400, 0));
    EXPECT_EQ (processor.getTuning().a4, 415.0);

    // 30 pixels of a 107-pixel fader: 30/107 of the 51 Hz range, in tenths of a hertz.
    mouse.dragFrom (handle (a4), handle (a4) + juce::Point<int> (30, 0));
    // 51 × 30 / 107 ≈ 14.3, so about 429.3 Hz; the 0.05 tolerance allows for rounding to tenths.
    EXPECT_NEAR (processor.getTuning().a4, 415.0 + 51.0 * 30.0 / 107.0, 0.05);
    EXPECT_EQ (section().getValueText (TuningSection::a4Fader), juce::String (processor.getTuning().a4, 1) + " Hz");

    // Double-clicked in fader coordinates, bypassing the mouse helper.
    test::MouseDriver::doubleClick (a4, a4.getHandleBounds().getCentre());
    EXPECT_EQ (processor.getTuning().a4, 440.0) << "double-click resets";

    auto& glide = section().getFader (TuningSection::glideFader);
    mouse.dragFrom (handle (glide), handle (glide) + juce::Point<int> (400, 0));
    EXPECT_EQ (processor.getTuning().glideSeconds, 2.0);
    EXPECT_EQ (section().getValueText (TuningSection::glideFader), "2.00 s");
    mouse.dragFrom (handle (glide), handle (glide) - juce::Point<int> (400, 0));
    EXPECT_EQ (processor.getTuning().glideSeconds, 0.0);
    EXPECT_EQ (processor.getTuning().mode, TuningMode::equal) << "the faders leave the mode alone";
}

TEST_F (TuningSectionTest, TheGlideFaderGivesShortGlidesMostOfItsTravelAndDoubleClickRestoresTheDefault)
{
    auto& glide = section().getFader (TuningSection::glideFader);
    auto handle = [&] { return editor->getLocalPoint (&glide, glide.getHandleBounds().getCentre()); };
    auto shownSeconds = [&]
    {
        const auto text = section().getValueText (TuningSection::glideFader);
        EXPECT_TRUE (text.endsWith (" s")) << text;
        return text.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    };
    const auto freshHandle = glide.getHandleBounds();

    // From the left end, half the fader's width (54 of 107 pixels): a quarter of the 2 s range.
    mouse.dragFrom (handle(), handle() - juce::Point<int> (400, 0));
    ASSERT_EQ (processor.getTuning().glideSeconds, 0.0);
    // 54 of 107 pixels is about half the travel; a linear fader would give about 1.0 s, not 0.5 s.
    mouse.dragFrom (handle(), handle() + juce::Point<int> (54, 0));
    EXPECT_NEAR (processor.getTuning().glideSeconds, 0.5, 0.015);
    // The shown text is parsed back and compared with the value the processor uses.
    EXPECT_NEAR (shownSeconds(), processor.getTuning().glideSeconds, 1e-9) << "the read-out shows what plays";

    // A glide of 0.5 s from a loaded state puts the handle back in the middle.
    {
        BramorAudioProcessor other;
        TuningSettings settings;
        settings.glideSeconds = 0.5;
        // setTuning returns an empty string when it accepts the settings.
        ASSERT_TRUE (other.setTuning (settings).isEmpty());
        juce::MemoryBlock state;
        other.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        // Delivers the processor's change message so the section can follow the loaded state.
        test::runPendingMessages();
    }
    // Half of the fader's width, within one pixel.
    EXPECT_NEAR (glide.getHandleBounds().getCentreX(), glide.getWidth() / 2, 1);
    EXPECT_EQ (section().getValueText (TuningSection::glideFader), "0.50 s");

    // Double-click from the far end: the default 0.2 s, shown, played, and the handle where a
    // fresh editor draws it.
    mouse.dragFrom (handle(), handle() + juce::Point<int> (400, 0));
    ASSERT_EQ (processor.getTuning().glideSeconds, 2.0);
    test::MouseDriver::doubleClick (glide, glide.getHandleBounds().getCentre());
    EXPECT_EQ (processor.getTuning().glideSeconds, 0.2);
    EXPECT_EQ (section().getValueText (TuningSection::glideFader), "0.20 s");
    // The handle returns to exactly where it was drawn at the start, when the glide had its
    // default.
    EXPECT_EQ (glide.getHandleBounds(), freshHandle);
}

TEST_F (TuningSectionTest, LoadedFilesShowTheirNamesAndTheMappingClears)
{
    const auto scale = file ("ptolemy.scl", test::scala::justMajor);
    loadScale (scale);
    // The first dialogue starts in the documents folder.
    EXPECT_EQ (dialogs->openedAt, RecentFolder::documentsFolder());
    EXPECT_EQ (processor.getTuning().mode, TuningMode::scala);
    EXPECT_EQ (processor.getTuning().scaleText, scale.loadFileAsString().toStdString());
    EXPECT_EQ (section().getModeList().getFieldText(), "Scala file");
    EXPECT_EQ (section().getScaleText(), "ptolemy.scl");
    // The message shows the description carried inside the scale file.
    EXPECT_EQ (section().getMessage(), "Ptolemy's intense diatonic, the just major scale") << "its description";

    loadMapping (file ("white-keys.kbm", test::scala::whiteKeysFromC));
    // Later dialogues start in the folder of the file loaded last.
    EXPECT_EQ (dialogs->openedAt, scaleFolder) << "the next dialogue starts where the last file was";
    EXPECT_EQ (processor.getTuning().mappingName, "white-keys.kbm");
    EXPECT_EQ (section().getMappingText(), "white-keys.kbm");
    ASSERT_TRUE (section().getClearMappingButton().isButtonEnabled());

    dialogs->answer = juce::File(); // a cancelled dialogue changes nothing
    mouse.click (centreOf (section().getLoadScaleButton()));
    EXPECT_EQ (processor.getTuning().scaleName, "ptolemy.scl");

    // Clearing the mapping keeps Scala mode and the loaded scale.
    mouse.click (centreOf (section().getClearMappingButton()));
    EXPECT_TRUE (processor.getTuning().mappingText.empty());
    EXPECT_EQ (section().getMappingText(), "Standard mapping");
    EXPECT_FALSE (section().getClearMappingButton().isButtonEnabled());
    EXPECT_EQ (processor.getTuning().mode, TuningMode::scala);
}

TEST_F (TuningSectionTest, AFileThatDoesNotReadShowsWhyAndChangesNothing)
{
    loadScale (file ("ptolemy.scl", test::scala::justMajor));
    // Pure mode with the scale kept, so each refusal can be checked against a state that differs
    // from the defaults.
    chooseMode (2); // pure, the scale kept
    ASSERT_EQ (processor.getTuning().mode, TuningMode::pure);
    const auto before = processor.getTuning();

    // The header promises three pitches and only one follows.
    const juce::String shortScale = "! short.scl\nthree promised, one given\n 3\n 100.0\n";
    // Reads on its own, but leaves the reference key A4 silent: refused only with the scale.
    const juce::String silentA4 = "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\nx\nx\n6\n";
    const char junkBytes[] = { '\x89', 'P', 'N', 'G', '\0', '\x01', '\n', '\xff', ' ', '3', '\n' };
    const auto junk = scaleFolder.getChildFile ("junk.scl");
    // replaceWithData puts the bytes into the file exactly as given, NUL included.
    junk.replaceWithData (junkBytes, sizeof (junkBytes));
    struct Case
    {
        bool scale;
        juce::File f;
        std::string reason; // what the readers say, as the processor passes it on
    };
    // Most reasons come from the same checkers the processor uses, so their wording is not
    // repeated here; the missing file and the silent reference key have fixed texts.
    const Case cases[] = {
        { true, file ("short.scl", shortScale), TuningSettings::checkScale (shortScale.toStdString()) },
        { true, file ("empty.scl", ""), TuningSettings::checkScale ("") },
        { true, junk, TuningSettings::checkScale (std::string (junkBytes, sizeof (junkBytes))) },
        { true, scaleFolder.getChildFile ("missing.scl"), "could not open the file" },
        { false, file ("junk.kbm", "x\ny\n"), TuningSettings::checkMapping ("x\ny\n") },
        { false, file ("silent-a.kbm", silentA4), "the reference key 69 is not mapped to a scale degree" },
    };
    for (const auto& c : cases)
    {
        if (c.scale)
            loadScale (c.f);
        else
            loadMapping (c.f);
        // A refused file leaves the whole tuning equal to what it was before.
        EXPECT_EQ (processor.getTuning(), before) << c.f.getFileName();
        EXPECT_TRUE (section().isShowingError()) << c.f.getFileName();
        EXPECT_TRUE (section().getMessage().startsWith ("\"" + c.f.getFileName() + "\": ")) << section().getMessage();
        // When a checker gives an empty reason, only the quoted file-name prefix is checked.
        if (! c.reason.empty())
        {
            EXPECT_TRUE (section().getMessage().endsWith (c.reason)) << section().getMessage();
        }
        // The visible texts also stay as they were: pure mode, the old scale and no mapping.
        EXPECT_EQ (section().getModeList().getFieldText(), "Adaptive pure");
        EXPECT_EQ (section().getScaleText(), "ptolemy.scl");
        EXPECT_EQ (section().getMappingText(), "Standard mapping");
    }

    // A later accepted change clears the error message.
    chooseMode (1); // the next good change clears the message
    EXPECT_FALSE (section().isShowingError());
}

TEST_F (TuningSectionTest, FollowsTheProcessorAfterAStateLoad)
{
    juce::MemoryBlock tuned, plain;
    {
        // A separate processor makes two state blocks: plain, taken before any tuning change, and
        // tuned, taken after setTuning.
        BramorAudioProcessor other;
        other.getStateInformation (plain);
        TuningSettings settings;
        settings.mode = TuningMode::scala;
        settings.a4 = 432.0;
        settings.glideSeconds = 0.5;
        settings.scaleName = "19-EDO.scl";
        settings.scaleText = test::scala::edo19;
        ASSERT_TRUE (other.setTuning (settings).isEmpty());
        other.getStateInformation (tuned);
    }

    processor.setStateInformation (tuned.getData(), (int) tuned.getSize());
    test::runPendingMessages(); // the processor's change message
    EXPECT_EQ (section().getModeList().getFieldText(), "Scala file");
    EXPECT_EQ (section().getValueText (TuningSection::a4Fader), "432.0 Hz");
    EXPECT_EQ (section().getValueText (TuningSection::glideFader), "0.50 s");
    // The A4 fader's normalised position is (432 − 415) / 51 = 17/51.
    EXPECT_FLOAT_EQ (section().getFader (TuningSection::a4Fader).getValue(), 17.0f / 51.0f);
    EXPECT_EQ (section().getScaleText(), "19-EDO.scl");
    EXPECT_EQ (section().getMessage(), "19 equal divisions of the octave");

    // Loading the plain state resets the mode, A4, scale name and message.
    processor.setStateInformation (plain.getData(), (int) plain.getSize());
    test::runPendingMessages();
    EXPECT_EQ (section().getModeList().getFieldText(), "Equal");
    EXPECT_EQ (section().getValueText (TuningSection::a4Fader), "440.0 Hz");
    EXPECT_EQ (section().getScaleText(), "No scale loaded");
    EXPECT_EQ (section().getMessage(), "");
}

/** Counts the processor's reports to the host of a change outside the parameters. */
struct ProjectChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Counts only calls whose details flag a non-parameter state change; ordinary parameter
    // changes are ignored.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        changes += details.nonParameterStateChanged ? 1 : 0;
    }
    int changes = 0;
};

TEST_F (TuningSectionTest, SettingsChangedByHandMarkTheProjectChangedAndLoadsDoNot)
{
    ProjectChangeCounter host;
    processor.addListener (&host);
    auto handle = [&] (MVSlider& fader) { return editor->getLocalPoint (&fader, fader.getHandleBounds().getCentre()); };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool marks;
    };
    const juce::File refused = file ("broken.scl", "broken\n12\n100.0\n");
    // The steps run in order and build on one another, so "scale refused" follows a loaded scale;
    // a step marks when the count rises.
    const Step steps[] = {
        { "tuning mode", [&] { chooseMode (2); }, true },
        { "A4 fader", [&] { auto& a4 = section().getFader (TuningSection::a4Fader); mouse.dragFrom (handle (a4), handle (a4) + juce::Point<int> (20, 0)); }, true },
        { "scale loaded", [&] { loadScale (file ("ptolemy.scl", test::scala::justMajor)); }, true },
        { "scale refused", [&] { loadScale (refused); }, false },
        { "legato switch", [&] { mouse.click ({ 260 + 104 + 12, 23 + 222 + 8 }); }, true },
        { "state load", [&] {
              juce::MemoryBlock state;
              processor.getStateInformation (state);
              processor.setStateInformation (state.getData(), (int) state.getSize());
              test::runPendingMessages(); }, false },
    };
    for (const auto& step : steps)
    {
        const int before = host.changes;
        step.act();
        EXPECT_EQ (host.changes > before, step.marks) << step.what;
    }
    // Removed before the counter goes out of scope at the end of the test.
    processor.removeListener (&host);
}
} // namespace
} // namespace dolm
