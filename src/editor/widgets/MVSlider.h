#pragma once

#include "editor/widgets/EComponent.h"

namespace dolm
{
/** What faders and knobs share: press / drag / release with gestures and the read-out,
    double-click reset, wheel steps (no gesture), hover reports and polling. The concrete widget
    says how a drag step moves the value and how it draws. */
class MVDragWidget : public EComponent
{
public:
    bool syncFromParameter (bool notify) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    /** The value change for a drag of (dx, dy) pixels, before the fine factor and clamping. */
    virtual float dragDelta (int dx, int dy) const = 0;

    juce::Point<int> lastDragPosition;
};

/** A fader: a handle image that slides along the fader's axis. */
class MVSlider : public MVDragWidget
{
public:
    MVSlider();

    /** Horizontal faders use a 16 x 42 handle, vertical ones 40 x 18. */
    void setHorizontal (bool shouldBeHorizontal);
    bool isHorizontal() const noexcept { return horizontal; }

    void setHandleImage (const juce::Image& image) { handleImage = image; repaint(); }
    void setDrawTrack (bool shouldDraw) { drawTrack = shouldDraw; repaint(); }

    /** Where the handle is drawn at the current value. */
    juce::Rectangle<int> getHandleBounds() const;

    void paint (juce::Graphics&) override;

protected:
    float dragDelta (int dx, int dy) const override;

private:
    bool horizontal = true;
    int handleWidth = 16, handleHeight = 42;
    bool drawTrack = false;
    juce::Image handleImage;
};

/** A knob: a face image rotated from -135 degrees (0) to +135 degrees (1); vertical drags only. */
class MVImageKnob : public MVDragWidget
{
public:
    MVImageKnob() = default;

    void setImage (const juce::Image& image) { faceImage = image; repaint(); }

    /** The face's rotation in radians at the current value. */
    float getAngle() const noexcept;

    void paint (juce::Graphics&) override;

protected:
    float dragDelta (int dx, int dy) const override;

private:
    juce::Image faceImage;
};
} // namespace dolm
