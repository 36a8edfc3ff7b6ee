#pragma once

#include "editor/widgets/MVUICallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
/** Base of every parameter-bound widget: a normalised value, the parameter index it stands for
    and the callback it reports to. A widget without a callback, or with itself or an ancestor
    disabled, ignores the mouse. */
class EComponent : public juce::Component
{
public:
    EComponent() = default;
    ~EComponent() override = default;

    virtual void setCallback (MVUICallback* newCallback) { callback = newCallback; }
    MVUICallback* getCallback() const noexcept { return callback; }

    /** Stores the value and repaints. */
    virtual void setValue (float newValue) { setValue (true, newValue); }
    /** Stores the value; repaints only when asked. */
    virtual void setValue (bool shouldRepaint, float newValue);

    virtual float getSecondaryValue() const { return 0.0f; }
    virtual float getTertiaryValue() const { return 0.0f; }

    virtual float getValue() const { return value; }

    virtual void setParameterIndex (int newIndex) { parameterIndex = newIndex; }
    virtual int getParameterIndex() const { return parameterIndex; }

    /** Forwarders kept for widgets that name their value differently. */
    virtual float getCurrentValue() const { return getValue(); }
    virtual void setCurrentValue (float newValue) { setValue (true, newValue); }

    virtual void refreshAppearance() {}

    /** Reads the parameter through the callback; when it differs from the shown value, shows it
        (and with `notify` also reports it with valueChanged). Does nothing while dragging.
        Answers whether the value changed. */
    virtual bool syncFromParameter (bool notify);

    virtual void resetInteraction() {}

    bool isDragging() const noexcept { return dragging; }

protected:
    /** True when mouse input may report values: a callback is set and nothing up the parent
        chain is disabled. */
    bool acceptsMouse() const { return callback != nullptr && isEnabled(); }

    MVUICallback* callback = nullptr;
    float value = 0.0f;
    int parameterIndex = -1;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EComponent)
};
} // namespace dolm
