// The widget kit driven by synthesised mouse input: what each widget reports to its callback or
// delegate, and in which order.

#include "MouseDriver.h"

#include "editor/widgets/MVList.h"
#include "editor/widgets/MVRadioButtons.h"
#include "editor/widgets/MVSlider.h"
#include "editor/widgets/Meters.h"
#include "editor/widgets/Tabs.h"

#include <gtest/gtest.h>

#include <memory>

namespace dolm
{
namespace
{
using test::MouseDriver;
using test::RecordingCallback;

// Alt held on a drag or wheel event asks for the fine step, a tenth of the normal movement in the
// cases below.
const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

// Both fader kinds are the same MVSlider and differ only in orientation; the knob is a separate
// widget type.
enum class Kind { horizontalFader, verticalFader, knob };

// The callback is passed by address and used by every later mouse event, so each test declares it
// before the widget and it outlives it.
std::unique_ptr<MVDragWidget> makeWidget (Kind kind, int w, int h, RecordingCallback& callback)
{
    std::unique_ptr<MVDragWidget> widget;
    if (kind == Kind::knob)
        widget = std::make_unique<MVImageKnob>();
    else
    {
        auto fader = std::make_unique<MVSlider>();
        fader->setHorizontal (kind == Kind::horizontalFader);
        widget = std::move (fader);
    }
    // Placing the widget at the origin makes the points given to MouseDriver local pixels, and w
    // and h set the size the drag distance is measured against.
    widget->setBounds (0, 0, w, h);
    // Index 7 is the number that appears in every recorded call string, such as "begin 7".
    widget->setParameterIndex (7);
    widget->setCallback (&callback);
    return widget;
}

// For faders, 107 px across a 107 px fader moves the full range, and 60 px up a 40 px fader does
// the same because 60 is larger than 40. The knob cases expect 0.75 for 100 px and 0.075 with Alt.
// Results clamp to 0 and 1.
TEST (WidgetDrag, MovesByTheDistanceOverTheLargerOfSizeAndSixtyAndAltMovesATenth)
{
    struct Case
    {
        const char* what;
        Kind kind;
        int w, h;
        float start;
        juce::Point<int> from, to;
        bool fine;
        float expected;
    };
    const Case cases[] = {
        { "107-px horizontal fader, 107 px right", Kind::horizontalFader, 107, 42, 0.0f, { 0, 21 }, { 107, 21 }, false, 1.0f },
        { "horizontal fader, 50 px right", Kind::horizontalFader, 107, 42, 0.2f, { 10, 21 }, { 60, 21 }, false, 0.2f + 50.0f / 107.0f },
        { "horizontal fader, 107 px right with Alt", Kind::horizontalFader, 107, 42, 0.0f, { 0, 21 }, { 107, 21 }, true, 0.1f },
        { "horizontal fader ignores vertical moves", Kind::horizontalFader, 107, 42, 0.5f, { 50, 0 }, { 50, 40 }, false, 0.5f },
        { "40-px vertical fader, 60 px up", Kind::verticalFader, 40, 40, 0.0f, { 20, 60 }, { 20, 0 }, false, 1.0f },
        { "40-px vertical fader, 30 px up", Kind::verticalFader, 40, 40, 0.0f, { 20, 40 }, { 20, 10 }, false, 0.5f },
        { "40-px vertical fader, 60 px up with Alt", Kind::verticalFader, 40, 40, 0.0f, { 20, 60 }, { 20, 0 }, true, 0.1f },
        { "109-px vertical fader, 109 px down", Kind::verticalFader, 40, 109, 1.0f, { 20, 0 }, { 20, 109 }, false, 0.0f },
        { "48-px knob, 100 px up", Kind::knob, 48, 48, 0.0f, { 24, 100 }, { 24, 0 }, false, 0.75f },
        { "48-px knob, 100 px up with Alt", Kind::knob, 48, 48, 0.0f, { 24, 100 }, { 24, 0 }, true, 0.075f },
        { "knob ignores horizontal moves", Kind::knob, 48, 48, 0.3f, { 0, 24 }, { 48, 24 }, false, 0.3f },
        { "knob clamps at the top", Kind::knob, 48, 48, 0.9f, { 24, 200 }, { 24, 0 }, false, 1.0f },
        { "fader clamps at the bottom", Kind::horizontalFader, 107, 42, 0.1f, { 100, 21 }, { 0, 21 }, false, 0.0f },
    };

    // A fresh callback and widget for each case keeps recorded calls and earlier values out of the
    // next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingCallback callback;
        auto widget = makeWidget (c.kind, c.w, c.h, callback);
        // Setting the start value reports nothing to the callback; the wheel test relies on this
        // when it counts exactly three values.
        widget->setValue (c.start);
        MouseDriver::drag (*widget, c.from, c.to, c.fine ? alt : juce::ModifierKeys());

        // The tolerance absorbs float error in cases such as 0.2 + 50 / 107.
        EXPECT_NEAR (widget->getValue(), c.expected, 1.0e-5f);
        // Even when the raw movement overshoots, for example a knob at 0.9 dragged 200 px up,
        // every reported value stays within 0 to 1.
        for (auto v : callback.values)
        {
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, 1.0f);
        }
    }
}

