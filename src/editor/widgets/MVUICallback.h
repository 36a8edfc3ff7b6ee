#pragma once

#include <juce_core/juce_core.h>

namespace dolm
{
class EComponent;

/** How a parameter-bound widget talks to its owner (the editor). Widgets never touch parameters;
    they report edits here and read values back through it. `index` is the widget's parameter
    index; values are normalised 0..1. Message thread only. */
class MVUICallback
{
public:
    virtual ~MVUICallback() = default;

    /** The widget's value changed through the mouse. */
    virtual void valueChanged (EComponent* source, int index, float value) = 0;
    /** The mouse entered / left the widget. */
    virtual void hoverStarted (EComponent* source, int index) = 0;
    virtual void hoverEnded (EComponent* source, int index) = 0;
    /** An edit starts (mouse down, double-click) / ends. */
    virtual void showValue (EComponent* source, int index) = 0;
    virtual void hideValue (EComponent* source, int index) = 0;
    /** Two further notifications that no widget of the kit sends. */
    virtual void reservedNotification1 (EComponent*, int) {}
    virtual void reservedNotification2 (EComponent*, int) {}

    /** The parameter's name (both operations answer the same). */
    virtual juce::String getParameterName (int index) = 0;
    virtual juce::String getParameterLabel (int index) = 0;
    /** The parameter's default as a normalised value (double-click reset). */
    virtual float getDefaultValue (int index) = 0;
    /** The parameter's current normalised value (polling). */
    virtual float getParameterValue (int index) = 0;
    /** Host change gestures around an edit. */
    virtual void beginGesture (int index) = 0;
    virtual void endGesture (int index) = 0;
};
} // namespace dolm
