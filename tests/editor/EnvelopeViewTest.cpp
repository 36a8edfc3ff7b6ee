/*
 * Drives the plugin editor's envelope widgets with synthesised mouse input and checks which
 * processor parameters each press and drag changes, and by how much. SetUp gives the gain envelope
 * known normalised values and runs one editor tick. Each test then reads a view's geometry as a
 * baseline, presses at a point derived from it, and compares the parameters with that baseline
 * plus the drag distance divided by a geometry scale. Other tests switch to the second tab and
 * check the attack-release view's flat top, its colour, and the weight slider's bar, all from
 * rendered snapshots.
 */
#include "editor/BramorAudioProcessorEditor.h"
#include "editor/ComponentTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
// Parameter indices of the gain envelope and the shared times.
constexpr int gainAttackCurve = 11, gainReleaseCurve = 12, gainAttack = 13, gainDecay = 14, gainSustain = 15,
              envelopeRelease = 16, pitchAttack = 19, pitchWeight = 20;

class EnvelopeEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All expectations below are offsets from these starting values, so times start at 0.3,
        // sustain at 0.6 and both curves at 0.4.
        for (auto [index, value] : { std::pair { gainAttack, 0.3f }, { gainDecay, 0.3f }, { gainSustain, 0.6f },
                                     { envelopeRelease, 0.3f }, { gainAttackCurve, 0.4f }, { gainReleaseCurve, 0.4f } })
            test::setNormalised (processor, index, value);
        // One editor tick after setting the values, so that the geometry the tests read next is
        // taken with these values in place.
        editor.timerCallback();
    }

    float value (int index) const { return processor.getNormalisedValue (index); }

    /** A point of the shown envelope's own coordinates in editor coordinates. */
    juce::Point<int> inEditor (const ADSRView& view, float x, float y) const
    {
        // Converts from the view's own coordinates to the editor's, then rounds to whole pixels
        // because the mouse helper takes integer points.
        return editor.getLocalPoint (&view, juce::Point<float> (x, y)).roundToInt();
    }

    ADSRView& gainView() { return envelope().getView (0); }
    EnvelopeView& envelope() { return editor.getEnvelopeView(); }

    test::TemporaryDataFolders folders;
    BramorAudioProcessor processor;
    BramorAudioProcessorEditor editor { processor };
    test::Mouse mouse { editor };
};

TEST_F (EnvelopeEditing, PressNearTheAttackEndEditsAttackTimeAndCurve)
{
    auto& view = gainView();
    // The baseline geometry, read before any edit; later expectations are offsets from it.
    const auto g = view.geometry (view.drawingArea().x, view.drawingArea().y);
    // Three pixels left of the attack end, at height 40, is expected to select both attack time
    // and attack curve.
    const auto start = inEditor (view, g.attackEnd.x - 3.0f, 40.0f);

    mouse.press (start);
    EXPECT_EQ (mouse.getTarget(), &view);
    EXPECT_EQ (view.getTimeSelection(), ADSRView::TimeSelection::attack);
    EXPECT_EQ (view.getShapeSelection(), ADSRView::ShapeSelection::attackCurve);

    // Right lengthens the attack, down raises the curve value.
    mouse.drag (start + juce::Point<int> (20, 10));
    mouse.release (start + juce::Point<int> (20, 10));
    // A 20-pixel move right expects the attack to grow by 20 / g.s, and a 10-pixel move down
    // expects the curve to grow by 10 / g.h.
    EXPECT_NEAR (value (gainAttack), 0.3f + 20.0f / g.s, 1e-4f);
    EXPECT_NEAR (value (gainAttackCurve), 0.4f + 10.0f / g.h, 1e-4f);
    EXPECT_NEAR (value (gainSustain), 0.6f, 1e-6f); // untouched
    // Releasing the mouse is expected to clear both selections.
    EXPECT_EQ (view.getTimeSelection(), ADSRView::TimeSelection::none);
    EXPECT_EQ (view.getShapeSelection(), ADSRView::ShapeSelection::none);
}

TEST_F (EnvelopeEditing, PressOnTheSustainPlateauEditsDecayAndSustain)
{
    auto& view = gainView();
    const auto g = view.geometry (view.drawingArea().x, view.drawingArea().y);
    // Twelve pixels right of the decay corner, at its height, lies on the sustain plateau.
    const auto start = inEditor (view, g.decayEnd.x + 12.0f, g.decayEnd.y);

    mouse.press (start);
    EXPECT_EQ (view.getTimeSelection(), ADSRView::TimeSelection::decay);
    EXPECT_EQ (view.getShapeSelection(), ADSRView::ShapeSelection::sustain);

    mouse.drag (start + juce::Point<int> (0, -20));
    mouse.release (start + juce::Point<int> (0, -20));
    // Moving up 20 pixels raises the sustain by 20 / g.h, while the decay, selected as the time,
    // stays at 0.3 because there was no horizontal movement.
    EXPECT_NEAR (value (gainSustain), 0.6f + 20.0f / g.h, 1e-4f);
    EXPECT_NEAR (value (gainDecay), 0.3f, 1e-6f);
}