TEST (WidgetDrag, ReportsBeginShowValuesHideEndInThatOrder)
{
    RecordingCallback callback;
    auto fader = makeWidget (Kind::horizontalFader, 107, 42, callback);
    // With a last argument of 2 the drag reports two values, and both fall between show and hide.
    MouseDriver::drag (*fader, { 10, 21 }, { 30, 21 }, {}, 2);

    const std::vector<std::string> expected { "begin 7", "show 7", "value 7", "value 7", "hide 7", "end 7" };
    EXPECT_EQ (callback.calls, expected);
}

TEST (WidgetDoubleClick, ResetsAKnobToTheDefaultInsideOneGesture)
{
    RecordingCallback callback;
    // The callback supplies the default value that the double-click restores.
    callback.defaultValue = 0.1919f;
    auto knob = makeWidget (Kind::knob, 48, 48, callback);
    knob->setValue (0.8f);
    MouseDriver::doubleClick (*knob, { 24, 24 });

    EXPECT_FLOAT_EQ (knob->getValue(), 0.1919f);
    // The first click changes nothing, so only the reset reports a value.
    ASSERT_EQ (callback.values.size(), 1u);
    EXPECT_FLOAT_EQ (callback.values[0], 0.1919f);

    // The reset itself: begin, show, value, hide, end, nested in the second press.
    const std::vector<std::string> expected { "begin 7", "show 7", "hide 7", "end 7",   // first click
                                              "begin 7", "show 7",                      // second press
                                              "begin 7", "show 7", "value 7", "hide 7", "end 7",
                                              "hide 7", "end 7" };                      // release
    EXPECT_EQ (callback.calls, expected);
}

// Starting from 0.5: +1 gives 0.5 + 0.2 = 0.7; -1 with Alt gives 0.7 - 0.02 = 0.68; +10 would give
// 2.68 and is clamped to 1.0. Each wheel event reports one value and no gesture.
TEST (WidgetWheel, StepsByAFifthPerUnitAFiftiethWithAltAndNeverStartsAGesture)
{
    for (auto kind : { Kind::horizontalFader, Kind::verticalFader, Kind::knob })
    {
        RecordingCallback callback;
        // All three kinds use 48 x 48 here, so the wheel step does not depend on the widget's
        // shape.
        auto widget = makeWidget (kind, 48, 48, callback);
        widget->setValue (0.5f);

        MouseDriver::wheel (*widget, 1.0f);
        EXPECT_NEAR (widget->getValue(), 0.7f, 1.0e-6f);
        MouseDriver::wheel (*widget, -1.0f, alt);
        EXPECT_NEAR (widget->getValue(), 0.68f, 1.0e-6f);
        MouseDriver::wheel (*widget, 10.0f);
        EXPECT_FLOAT_EQ (widget->getValue(), 1.0f);

        EXPECT_EQ (callback.count ("value"), 3);
        EXPECT_EQ (callback.count ("begin"), 0);
        EXPECT_EQ (callback.count ("end"), 0);
        EXPECT_EQ (callback.count ("show"), 0);
    }
}

