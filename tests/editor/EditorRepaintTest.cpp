// What the editor's 16 ms timer draws: nothing while nothing changes, and only the widgets that
// show a value that changed. The editor sits in a window without a display whose peer records the
// areas asked to be repainted and paints them into an image, as a real window does.

#include "editor/BramorAudioProcessorEditor.h"
#include "editor/ComponentTestSupport.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
/** A window peer that keeps the dirty areas until the next frame, then paints them. */
class RecordingPeer final : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    /** Paints what is dirty into an image; answers the area painted (empty: no frame). */
    juce::RectangleList<int> paintFrame()
    {
        auto painted = dirty;
        dirty.clear();
        if (! painted.isEmpty())
        {
            juce::Image frame (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
            juce::LowLevelGraphicsSoftwareRenderer context (frame);
            context.clipToRectangleList (painted);
            handlePaint (context);
            ++framesPainted;
        }
        return painted;
    }

    int framesPainted = 0;

    void repaint (const juce::Rectangle<int>& area) override { dirty.add (area.getIntersection (component.getLocalBounds())); }
    void performAnyPendingRepaintsNow() override { paintFrame(); }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;
};

/** The top-level window around the editor, on the desktop through a RecordingPeer. */
class RecordingWindow final : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& content)
    {
        setBounds (content.getLocalBounds());
        addAndMakeVisible (content);
        setVisible (true);
        addToDesktop (0);
    }
    ~RecordingWindow() override { removeFromDesktop(); }

    RecordingPeer& peer() { return *static_cast<RecordingPeer*> (getPeer()); }

private:
    juce::ComponentPeer* createNewPeer (int flags, void*) override { return new RecordingPeer (*this, flags); }
};

class EditorRepaints : public ::testing::Test
{
protected:
    /** One timer tick, the messages it posted, then the frame it asked for. */
    juce::RectangleList<int> tick()
    {
        editor.timerCallback();
        test::runPendingMessages();
        return window.peer().paintFrame();
    }

    /** Ticks until a tick draws nothing (at most `limit` ticks); answers the number of ticks that drew. */
    int settle (int limit = 200)
    {
        for (int ticks = 0; ticks < limit; ++ticks)
            if (tick().isEmpty())
                return ticks;
        return limit;
    }

    juce::Rectangle<int> boundsOf (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); }

    EditorRepaints() { editor.stopTimer(); } // the test ticks by itself

    test::SyntheticSingerFolders folders; // singer material, so that the processor takes MIDI
    BramorAudioProcessor processor;
    BramorAudioProcessorEditor editor { processor };
    RecordingWindow window { editor };
};

TEST_F (EditorRepaints, AnEditorAtRestDrawsNothingAfterItsFirstFrame)
{
    ASSERT_FALSE (tick().isEmpty()); // the first frame
    EXPECT_LT (settle(), 5);

    const int framesBefore = window.peer().framesPainted;
    for (int i = 0; i < 120; ++i) // about two seconds
        ASSERT_TRUE (tick().isEmpty()) << "tick " << i;
    EXPECT_EQ (window.peer().framesPainted, framesBefore);

    // The same on the pitch page with the settings pop-up open, after learning a controller that
    // has no entry of its own: the learned flag stays set and is polled on every tick.
    editor.getTabs().tabSelected (1);
    editor.getSettingsPopup().open();
    processor.prepareToPlay (44100.0, 512);
    processor.setCtrlLearnArmed (1, true);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 10);
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (processor.hasCtrlLearned (1));
    settle();
    EXPECT_EQ (editor.getSettingsPopup().getSourceList (1).getFieldText(), "CC #7");
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (tick().isEmpty()) << "tick " << i;
}

