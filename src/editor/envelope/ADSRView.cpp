/*
 * Draws one envelope and turns mouse presses and drags into parameter edits. geometry() places
 * every point from the current normalised values, and curvePath, paintEnvelope and selectAt use
 * the same spacing. A press picks a time and a shape by its x position and opens a gesture for
 * each. A drag nudges them by horizontal and vertical movement, and mouseUp closes the gestures
 * and clears the selection. syncFromParameter repaints only when one of the six drawn values
 * changes.
 */
#include "editor/envelope/ADSRView.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
namespace
{
const juce::Colour selectionColour { 0xffffff00 };

// The curve value slides the control point between the corners: 0 gives (from.x, to.y), 1 gives
// (to.x, from.y), and 0.5 gives the midpoint, which draws a straight line.
juce::Point<float> bezierControl (juce::Point<float> from, juce::Point<float> to, float curve)
{
    return { from.x + curve * (to.x - from.x), from.y + (1.0f - curve) * (to.y - from.y) };
}

juce::PathStrokeType strokeFor (float alpha)
{
    // The opaque, editable envelope gets the thicker line; faint copies get 2 px.
    return { alpha > 0.99f ? 2.5f : 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
}
} // namespace

ADSRView::ADSRView()
{
    handleImage = loadEditorImage ("handle");
    handleActiveImage = loadEditorImage ("handle_active");
    curveImage = loadEditorImage ("handle_curve");
    curveActiveImage = loadEditorImage ("handle_curve_active");
}

void ADSRView::setUp (Kind k, const Parameters& p, juce::Colour lineColour, MVUICallback* cb)
{
    kind = k;
    params = p;
    colour = lineColour;
    setParameterIndex (p.attack);
    setCallback (cb);
    repaint();
}

float ADSRView::valueOf (int index) const
{
    // With no callback every value reads 0, so all the times collapse to zero length.
    return callback != nullptr ? callback->getParameterValue (index) : 0.0f;
}

juce::Point<float> ADSRView::drawingArea() const
{
    // The drawing starts 10 px in, so 22 px come off the width and 30 px off the height.
    // Attack-release views give up 20 more px, clamped at 0, to leave room for the weight slider
    // that EnvelopeView puts at the right edge.
    float w = (float) getWidth() - 22.0f;
    if (kind == Kind::attackRelease)
        w = juce::jmax (0.0f, w - 20.0f);
    return { w, (float) getHeight() - 30.0f };
}

ADSRView::Geometry ADSRView::geometry (float w, float h) const
{
    Geometry g;
    g.w = w;
    g.h = h;
    // Each time spans at most s = 0.3 w, so attack and decay end by 0.6 w and release starts no
    // earlier than 0.7 w; the segments never overlap. For example, w 200 gives s 60, and attack
    // 0.5 puts attackEnd.x at 40.
    g.s = 0.3f * w;

    const float a = valueOf (params.attack), d = valueOf (params.decay), s = valueOf (params.sustain);
    const float r = valueOf (params.release), ca = valueOf (params.attackCurve), cr = valueOf (params.releaseCurve);

    // y grows downward, so p0 is the bottom-left corner and y 10 is the top edge.
    g.p0 = { 10.0f, h + 10.0f };
    g.attackEnd = { 10.0f + a * g.s, 10.0f };
    if (kind == Kind::full)
    {
        // Sustain 1 puts the decay end at the top and 0 at the bottom (h + 10).
        g.decayEnd = { g.attackEnd.x + d * g.s, 10.0f + (1.0f - s) * h };
        // The release time is measured back from the right edge.
        g.releaseStart = { w + 10.0f - r * g.s, g.decayEnd.y };
    }
    else
    {
        // There is no decay here, so decayEnd sits on attackEnd and the top stays flat until the
        // release starts.
        g.decayEnd = g.attackEnd;
        g.releaseStart = { w + 10.0f - r * g.s, 10.0f };
    }
    g.end = { w + 10.0f, h + 10.0f };

    // The handles sit 20% along the attack and 80% along the release. Their height follows the
    // curve value on the same side as the Bezier control point: ca 1 puts the attack handle at the
    // bottom, ca 0 at the top.
    g.attackCurveHandle = { g.p0.x + 0.2f * (g.attackEnd.x - g.p0.x), g.p0.y + (1.0f - ca) * (g.attackEnd.y - g.p0.y) };
    g.releaseCurveHandle = { g.releaseStart.x + 0.8f * (g.end.x - g.releaseStart.x),
                             g.releaseStart.y + (1.0f - cr) * (g.end.y - g.releaseStart.y) };
    return g;
}

juce::Path ADSRView::curvePath (float w, float h) const
{
    const auto g = geometry (w, h);
    juce::Path path;
    path.startNewSubPath (g.p0);
    path.quadraticTo (bezierControl (g.p0, g.attackEnd, valueOf (params.attackCurve)), g.attackEnd);
    if (kind == Kind::full)
        path.lineTo (g.decayEnd);
    path.lineTo (g.releaseStart);
    path.quadraticTo (bezierControl (g.releaseStart, g.end, valueOf (params.releaseCurve)), g.end);
    return path;
}

void ADSRView::paintEnvelope (juce::Graphics& gr, float alpha, float w, float h) const
{
    const auto g = geometry (w, h);
    const auto stroke = strokeFor (alpha);
    // Alpha is turned into a byte, e.g. 0.1 gives 26.
    const auto alphaByte = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * alpha));

    gr.setColour (colour.withAlpha (alphaByte));
    // The whole outline is drawn first, and selected segments are drawn over it.
    gr.strokePath (curvePath (w, h), stroke);

    // Selected segments in yellow on top.
    auto strokeSegment = [&] (juce::Point<float> from, juce::Point<float> to, const float* curve)
    {
        juce::Path segment;
        segment.startNewSubPath (from);
        if (curve != nullptr)
            segment.quadraticTo (bezierControl (from, to, *curve), to);
        else
            segment.lineTo (to);
        gr.setColour (selectionColour);
        gr.strokePath (segment, stroke);
    };
    const float ca = valueOf (params.attackCurve), cr = valueOf (params.releaseCurve);
    // The attack is highlighted for either its time or its curve, and uses the same curve value so
    // the overlay lies exactly on the outline.
    if (timeSelection == TimeSelection::attack || shapeSelection == ShapeSelection::attackCurve)
        strokeSegment (g.p0, g.attackEnd, &ca);
    if (timeSelection == TimeSelection::decay)
        strokeSegment (g.attackEnd, g.decayEnd, nullptr);
    if (shapeSelection == ShapeSelection::sustain)
        strokeSegment (g.decayEnd, g.releaseStart, nullptr);
    if (timeSelection == TimeSelection::release || shapeSelection == ShapeSelection::releaseCurve)
        strokeSegment (g.releaseStart, g.end, &cr);

    // Only the opaque drawing gets handles.
    if (alpha <= 0.99f)
        return;

    auto drawHandle = [&] (const juce::Image& image, juce::Point<float> centre)
    { drawImageInto (gr, image, juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre)); };

    drawHandle (timeSelection == TimeSelection::attack ? handleActiveImage : handleImage, g.attackEnd);
    if (kind == Kind::full)
        drawHandle (timeSelection == TimeSelection::decay ? handleActiveImage : handleImage, g.decayEnd);
    drawHandle (timeSelection == TimeSelection::release ? handleActiveImage : handleImage, g.releaseStart);
    drawHandle (shapeSelection == ShapeSelection::attackCurve ? curveActiveImage : curveImage, g.attackCurveHandle);
    drawHandle (shapeSelection == ShapeSelection::releaseCurve ? curveActiveImage : curveImage, g.releaseCurveHandle);
}

