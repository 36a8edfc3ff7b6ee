#pragma once

// Driving editor components without a window: synthesised mouse events delivered to the component
// under a point (as the windowing layer would), a widget callback that forwards to a real
// processor, and a way to let posted messages run.

#include "editor/widgets/EComponent.h"
#include "processor/BramorAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace dolm::test
{
/** Runs the messages that are already waiting (asynchronous updates, text-change messages). */
inline void runPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** A mouse that presses, drags and releases on whatever component lies under a point of `root`
    (or on a given component), as the windowing layer delivers events. */
class Mouse
{
public:
    /** Makes `rootComponent` visible: only visible components are found under a point. */
    explicit Mouse (juce::Component& rootComponent) : root (rootComponent) { root.setVisible (true); }

    /** Presses at `p` (root coordinates) on the component found there. */
    void press (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        target = root.getComponentAt (p);
        if (target == nullptr)
            return;
        downPosition = target->getLocalPoint (&root, p);
        target->mouseDown (event (downPosition, mods.withFlags (juce::ModifierKeys::leftButtonModifier), false));
    }

    void drag (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        if (target != nullptr)
            target->mouseDrag (event (target->getLocalPoint (&root, p), mods.withFlags (juce::ModifierKeys::leftButtonModifier), true));
    }

    void release (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        if (target == nullptr)
            return;
        target->mouseUp (event (target->getLocalPoint (&root, p), mods, true));
        target = nullptr;
    }

    void click (juce::Point<int> p)
    {
        press (p);
        release (p);
    }

    /** Press at `from`, drag to `to` in `steps` equal moves, release there. */
    void dragFrom (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {}, int steps = 4)
    {
        press (from, mods);
        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * i / steps, mods);
        release (to, mods);
    }

    juce::Component* getTarget() const noexcept { return target; }

private:
    juce::MouseEvent event (juce::Point<int> local, juce::ModifierKeys mods, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), local.toFloat(), mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, target, target, now, downPosition.toFloat(), now, 1, dragged };
    }

    juce::Component& root;
    juce::Component* target = nullptr;
    juce::Point<int> downPosition;
};

/** The widget callback of the editor reduced to what reaches the processor: values through the
    host-notifying setter, gestures on the parameters, and a log of the read-out requests. */
class ProcessorCallback : public MVUICallback
{
public:
    explicit ProcessorCallback (BramorAudioProcessor& p) : processor (p) {}

    void valueChanged (EComponent*, int index, float value) override
    {
        processor.getParameterAt (index).setValueNotifyingHost (value);
    }
    void hoverStarted (EComponent*, int) override {}
    void hoverEnded (EComponent*, int) override {}
    void showValue (EComponent*, int index) override { log.push_back ("show " + juce::String (index)); }
    void hideValue (EComponent*, int index) override { log.push_back ("hide " + juce::String (index)); }
    juce::String getParameterName (int index) override { return processor.getParameterAt (index).getName (64); }
    juce::String getParameterLabel (int index) override { return getParameterName (index); }
    float getDefaultValue (int index) override
    {
        return static_cast<juce::AudioProcessorParameter&> (processor.getParameterAt (index)).getDefaultValue();
    }
    float getParameterValue (int index) override { return processor.getNormalisedValue (index); }
    void beginGesture (int index) override
    {
        processor.getParameterAt (index).beginChangeGesture();
        log.push_back ("begin " + juce::String (index));
    }
    void endGesture (int index) override
    {
        processor.getParameterAt (index).endChangeGesture();
        log.push_back ("end " + juce::String (index));
    }

    std::vector<juce::String> log;

private:
    BramorAudioProcessor& processor;
};

/** Sets a parameter's normalised value as a host would. */
inline void setNormalised (BramorAudioProcessor& p, int index, float value)
{
    p.getParameterAt (index).setValueNotifyingHost (value);
}
} // namespace dolm::test
