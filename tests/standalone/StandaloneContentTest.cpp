// The Standalone's window content on a real processor and editor: the strip below the editor at
// every zoom, hidden and shown, and the keys that reach it (text fields keep theirs, a lost focus
// releases what was held).

#include "StripTestSupport.h"
#include "editor/BramorAudioProcessorEditor.h"
#include "editor/ComponentTestSupport.h"
#include "editor/MouseDriver.h"
#include "standalone/StandaloneContent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
using Events = std::vector<juce::String>;

// Members are built in declaration order, so the temporary data folders are in place before the
// processor is constructed, and they are destroyed after it.
struct Content : ::testing::Test
{
    test::TemporaryDataFolders folders;
    BramorAudioProcessor processor;
    test::MidiTap midi;
    juce::PropertySet settings;
    std::unique_ptr<StandaloneContent> content;
    std::unique_ptr<test::KeyDriver> keys;

    // Each call builds a fresh editor and content over the same processor, MIDI tap and settings.
    // A call after content.reset() therefore sees whatever the earlier content stored in settings.
    void open()
    {
        content = std::make_unique<StandaloneContent> (std::make_unique<BramorAudioProcessorEditor> (processor), midi.out(), &settings);
        content->setVisible (true); // only visible components are found under the mouse
        // The driver installs its held-key set as this strip's key-state source, so it is rebuilt
        // for each new content.
        keys = std::make_unique<test::KeyDriver> (content->getStrip());
    }

    BramorAudioProcessorEditor& editor() { return static_cast<BramorAudioProcessorEditor&> (content->getEditor()); }

    void zoomTo (int percent)
    {
        const auto& steps = MVWindowZoom::percentages;
        // Sends the list index of the percent, not the percent itself, as the zoom list would;
        // callers pass only listed steps.
        const auto index = (int) (std::find (steps.begin(), steps.end(), percent) - steps.begin());
        editor().getWindowZoom().listValueChanged (MVWindowZoom::listId, index);
    }

    /** Where the strip lies in the content. */
    juce::Rectangle<int> stripArea() { return content->getLocalArea (&content->getStrip(), content->getStrip().getLocalBounds()); }

    void TearDown() override
    {
        // The driver refers to the strip inside content, so it goes first.
        keys.reset();
        content.reset();
    }
};

TEST_F (Content, TheStripLiesBelowTheEditorAndGrowsWithTheZoom)
{
    open();
    constexpr int editorWidth = BramorAudioProcessorEditor::designWidth, editorHeight = BramorAudioProcessorEditor::designHeight;
    // Zooms up, down and back to 100, so sizes are checked after both growing and shrinking. At
    // 150 the content is round(designWidth × 1.5) wide and (designHeight + the strip's
    // designHeight) × 1.5 high.
    for (int percent : { 100, 150, 75, 200, 100 })
    {
        zoomTo (percent);
        const float zoom = (float) percent / 100.0f;
        ASSERT_FLOAT_EQ (content->getZoom(), zoom);
        EXPECT_EQ (content->getWidth(), juce::roundToInt ((float) editorWidth * zoom)) << percent;
        // Heights are checked to within one pixel because the scaled sum need not be whole.
        EXPECT_NEAR (content->getHeight(), (float) (editorHeight + KeyboardStrip::designHeight) * zoom, 1.0f) << percent;
        EXPECT_NEAR (stripArea().getY(), (float) editorHeight * zoom, 1.0f) << percent;
        EXPECT_EQ (stripArea().getBottom(), content->getHeight()) << percent;
        EXPECT_EQ (stripArea().getWidth(), content->getWidth()) << percent;
    }

    zoomTo (150);
    content->setStripShown (false);
    EXPECT_NEAR (content->getHeight(), (float) editorHeight * 1.5f, 1.0f);
    content->setStripShown (true);
    EXPECT_NEAR (content->getHeight(), (float) (editorHeight + KeyboardStrip::designHeight) * 1.5f, 1.0f);
}

TEST_F (Content, TheStripsVisibilityPersistsAndAHiddenStripPlaysNothing)
{
    open();
    EXPECT_TRUE (content->isStripShown()); // shown the first time
    content->setStripShown (false);
    keys->tap (*content, 'a');
    EXPECT_TRUE (midi.next().empty());

    // The new content can only learn that the strip was hidden from the shared settings.
    content.reset();
    open();
    EXPECT_FALSE (content->isStripShown());
    content->setStripShown (true);
    keys->tap (*content, 'a');
    // A tap on 'a' gives note 60 at velocity 100 and its release in one block.
    EXPECT_EQ (midi.next(), (Events { "on 60 100", "off 60" }));
    EXPECT_TRUE (settings.getBoolValue (StandaloneContent::shownKey, false));
}

TEST_F (Content, TypingAPresetNameInSaveAsPlaysNothing)
{
    open();
    auto& view = editor().getPresetView();
    view.openBrowser();
    view.openSaveAs();
    auto& field = view.getSaveAsPanel().getNameField();
    field.setText ({}, false);

    // Letters, a space and punctuation, any of which would reach the strip if the field let them
    // through.
    const juce::String name = "Zed Choir Vox; 'a wash'";
    keys->type (field, name);
    EXPECT_EQ (field.getText(), name);
    EXPECT_TRUE (midi.next().empty());

    // The same keys anywhere else in the window play.
    keys->tap (field, juce::KeyPress::escapeKey); // closes Save as…
    // Runs queued messages so the closing has taken effect before the panel's parent is checked.
    test::runPendingMessages();
    ASSERT_EQ (view.getSaveAsPanel().getParentComponent(), nullptr);
    keys->type (*content, "asdf");
    EXPECT_EQ (midi.next(), (Events { "on 60 100", "off 60", "on 62 100", "off 62", "on 64 100", "off 64", "on 65 100", "off 65" }));
}

TEST_F (Content, LosingTheFocusReleasesEverythingHeld)
{
    open();
    // Holds two keys and the space bar, then a mouse-held note 84, with no release before the
    // focus goes.
    keys->press (*content, 'a');
    keys->press (*content, 'j');
    keys->press (*content, ' ');
    auto& keyboard = content->getStrip().getKeyboard();
    // Four pixels into key 84 and eight above the keyboard's bottom, low on the key.
    const juce::Point<int> onC6 { juce::roundToInt (keyboard.getKeyStartPosition (84) + 4.0f), keyboard.getHeight() - 8 };
    // Driven directly, since KeyDriver only delivers keys.
    keyboard.mouseDown (test::MouseDriver::event (keyboard, onC6, onC6, test::MouseDriver::withButton ({})));

    content->focusLost (juce::Component::focusChangedByMouseClick);
    const auto events = midi.next();
    // Everything comes out in one block: a release for each note, the mouse note last, and
    // controller 64 set to 0.
    EXPECT_EQ (events.size(), 8u);
    EXPECT_TRUE (test::nothingHangs (events));
    EXPECT_EQ (events.back(), "off 84");
    EXPECT_NE (std::find (events.begin(), events.end(), "cc 64 0"), events.end());

    // 'k' stays down, so only hiding the strip can release note 72.
    keys->press (*content, 'k');
    content->setStripShown (false); // hiding the strip also ends what it holds
    EXPECT_EQ (midi.next(), (Events { "on 72 100", "off 72" }));
}
} // namespace
} // namespace dolm