TEST_F (EnvelopeEditing, DraggingTheDecayHandleRightLengthensTheDecayAndMovesItsCorner)
{
    auto& view = gainView();
    const auto g = view.geometry (view.drawingArea().x, view.drawingArea().y);
    const auto start = inEditor (view, g.decayEnd.x + 12.0f, g.decayEnd.y);

    mouse.press (start);
    ASSERT_EQ (view.getTimeSelection(), ADSRView::TimeSelection::decay);
    mouse.drag (start + juce::Point<int> (25, 0));
    mouse.release (start + juce::Point<int> (25, 0));
    EXPECT_NEAR (value (gainDecay), 0.3f + 25.0f / g.s, 1e-4f);
    EXPECT_NEAR (value (gainSustain), 0.6f, 1e-6f);
    EXPECT_NEAR (value (gainAttack), 0.3f, 1e-6f);

    // The drawn corner between decay and sustain follows the mouse; the release stays put.
    editor.timerCallback();
    // Geometry read again after a tick, to compare the corner's position with the baseline.
    const auto after = view.geometry (view.drawingArea().x, view.drawingArea().y);
    EXPECT_NEAR (after.decayEnd.x, g.decayEnd.x + 25.0f, 0.5f);
    EXPECT_FLOAT_EQ (after.decayEnd.y, g.decayEnd.y);
    EXPECT_FLOAT_EQ (after.attackEnd.x, g.attackEnd.x);

    // Back to the left shortens it again.
    const auto back = inEditor (view, after.decayEnd.x + 12.0f, after.decayEnd.y);
    mouse.dragFrom (back, back + juce::Point<int> (-40, 0));
    // The net movement is +25 then -40, that is -15 pixels, so the decay is expected at 0.3 - 15 /
    // g.s.
    EXPECT_NEAR (value (gainDecay), 0.3f - 15.0f / g.s, 1e-4f);
}

TEST_F (EnvelopeEditing, DraggingTheReleaseHandleLeftLengthensTheReleaseAndAltIsTenTimesFiner)
{
    auto& view = gainView();
    const auto g = view.geometry (view.drawingArea().x, view.drawingArea().y);

    for (const bool fine : { false, true })
    {
        // Reset before each pass, so the fine pass starts from the same values as the coarse one
        // and the baseline `start` point is still valid.
        test::setNormalised (processor, envelopeRelease, 0.3f);
        test::setNormalised (processor, gainReleaseCurve, 0.4f);
        const auto start = inEditor (view, g.releaseStart.x, g.releaseStart.y);
        const auto mods = fine ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();

        mouse.press (start, mods);
        EXPECT_EQ (view.getTimeSelection(), ADSRView::TimeSelection::release);
        EXPECT_EQ (view.getShapeSelection(), ADSRView::ShapeSelection::releaseCurve);
        mouse.drag (start + juce::Point<int> (-30, 10), mods);
        mouse.release (start + juce::Point<int> (-30, 10), mods);

        const float factor = fine ? 0.1f : 1.0f;
        // With alt held the same 30-pixel move counts as 3 pixels: coarse expects release 0.3 + 30
        // / g.s, fine 0.3 + 3 / g.s. Moving down lowers the release curve, the opposite sign of
        // the attack curve.
        EXPECT_NEAR (value (envelopeRelease), 0.3f + factor * 30.0f / g.s, 1e-4f) << "fine " << fine;
        EXPECT_NEAR (value (gainReleaseCurve), 0.4f - factor * 10.0f / g.h, 1e-4f) << "fine " << fine;
    }
}

TEST_F (EnvelopeEditing, AnEditIsOneGesturePerSelectedParameterWithTheValueShown)
{
    auto& view = gainView();
    const auto g = view.geometry (view.drawingArea().x, view.drawingArea().y);
    const auto start = inEditor (view, g.attackEnd.x - 3.0f, 40.0f);

    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override
        {
            log.add ((starting ? "begin " : "end ") + juce::String (index));
        }
        juce::StringArray log;
    } recorder;
    for (int index : { gainAttack, gainAttackCurve })
        processor.getParameterAt (index).addListener (&recorder);

    mouse.dragFrom (start, start + juce::Point<int> (8, 0));
    // Indices 13 and 11 are gain attack and attack curve: both gestures begin, time first, and end
    // in the same order.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "begin 13", "begin 11", "end 13", "end 11" }));

    for (int index : { gainAttack, gainAttackCurve })
        processor.getParameterAt (index).removeListener (&recorder);
}