void ADSRView::paint (juce::Graphics& g)
{
    const auto area = drawingArea();
    paintEnvelope (g, 1.0f, area.x, area.y);
}

//==============================================================================
int ADSRView::timeParameter() const
{
    // Returns -1 when nothing is selected; callers skip negative indices.
    switch (timeSelection)
    {
        case TimeSelection::attack: return params.attack;
        case TimeSelection::decay: return params.decay;
        case TimeSelection::release: return params.release;
        case TimeSelection::none: break;
    }
    return -1;
}

int ADSRView::shapeParameter() const
{
    switch (shapeSelection)
    {
        case ShapeSelection::attackCurve: return params.attackCurve;
        case ShapeSelection::sustain: return params.sustain;
        case ShapeSelection::releaseCurve: return params.releaseCurve;
        case ShapeSelection::none: break;
    }
    return -1;
}

void ADSRView::selectAt (float x)
{
    const float w = drawingArea().x, s = 0.3f * w;
    const float a = valueOf (params.attack) * s, d = valueOf (params.decay) * s, r = valueOf (params.release) * s;
    // mid is the sustain run, so xR equals geometry's releaseStart.x. For example, w 200 and
    // attack, decay and release all 0.5 give a = d = r = 30, mid 110, xA 40, xD 70 and xR 180.
    const float mid = w - a - d - r;
    const float xA = 10.0f + a, xD = xA + d, xR = xD + mid;

    timeSelection = TimeSelection::none;
    if (kind == Kind::full)
    {
        // With those numbers a press between x 15 and 55 selects attack, and from 55 up to 92
        // selects decay.
        if (x < xA + 0.5f * d)
        {
            if (x > 0.5f * a)
                timeSelection = TimeSelection::attack;
        }
        else if (x < xD + 0.2f * mid)
        {
            timeSelection = TimeSelection::decay;
        }
    }
    else if (x < xA + 0.2f * (d + mid) && x > 0.5f * a)
    {
        timeSelection = TimeSelection::attack;
    }
    // Checked last so it wins over the earlier choices; in the example this covers x 158 to 205.
    if (x > xD + 0.8f * mid && x < w + 20.0f - 0.5f * r)
        timeSelection = TimeSelection::release;

    shapeSelection = ShapeSelection::none;
    // The shape is chosen independently of the time, so one press can select both. In the example,
    // x 45 selects the attack time and the attack curve, x > 170 selects the release curve, and 80
    // < x < 170 selects sustain.
    if (x < xA + 10.0f)
        shapeSelection = ShapeSelection::attackCurve;
    else if (x > xR - 10.0f)
        shapeSelection = ShapeSelection::releaseCurve;
    else if (kind == Kind::full && x > xD + 10.0f && x < xR - 10.0f)
        shapeSelection = ShapeSelection::sustain;
}

