#pragma once

#include "editor/widgets/EComponent.h"
#include "params/ParameterTable.h"

#include <array>

namespace dolm
{
/** One envelope drawn as a curve with draggable handles. A full view (gain) shows attack, decay,
    sustain and release; an attack-release view (pitch, dynamics, vowel) rises to the top edge,
    stays there and falls. A press selects a time (horizontal drag) and a shape (vertical drag)
    by where it lands; edits go through the callback as normalised parameter values. */
class ADSRView : public EComponent
{
public:
    enum class Kind { full, attackRelease };
    enum class TimeSelection { none, attack, decay, release };
    enum class ShapeSelection { none, attackCurve, sustain, releaseCurve };

    /** Parameter indices of what the view edits. */
    struct Parameters
    {
        int attack, attackCurve, releaseCurve;
        int decay = Param::gainDecay, sustain = Param::gainSustain, release = Param::envelopeRelease;
    };

    /** The drawn points for a drawing area of w × h (see geometry()). */
    struct Geometry
    {
        float w = 0, h = 0, s = 0;
        juce::Point<float> p0, attackEnd, decayEnd, releaseStart, end;
        juce::Point<float> attackCurveHandle, releaseCurveHandle;
    };

    ADSRView();

    void setUp (Kind, const Parameters&, juce::Colour lineColour, MVUICallback*);

    Kind getKind() const noexcept { return kind; }
    const Parameters& getParameters() const noexcept { return params; }
    TimeSelection getTimeSelection() const noexcept { return timeSelection; }
    ShapeSelection getShapeSelection() const noexcept { return shapeSelection; }

    /** The drawing width and height this view uses at its own size. */
    juce::Point<float> drawingArea() const;
    /** Points for a drawing area of w × h, from the parameters' current values. */
    Geometry geometry (float w, float h) const;
    /** The envelope's outline for a drawing area of w × h. */
    juce::Path curvePath (float w, float h) const;

    /** Draws the envelope into a w × h drawing area at `alpha` (handles only when opaque). */
    void paintEnvelope (juce::Graphics&, float alpha, float w, float h) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Repaints when one of the envelope's values differs from what was last drawn (a hidden
        view: its area of the container, where it is drawn faintly). Does nothing while the user
        drags here; never reports a change. Answers whether it repainted. */
    bool syncFromParameter (bool notify) override;

private:
    /** The six values the drawing depends on, in the order attack, attack curve, release curve,
        decay, sustain, release. */
    using ShownValues = std::array<float, 6>;
    ShownValues currentValues() const;

    float valueOf (int index) const;
    int timeParameter() const;
    int shapeParameter() const;
    void selectAt (float x);
    void nudge (int index, float change);

    Kind kind = Kind::full;
    Parameters params { 13, 11, 12 };
    juce::Colour colour { 0xffd0021b };
    juce::Image handleImage, handleActiveImage, curveImage, curveActiveImage;
    juce::Point<int> lastPosition;
    TimeSelection timeSelection = TimeSelection::none;
    ShapeSelection shapeSelection = ShapeSelection::none;
    ShownValues shownValues { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f }; // nothing drawn yet
};
} // namespace dolm
