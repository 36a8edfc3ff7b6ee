/*
 * Shared mouse handling for parameter-bound drag widgets, with a fader and a rotating knob built
 * on it. MVDragWidget turns drags, wheel moves and double-clicks into clamped normalised values
 * for the callback, while each subclass supplies dragDelta and paint. A drag is one gesture, with
 * the read-out shown from mouseDown until mouseUp.
 */
#include "editor/widgets/MVSlider.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
namespace
{
constexpr float fineFactor = 0.1f;
constexpr float wheelStep = 0.2f;
const juce::Colour trackColour { 0xff555555 };
} // namespace

//==============================================================================
bool MVDragWidget::syncFromParameter (bool notify)
{
    return EComponent::syncFromParameter (notify);
}

void MVDragWidget::mouseDown (const juce::MouseEvent& e)
{
    if (! acceptsMouse())
        return;

    dragging = true;
    // Each drag step is measured from the previous event, not from the press, so it adds only the
    // latest movement.
    lastDragPosition = e.getMouseDownPosition();
    callback->beginGesture (parameterIndex);
    callback->showValue (this, parameterIndex);
}

void MVDragWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! acceptsMouse())
        return;

    const auto position = e.getPosition();
    auto delta = dragDelta (position.x - lastDragPosition.x, position.y - lastDragPosition.y);
    lastDragPosition = position;
    // Alt scales the step by 0.1: on a 200-pixel horizontal fader, 10 pixels move the value 0.05,
    // or 0.005 with Alt.
    if (e.mods.isAltDown())
        delta *= fineFactor;

    value = juce::jlimit (0.0f, 1.0f, value + delta);
    callback->valueChanged (this, parameterIndex, value);
    repaint();
}

void MVDragWidget::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    if (callback != nullptr) // a begun gesture always ends, even if the widget was disabled meanwhile
    {
        callback->hideValue (this, parameterIndex);
        callback->endGesture (parameterIndex);
    }
}

void MVDragWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! acceptsMouse())
        return;

    // The default is clamped too, then sent as a complete gesture with the read-out shown and
    // hidden around it.
    value = juce::jlimit (0.0f, 1.0f, callback->getDefaultValue (parameterIndex));
    callback->beginGesture (parameterIndex);
    callback->showValue (this, parameterIndex);
    callback->valueChanged (this, parameterIndex, value);
    callback->hideValue (this, parameterIndex);
    callback->endGesture (parameterIndex);
    repaint();
}

void MVDragWidget::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! acceptsMouse())
        return;

    auto step = wheel.deltaY * wheelStep;
    if (e.mods.isAltDown())
        step *= fineFactor;

    value = juce::jlimit (0.0f, 1.0f, value + step);
    callback->valueChanged (this, parameterIndex, value);
    repaint();
}

void MVDragWidget::mouseEnter (const juce::MouseEvent&)
{
    if (acceptsMouse())
        callback->hoverStarted (this, parameterIndex);
}

void MVDragWidget::mouseExit (const juce::MouseEvent&)
{
    if (acceptsMouse())
        callback->hoverEnded (this, parameterIndex);
}

//==============================================================================
MVSlider::MVSlider()
{
    setHorizontal (true);
}

void MVSlider::setHorizontal (bool shouldBeHorizontal)
{
    horizontal = shouldBeHorizontal;
    handleWidth = horizontal ? 16 : 40;
    handleHeight = horizontal ? 42 : 18;
    repaint();
}

float MVSlider::dragDelta (int dx, int dy) const
{
    // Sizes under 60 pixels count as 60, which limits the speed on small faders. Vertical drags
    // are negated so that moving up raises the value.
    if (horizontal)
        return (float) dx / (float) juce::jmax (60, getWidth());
    return -(float) dy / (float) juce::jmax (60, getHeight());
}

juce::Rectangle<int> MVSlider::getHandleBounds() const
{
    if (horizontal)
        return { (int) ((float) (getWidth() - handleWidth) * value), (getHeight() - handleHeight) / 2,
                 handleWidth, handleHeight };
    return { 0, (int) ((float) (getHeight() - handleHeight) * (1.0f - value)), handleWidth, handleHeight };
}

void MVSlider::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (drawTrack)
    {
        g.setColour (trackColour);
        if (horizontal)
        {
            // The track line starts 7 pixels in and is left out below 18 pixels of width; the 1 x
            // 10 mark sits at the centre.
            if (w >= 18)
                g.fillRect (7, h / 2, w - 17, 2);
            g.fillRect (w / 2, h / 2 - 4, 1, 10);
        }
        else
        {
            g.fillRect (w / 2, 7, 2, h - 17);
        }
    }
    drawImageInto (g, handleImage, getHandleBounds().toFloat());
}

//==============================================================================
float MVImageKnob::dragDelta (int, int dy) const
{
    // Dragging up by one full height raises the value by 0.45, e.g. 60 pixels on a 60-pixel-high
    // knob.
    return -0.45f * (float) dy / (float) juce::jmax (60, getHeight());
}

float MVImageKnob::getAngle() const noexcept
{
    // Value 0 gives -0.75 pi, 0.5 gives 0 and 1 gives +0.75 pi.
    return (value * 1.5f - 0.75f) * juce::MathConstants<float>::pi;
}

void MVImageKnob::paint (juce::Graphics& g)
{
    if (! faceImage.isValid())
        return;

    // The face is drawn as a square of the knob's width and rotated about its centre; the saved
    // state undoes the rotation afterwards.
    const auto size = (float) getWidth();
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (getAngle(), size * 0.5f, size * 0.5f));
    drawImageInto (g, faceImage, { 0.0f, 0.0f, size, size });
}
} // namespace dolm
