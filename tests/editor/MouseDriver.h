/*
 * Builds juce::MouseEvent values by hand and calls a single component's mouse handlers directly,
 * in the order a real press, drag, click, double-click or wheel turn would. Button flags are added
 * to down and drag events but left off the up event. RecordingCallback is an MVUICallback that
 * turns every notification into a string in `calls`, keeps reported values in a parallel vector,
 * and answers queries with fixed fields that the test sets.
 */
#pragma once

#include "editor/widgets/MVUICallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace dolm::test
{
/** Synthesised mouse input, delivered straight to a component's handlers (no window needed). */
struct MouseDriver
{
    static juce::MouseEvent event (juce::Component& c, juce::Point<int> position, juce::Point<int> downPosition,
                                   juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        // The component serves as both event target and originator, so positions are in its own
        // coordinates. The event time and the press time are the same instant.
        return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, downPosition.toFloat(), now, clicks, dragged };
    }

    static juce::ModifierKeys withButton (juce::ModifierKeys mods)
    {
        // Down and drag events carry the left button. Up events are built from the bare modifiers,
        // as the button has just been released.
        return mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    }

    /** Press at `from`, drag in `steps` equal moves to `to`, release there. */
    static void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to,
                      juce::ModifierKeys mods = {}, int steps = 4)
    {
        c.mouseDown (event (c, from, from, withButton (mods)));
        for (int i = 1; i <= steps; ++i)
        {
            // Uses integer steps: from x = 0 to 10 in 4 steps gives 2, 5, 7, 10, and the last step
            // always lands exactly on `to`.
            const auto p = from + (to - from) * i / steps;
            c.mouseDrag (event (c, p, from, withButton (mods), 1, true));
        }
        c.mouseUp (event (c, to, from, mods, 1, true));
    }

    static void click (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        c.mouseDown (event (c, at, at, withButton (mods)));
        c.mouseUp (event (c, at, at, mods));
    }

    /** The sequence a real double-click delivers: down, up, down, double-click, up. */
    static void doubleClick (juce::Component& c, juce::Point<int> at)
    {
        click (c, at);
        // The second press carries a click count of 2, before the double-click itself arrives.
        c.mouseDown (event (c, at, at, withButton ({}), 2));
        c.mouseDoubleClick (event (c, at, at, withButton ({}), 2));
        c.mouseUp (event (c, at, at, {}, 2));
    }

    static void wheel (juce::Component& c, float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        const auto centre = c.getLocalBounds().getCentre();
        // The wheel event is delivered at the component's centre, with no button held.
        c.mouseWheelMove (event (c, centre, centre, mods), details);
    }
};

/** An MVUICallback that records every call ("begin 3", "value 3 0.5", ...) and answers from a
    table of parameter values. */
class RecordingCallback : public MVUICallback
{
public:
    std::vector<std::string> calls;
    // One entry for each "value" entry in `calls`, in the same order.
    std::vector<float> values;   // reported values, in order
    float parameterValue = 0.0f; // what getParameterValue answers
    float defaultValue = 0.25f;  // what getDefaultValue answers

    void valueChanged (EComponent*, int index, float value) override
    {
        calls.push_back ("value " + std::to_string (index));
        values.push_back (value);
    }
    void hoverStarted (EComponent*, int index) override { calls.push_back ("hover " + std::to_string (index)); }
    void hoverEnded (EComponent*, int index) override { calls.push_back ("unhover " + std::to_string (index)); }
    void showValue (EComponent*, int index) override { calls.push_back ("show " + std::to_string (index)); }
    void hideValue (EComponent*, int index) override { calls.push_back ("hide " + std::to_string (index)); }
    juce::String getParameterName (int) override { return "name"; }
    juce::String getParameterLabel (int) override { return "name"; }
    float getDefaultValue (int) override { return defaultValue; }
    float getParameterValue (int) override { return parameterValue; }
    void beginGesture (int index) override { calls.push_back ("begin " + std::to_string (index)); }
    void endGesture (int index) override { calls.push_back ("end " + std::to_string (index)); }

    int count (const std::string& prefix) const
    {
        int n = 0;
        for (auto& c : calls)
            n += c.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Leaves `parameterValue` and `defaultValue` as they are.
    void clear() { calls.clear(); values.clear(); }
};
} // namespace dolm::test