TEST_F (EditorRepaints, AParameterChangeRedrawsOnlyTheWidgetsThatShowIt)
{
    settle();
    const auto envelope = boundsOf (editor.getEnvelopeView());

    struct Case
    {
        const char* what;
        int parameter;
        juce::Component* shownBy; // null: not shown on the gain page
    };
    const Case cases[] = {
        { "vowel fader", Param::vowel, &editor.getFaderFor (Param::vowel) },
        { "air fader", Param::air, &editor.getFaderFor (Param::air) },
        { "output knob", Param::outputGain, &editor.getKnobFor (Param::outputGain) },
        { "gain attack (envelope)", Param::gainAttack, &editor.getEnvelopeView() },
        { "release shared by all envelopes", Param::envelopeRelease, &editor.getEnvelopeView() },
        { "pitch attack, drawn faintly behind the gain envelope", Param::pitchAttack, &editor.getEnvelopeView() },
        { "gain LFO rate (gain page)", Param::gainLfoRate, &editor.getLfoGroup (0).rate },
        { "pitch LFO rate (hidden page)", Param::pitchLfoRate, nullptr },
        { "pitch weight (hidden slider)", Param::pitchAdsrWeight, nullptr },
    };

    for (const auto& c : cases)
    {
        const float before = processor.getNormalisedValue (c.parameter);
        test::setNormalised (processor, c.parameter, before > 0.5f ? before - 0.3f : before + 0.3f);

        const auto drawn = tick();
        if (c.shownBy == nullptr)
        {
            EXPECT_TRUE (drawn.isEmpty()) << c.what;
        }
        else
        {
            const auto expected = c.shownBy == &editor.getEnvelopeView() ? envelope : boundsOf (*c.shownBy);
            EXPECT_TRUE (drawn.intersects (expected)) << c.what;
            EXPECT_EQ (drawn.getBounds().getUnion (expected), expected) << c.what << ": drew more than its widget";
        }
        EXPECT_TRUE (tick().isEmpty()) << c.what << ": kept drawing";
    }
}

TEST_F (EditorRepaints, MetersDrawWhileTheyFallAndRestAtTheirFloor)
{
    settle();
    auto& meter = editor.getMeter (0);
    meter.setLevel (0.0f); // a full-scale peak just shown
    const auto meterArea = boundsOf (meter);

    int ticksThatDrew = 0, ticks = 0;
    for (; ticks < 300 && meter.getLitCount() > 0; ++ticks)
    {
        const auto drawn = tick();
        if (! drawn.isEmpty())
        {
            ++ticksThatDrew;
            EXPECT_EQ (drawn.getBounds(), meterArea);
        }
    }
    EXPECT_LT (ticks, 110); // 1 dB per tick from 0 dB to the floor
    EXPECT_GT (ticksThatDrew, 10);
    EXPECT_LT (ticksThatDrew, ticks); // only when the lit LEDs change
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (tick().isEmpty()) << "tick " << i;
    EXPECT_FLOAT_EQ (meter.getLevel(), -100.0f);
}

TEST_F (EditorRepaints, TheValueReadoutDrawsWhileItFadesAndThenRests)
{
    settle();
    auto& knob = editor.getKnobFor (Param::reverbLevel);
    editor.showValue (&knob, Param::reverbLevel);
    const auto readout = boundsOf (editor.getValueReadout());

    int fadeTicks = 0;
    while (! tick().isEmpty() && fadeTicks < 100)
        ++fadeTicks;
    EXPECT_FLOAT_EQ (editor.getFadeLevel(), 1.0f);
    EXPECT_GE (fadeTicks, 10); // 0.08 per tick
    EXPECT_LE (fadeTicks, 14);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (tick().isEmpty()) << "shown, tick " << i;

    editor.hideValue (&knob, Param::reverbLevel);
    const auto drawn = tick();
    EXPECT_EQ (drawn.getBounds(), readout);
    settle();
    EXPECT_FLOAT_EQ (editor.getFadeLevel(), 0.0f);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (tick().isEmpty()) << "hidden, tick " << i;
}
} // namespace
} // namespace dolm