TEST (WidgetMouse, WithoutCallbackOrUnderADisabledParentTheMouseIsIgnored)
{
    // This slider never gets a callback, so a drag, a double-click and the wheel all leave its
    // value at 0.3.
    MVSlider orphan;
    orphan.setBounds (0, 0, 107, 42);
    orphan.setValue (0.3f);
    MouseDriver::drag (orphan, { 0, 21 }, { 100, 21 });
    MouseDriver::doubleClick (orphan, { 10, 21 });
    MouseDriver::wheel (orphan, 1.0f);
    EXPECT_FLOAT_EQ (orphan.getValue(), 0.3f);

    RecordingCallback callback;
    juce::Component grandParent, parent;
    grandParent.addAndMakeVisible (parent);
    auto knob = makeWidget (Kind::knob, 48, 48, callback);
    parent.addAndMakeVisible (*knob);
    knob->setValue (0.3f);
    // Disabling the grandparent also blocks the knob two levels down, so being disabled anywhere
    // above the widget counts.
    grandParent.setEnabled (false);

    MouseDriver::drag (*knob, { 24, 48 }, { 24, 0 });
    MouseDriver::doubleClick (*knob, { 24, 24 });
    MouseDriver::wheel (*knob, 1.0f);
    EXPECT_FLOAT_EQ (knob->getValue(), 0.3f);
    EXPECT_TRUE (callback.calls.empty());

    // Re-enabling restores input, and the first wheel step after that reports a value.
    grandParent.setEnabled (true);
    MouseDriver::wheel (*knob, 1.0f);
    EXPECT_EQ (callback.count ("value"), 1);
}

TEST (WidgetSync, FollowsTheParameterExceptWhileDraggingAndReportsOnlyWhenAsked)
{
    RecordingCallback callback;
    auto fader = makeWidget (Kind::horizontalFader, 107, 42, callback);

    // The parameter value comes from the callback; the argument to syncFromParameter chooses
    // whether an adopted change is reported.
    callback.parameterValue = 0.4f;
    EXPECT_TRUE (fader->syncFromParameter (false));
    EXPECT_FLOAT_EQ (fader->getValue(), 0.4f);
    EXPECT_FALSE (fader->syncFromParameter (true)); // unchanged: nothing to do
    EXPECT_EQ (callback.count ("value"), 0);

    callback.parameterValue = 0.6f;
    EXPECT_TRUE (fader->syncFromParameter (true));
    EXPECT_EQ (callback.count ("value"), 1);

    // While the mouse is pressed the widget refuses the parameter's value and keeps its own 0.6;
    // after release it adopts 0.9.
    fader->mouseDown (MouseDriver::event (*fader, { 50, 21 }, { 50, 21 }));
    callback.parameterValue = 0.9f;
    EXPECT_FALSE (fader->syncFromParameter (false));
    EXPECT_FLOAT_EQ (fader->getValue(), 0.6f);
    fader->mouseUp (MouseDriver::event (*fader, { 50, 21 }, { 50, 21 }));
    EXPECT_TRUE (fader->syncFromParameter (false));
}

TEST (RadioButtons, SelectTheRoundedIndexAndReportIndexOverCount)
{
    RecordingCallback callback;
    MVRadioButtons group;
    group.setParameterIndex (43);
    group.setCallback (&callback);
    group.addButton (juce::Image(), juce::Image(), juce::Image(), 32, 40);
    group.addButton (juce::Image(), juce::Image(), juce::Image(), 32, 40);
    group.setBounds (0, 0, 64, 40);
    // Each button is 32 px wide, and the second one starts at x = 33.
    EXPECT_EQ (group.getButton (1).getBounds(), juce::Rectangle<int> (33, 0, 32, 40));

    // With two buttons, 0.24 selects button 0 and 0.25 selects button 1; 0.5 and 1.0 also select
    // the last button.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.24f, 0 }, { 0.25f, 1 }, { 0.5f, 1 }, { 1.0f, 1 } };
    for (auto [value, index] : cases)
    {
        group.setValue (value);
        EXPECT_EQ (group.getSelectedIndex(), index) << value;
        EXPECT_EQ (group.getButton (index).isSelected(), true);
        EXPECT_EQ (group.getButton (1 - index).isSelected(), false);
    }

    group.setValue (0.0f);
    MouseDriver::click (group.getButton (1), { 5, 5 });
    EXPECT_EQ (group.getSelectedIndex(), 1);
    // A click is a gesture with no show and hide. It reports index over count, so 1 / 2 = 0.5.
    const std::vector<std::string> expected { "begin 43", "value 43", "end 43" };
    EXPECT_EQ (callback.calls, expected);
    EXPECT_FLOAT_EQ (callback.values.at (0), 0.5f);

    callback.clear();
    MouseDriver::click (group.getButton (1), { 5, 5 }); // already selected: nothing
    EXPECT_TRUE (callback.calls.empty());
}