TEST_F (EnvelopeEditing, AttackReleaseViewsHaveAFlatTopAndNoDecayOrSustain)
{
    editor.tabSelected (1);
    auto& view = envelope().getView (1);
    ASSERT_TRUE (view.isVisible());
    ASSERT_FALSE (gainView().isVisible());

    const auto area = view.drawingArea();
    // The attack-release view's drawing area starts 42 pixels left of its right edge.
    EXPECT_FLOAT_EQ (area.x, (float) view.getWidth() - 42.0f);
    const auto g = view.geometry (area.x, area.y);
    // Both the attack end and the release start sit at y = 10, forming a flat top.
    EXPECT_FLOAT_EQ (g.attackEnd.y, 10.0f);
    EXPECT_FLOAT_EQ (g.releaseStart.y, 10.0f);

    // No press anywhere selects decay or sustain.
    for (int x = 0; x < view.getWidth(); x += 3)
    {
        // Presses at every third column at height 40; the press and release pair lets each press
        // start with no selection held.
        mouse.press (inEditor (view, (float) x, 40.0f));
        EXPECT_NE (view.getTimeSelection(), ADSRView::TimeSelection::decay) << x;
        EXPECT_NE (view.getShapeSelection(), ADSRView::ShapeSelection::sustain) << x;
        mouse.release (inEditor (view, (float) x, 40.0f));
    }

    // The top edge is drawn in the pitch colour all the way from the attack end to the release.
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto pitchColour = juce::Colour (0xff4a90e2);
    // Samples every fifth column, keeping 8 pixels clear of each corner; alpha is ignored in the
    // comparison.
    for (int x = (int) g.attackEnd.x + 8; x < (int) g.releaseStart.x - 8; x += 5)
        EXPECT_EQ (image.getPixelAt (x, 10).withAlpha (1.0f), pitchColour) << x;

    // A press near its attack end still edits the pitch envelope's own parameters.
    const auto start = inEditor (view, g.attackEnd.x - 3.0f, 40.0f);
    const float before = value (pitchAttack);
    mouse.dragFrom (start, start + juce::Point<int> (15, 0));
    EXPECT_NEAR (value (pitchAttack), before + 15.0f / g.s, 1e-4f);
    // The hidden gain envelope's attack stays at the SetUp value.
    EXPECT_NEAR (value (gainAttack), 0.3f, 1e-6f);
}

TEST_F (EnvelopeEditing, WeightSliderBarGrowsFromTheCentre)
{
    editor.tabSelected (1);
    auto& slider = envelope().getWeightSlider (1);
    ASSERT_TRUE (slider.isVisible());
    // Three pixels are inset at the top and bottom. For a height of 66, the span is 60 and the
    // centre is row 33.
    const int centre = (slider.getHeight() - 6) / 2 + 3;
    const int span = slider.getHeight() - 6;

    struct Case
    {
        float value;
        int top, height;
    };
    // With a span of 60, fifth is 12. So 0.7 expects rows 21 to 33 (13 rows), 0.3 expects rows 33
    // to 45, and 0.5 expects only row 33.
    const int fifth = juce::roundToInt (0.2f * (float) span);
    for (const auto c : { Case { 0.5f, centre, 1 }, Case { 0.7f, centre - fifth, fifth + 1 },
                          Case { 0.3f, centre, fifth + 1 } })
    {
        test::setNormalised (processor, pitchWeight, c.value);
        editor.timerCallback();
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);

        int firstRow = -1, rows = 0;
        // Counts rows in one column whose pixel exactly matches the bar colour.
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (slider.getWidth() / 2 - 3, y) == slider.getBarColour())
            {
                firstRow = firstRow < 0 ? y : firstRow;
                ++rows;
            }
        EXPECT_EQ (firstRow, c.top) << c.value;
        EXPECT_EQ (rows, c.height) << c.value;
    }

    // Dragging up raises the weight.
    test::setNormalised (processor, pitchWeight, 0.5f);
    editor.timerCallback();
    const auto start = editor.getLocalPoint (&slider, juce::Point<int> (slider.getWidth() / 2 - 3, centre));
    mouse.dragFrom (start, start + juce::Point<int> (0, -30));
    // A 30-pixel move up raises the weight by 30 divided by at least 60. For example, a
    // 40-pixel-high slider uses 60, giving 0.5 + 0.5 = 1.0.
    EXPECT_NEAR (value (pitchWeight), 0.5f + 30.0f / (float) juce::jmax (60, slider.getHeight()), 1e-4f);
}
} // namespace
} // namespace dolm