void ADSRView::mouseDown (const juce::MouseEvent& e)
{
    if (! acceptsMouse())
        return;

    dragging = true;
    lastPosition = e.getMouseDownPosition();
    selectAt ((float) lastPosition.x);

    // Opens a gesture for each selected parameter. mouseUp closes the same ones, because the
    // selection does not change between the press and the release.
    for (const int index : { timeParameter(), shapeParameter() })
    {
        if (index < 0)
            continue;
        callback->beginGesture (index);
        callback->showValue (this, index);
    }
    repaint();
}

void ADSRView::nudge (int index, float change)
{
    if (index < 0)
        return;
    const float newValue = juce::jlimit (0.0f, 1.0f, callback->getParameterValue (index) + change);
    callback->valueChanged (this, index, newValue);
}

void ADSRView::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! acceptsMouse())
        return;

    const auto area = drawingArea();
    const auto position = e.getPosition();
    const float fine = e.mods.isAltDown() ? 0.1f : 1.0f;
    // Normalised to one full segment: dragging 0.3 w px changes a time by 1, e.g. 60 px at w 200.
    // Holding Alt makes it ten times finer.
    const float dx = area.x > 0.0f ? fine * (float) (position.x - lastPosition.x) / (0.3f * area.x) : 0.0f;
    const float dy = area.y > 0.0f ? fine * (float) (position.y - lastPosition.y) / area.y : 0.0f;
    lastPosition = position;

    const bool releaseTime = timeSelection == TimeSelection::release;
    // The release is measured leftward from the right edge, so dragging right must shorten it.
    nudge (timeParameter(), releaseTime ? -dx : dx);

    const bool attackShape = shapeSelection == ShapeSelection::attackCurve;
    // Dragging up gives a negative dy, which raises sustain and the release curve. A larger
    // attack-curve value puts its handle lower, so that one takes +dy.
    nudge (shapeParameter(), attackShape ? dy : -dy);
    repaint();
}

void ADSRView::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    if (callback != nullptr)
    {
        for (const int index : { timeParameter(), shapeParameter() })
        {
            if (index < 0)
                continue;
            callback->hideValue (this, index);
            callback->endGesture (index);
        }
    }
    // Cleared only after the loop, because timeParameter and shapeParameter read the selection.
    timeSelection = TimeSelection::none;
    shapeSelection = ShapeSelection::none;
    dragging = false;
    repaint();
}

ADSRView::ShownValues ADSRView::currentValues() const
{
    return { valueOf (params.attack), valueOf (params.attackCurve), valueOf (params.releaseCurve),
             valueOf (params.decay), valueOf (params.sustain), valueOf (params.release) };
}

bool ADSRView::syncFromParameter (bool)
{
    if (dragging)
        return false; // the drag repaints as it goes

    const auto current = currentValues();
    // shownValues starts at -1, so the first call always repaints.
    if (current == shownValues)
        return false;

    shownValues = current;
    // A hidden view is drawn faintly by its container, so the container's area is what changed.
    if (auto* parent = getParentComponent(); parent != nullptr && ! isVisible())
        parent->repaint (getBounds());
    else
        repaint();
    return true;
}
} // namespace dolm