//==============================================================================
struct ListDelegate : MVList::Delegate
{
    std::vector<std::pair<int, int>> changes;
    // Records each (list id, entry index) pair in the order the list reports them.
    void listValueChanged (int id, int index) override { changes.push_back ({ id, index }); }
    juce::Rectangle<float> getListBounds (int) override { return bounds; }
    // The open list takes these bounds as its own, as the first list test checks.
    juce::Rectangle<float> bounds { 10.0f, 10.0f, 120.0f, 100.0f };
};

struct ListFixture : ::testing::Test
{
    ListFixture()
    {
        owner.setSize (400, 300);
        list.setOwner (&owner);
        list.setDelegate (&delegate);
        // List id 2 comes back as the first member of each delegate record; entry 0 is the initial
        // selection.
        list.setup (2, { "Random pan", "Panorama", "Dubbing pan" }, 0, true);
        owner.addAndMakeVisible (list.getField());
        // The closed field sits inside the owner, and clicking it opens the list.
        list.getField().setBounds (100, 200, 114, 21);
    }

    // Rows are (100 - 34) / 3 = 22 px high from y = 17.
    juce::Point<int> rowCentre (int row) const { return { 60, 17 + 22 * row + 11 }; }

    juce::Component owner;
    ListDelegate delegate;
    MVList list;
};

TEST_F (ListFixture, OpensFromTheFieldNotifiesOnceStaysOpenAndClosesOnTheSelectedEntry)
{
    EXPECT_EQ (list.getFieldText(), "Random pan");
    MouseDriver::click (list.getField(), { 10, 10 });
    ASSERT_TRUE (list.isOpen());
    // The open list sits inside a plate that is itself a child of the owner.
    EXPECT_EQ (list.getParentComponent()->getParentComponent(), &owner);
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (10, 10, 120, 100));

    MouseDriver::click (list, rowCentre (1));
    ASSERT_EQ (delegate.changes.size(), 1u);
    EXPECT_EQ (delegate.changes[0], std::make_pair (2, 1));
    EXPECT_TRUE (list.isOpen());
    EXPECT_EQ (list.getFieldText(), "Panorama");

    // Clicking the already selected row closes the list without a second notification and takes
    // the plate out of the owner.
    MouseDriver::click (list, rowCentre (1));
    EXPECT_FALSE (list.isOpen());
    EXPECT_EQ (delegate.changes.size(), 1u);
    EXPECT_EQ (list.getParentComponent()->getParentComponent(), nullptr);
}

TEST_F (ListFixture, AClickOutsideClosesWithoutAChangeAndAPressReleasedElsewhereChoosesNothing)
{
    MouseDriver::click (list.getField(), { 10, 10 });
    auto* plate = list.getParentComponent();
    ASSERT_NE (plate, nullptr);
    // The plate covers the whole 400 x 300 owner, so it catches clicks anywhere outside the list.
    EXPECT_EQ (plate->getBounds(), owner.getLocalBounds());

    // A press on row 2 released over row 0 chooses nothing.
    list.mouseDown (MouseDriver::event (list, rowCentre (2), rowCentre (2)));
    list.mouseUp (MouseDriver::event (list, rowCentre (0), rowCentre (2)));
    EXPECT_TRUE (delegate.changes.empty());

    // The point (300, 250) lies outside the list's 10..130 by 10..110 area, so this click only
    // closes the list.
    MouseDriver::click (*plate, { 300, 250 });
    EXPECT_FALSE (list.isOpen());
    EXPECT_TRUE (delegate.changes.empty());
    EXPECT_EQ (list.getSelectedIndex(), 0);
}

TEST_F (ListFixture, EntriesAreFoundByRowAndAShortPanelFindsNone)
{
    MouseDriver::click (list.getField(), { 10, 10 });
    // Row 0 covers y 17 to 38, row 1 starts at 39, and row 2 ends at 82.
    EXPECT_EQ (list.entryAt ({ 60, 16 }), -1);
    EXPECT_EQ (list.entryAt ({ 60, 17 }), 0);
    EXPECT_EQ (list.entryAt ({ 60, 38 }), 0);
    EXPECT_EQ (list.entryAt ({ 60, 39 }), 1);
    EXPECT_EQ (list.entryAt ({ 60, 82 }), 2);
    EXPECT_EQ (list.entryAt ({ 60, 83 }), -1);

    // At height 34 the formula gives (34 - 34) / 3 = 0 px rows, so no point hits an entry.
    list.setSize (120, 34);
    for (int y = 0; y < 34; ++y)
        EXPECT_EQ (list.entryAt ({ 60, y }), -1);
}

