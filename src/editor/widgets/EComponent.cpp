/*
 * Stores the widget's value and pulls it from the parameter when asked.
 */
#include "editor/widgets/EComponent.h"

namespace dolm
{
void EComponent::setValue (bool shouldRepaint, float newValue)
{
    value = newValue;
    if (shouldRepaint)
        repaint();
}

bool EComponent::syncFromParameter (bool notify)
{
    // Skipping while dragging keeps the parameter from overwriting the value the user is setting.
    if (dragging || callback == nullptr)
        return false;

    const float current = callback->getParameterValue (parameterIndex);
    if (current == value)
        return false;

    setValue (true, current);
    if (notify)
        callback->valueChanged (this, parameterIndex, current);
    return true;
}
} // namespace dolm
