/*
 * Holds four envelope views stacked on the same bounds and three weight sliders; only the selected
 * view and its slider are visible. The hidden views remain child components with their callbacks,
 * so their syncFromParameter can repaint this panel. paint draws them at 0.1 alpha in the shown
 * view's coordinates.
 */
#include "editor/envelope/EnvelopeView.h"

namespace dolm
{
EnvelopeView::EnvelopeView()
{
    // Children are added hidden; setSelectedIndex then shows one of them.
    for (auto& view : views)
        addChildComponent (view);
    for (auto& slider : sliders)
        addChildComponent (slider);
    setSelectedIndex (0);
}

void EnvelopeView::setUp (MVUICallback* callback)
{
    using Kind = ADSRView::Kind;
    // The order sets the tab numbers that ValueDisplay uses for release curves: 0 gain, 1 pitch, 2
    // dynamics, 3 vowel.
    views[0].setUp (Kind::full, { Param::gainAttack, Param::gainAttackCurve, Param::gainReleaseCurve },
                    juce::Colour (0xffd0021b), callback);
    views[1].setUp (Kind::attackRelease, { Param::pitchAttack, Param::pitchAttackCurve, Param::pitchReleaseCurve },
                    juce::Colour (0xff4a90e2), callback);
    views[2].setUp (Kind::attackRelease, { Param::dynamicsAttack, Param::dynamicsAttackCurve, Param::dynamicsReleaseCurve },
                    juce::Colour (0xff79b03d), callback);
    views[3].setUp (Kind::attackRelease, { Param::vowelAttack, Param::vowelAttackCurve, Param::vowelReleaseCurve },
                    juce::Colour (0xffd69821), callback);

    // Slider i belongs to view i + 1, and its colour index equals that envelope's index.
    sliders[0].setUp (Param::pitchAdsrWeight, 1, callback);
    sliders[1].setUp (Param::dynamicsAdsrWeight, 2, callback);
    sliders[2].setUp (Param::vowelAdsrWeight, 3, callback);
}

void EnvelopeView::setSelectedIndex (int index)
{
    // Out-of-range indices are clamped, e.g. 7 shows the vowel envelope and -1 shows gain.
    selected = juce::jlimit (0, 3, index);
    for (size_t i = 0; i < views.size(); ++i)
        views[i].setVisible ((int) i == selected);
    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i].setVisible ((int) i + 1 == selected);
    repaint();
}

void EnvelopeView::paint (juce::Graphics& g)
{
    // The other envelopes, faint, in the shown envelope's drawing area.
    const auto& shown = views[(size_t) selected];
    const auto area = shown.drawingArea();
    // The origin is moved to the shown view, so the faint envelopes line up with its 10-px
    // offsets. They take its drawing area, so behind the gain view they stretch 20 px wider.
    g.setOrigin (shown.getPosition());
    for (size_t i = 0; i < views.size(); ++i)
        if ((int) i != selected)
            views[i].paintEnvelope (g, 0.1f, area.x, area.y);
}

void EnvelopeView::resized()
{
    const int w = getWidth(), h = getHeight();
    // The slider sits in the 20 px that attack-release views leave free at the right.
    for (auto& slider : sliders)
        slider.setBounds (w - 23, 6, 25, h - 14);
    for (auto& view : views)
        view.setBounds (0, 5, w, h + 3);
}
} // namespace dolm