TEST (ListIcons, IconModeHitsFiftyTwoPixelColumnsAroundEachIcon)
{
    MVList list;
    list.setup (7, { "Sine", "Triangle", "Square", "Saw" }, 0, false);
    list.setIcons ({ "a", "b", "c", "d" }, "t", 95, 14, true);
    list.setSize (240, 140); // g = 45: icon i spans [45 i + 26.5, 45 i + 78.5)
    // Icon 0 starts at 26.5, so x = 26 misses and x = 27 hits. Icon 1 starts at 71.5, so x = 78
    // lies in both icon 0 and icon 1.
    EXPECT_EQ (list.entryAt ({ 26, 80 }), -1);
    EXPECT_EQ (list.entryAt ({ 27, 80 }), 0);
    EXPECT_EQ (list.entryAt ({ 78, 80 }), 0); // columns overlap: the first match wins
    EXPECT_EQ (list.entryAt ({ 79, 80 }), 1);
    // Vertically, y = 80 and y = 101 hit, while y = 59 and y = 102 miss.
    EXPECT_EQ (list.entryAt ({ 200, 101 }), 3);
    EXPECT_EQ (list.entryAt ({ 200, 102 }), -1);
    EXPECT_EQ (list.entryAt ({ 100, 59 }), -1);
}

//==============================================================================
TEST (Meter, LightsLedsBelowTheLevelLessTwoDecibelsWithColoursByThreshold)
{
    Meters meter;
    meter.setLedCount (22);

    // At -2.5 dB the LEDs lit are those whose threshold is below -2.5 - 2 = -4.5 dB, which gives
    // 19 of 22.
    meter.setLevel (-2.5f);
    int lit = 0;
    for (int i = 0; i < 22; ++i)
    {
        const bool expectLit = Meters::thresholdOf (i, 22) < -4.5f;
        EXPECT_EQ (meter.getLed (i) != Meters::Led::off, expectLit) << i;
        lit += expectLit ? 1 : 0;
    }
    EXPECT_EQ (lit, 19);
    EXPECT_EQ (meter.getLed (15), Meters::Led::green);  // -13.3 dB
    EXPECT_EQ (meter.getLed (16), Meters::Led::yellow); // -10.5 dB
    EXPECT_EQ (meter.getLed (19), Meters::Led::off);

    // At +6 dB the top LED lights red.
    meter.setLevel (6.0f);
    EXPECT_EQ (meter.getLed (21), Meters::Led::red);

    // Levels at -100 dB and just above it light nothing.
    for (float level : { -100.0f, -99.95f })
    {
        meter.setLevel (level);
        for (int i = 0; i < 22; ++i)
            EXPECT_EQ (meter.getLed (i), Meters::Led::off) << level << " " << i;
    }
}

//==============================================================================
struct TabRecorder : TabDelegate
{
    std::vector<std::string> calls;
    void tabSelected (int i) override { calls.push_back ("select " + std::to_string (i)); }
    void tabCommandSelected (int i) override { calls.push_back ("mark " + std::to_string (i)); }
};

TEST (TabStrip, AClickSelectsOneTabACommandClickOnlyMarksIt)
{
    Tabs tabs;
    TabRecorder recorder;
    tabs.setDelegate (&recorder);
    // showSelected makes no delegate call, so the recorder starts empty.
    tabs.showSelected (0);
    // Tabs are 64 px wide and touch each other: tab 3 starts at 3 x 64 = 192.
    EXPECT_EQ (tabs.getTab (3).getBounds(), juce::Rectangle<int> (192, 0, 64, 24));

    MouseDriver::click (tabs.getTab (2), { 10, 10 });
    EXPECT_EQ (tabs.getSelectedTab(), 2);
    EXPECT_FALSE (tabs.getTab (0).isSelected());

    // A command-click marks the tab but leaves tab 2 selected.
    MouseDriver::click (tabs.getTab (1), { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_EQ (tabs.getSelectedTab(), 2);
    EXPECT_TRUE (tabs.getTab (1).isMarked());
    // Marking tab 3 clears the mark on tab 1, so only one tab is marked at a time.
    MouseDriver::click (tabs.getTab (3), { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_FALSE (tabs.getTab (1).isMarked());

    const std::vector<std::string> expected { "select 2", "mark 1", "mark 3" };
    EXPECT_EQ (recorder.calls, expected);
}
} // namespace
} // namespace dolm
