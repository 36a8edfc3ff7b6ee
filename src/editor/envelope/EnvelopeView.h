#pragma once

#include "editor/envelope/ADSRView.h"
#include "editor/envelope/WeightSlider.h"

#include <array>

namespace dolm
{
/** The envelope panel: the four envelopes (0 gain, 1 pitch, 2 dynamics, 3 vowel), one shown for
    editing and the other three drawn faintly behind it, plus a weight slider for the pitch,
    dynamics and vowel envelopes. */
class EnvelopeView : public juce::Component
{
public:
    EnvelopeView();

    /** Binds every view and slider to its parameters and the callback. */
    void setUp (MVUICallback*);

    /** Shows envelope `index` (0..3) and its weight slider. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selected; }

    ADSRView& getView (int index) { return views[(size_t) index]; }
    /** The weight slider of envelope 1, 2 or 3. */
    WeightSlider& getWeightSlider (int envelopeIndex) { return sliders[(size_t) envelopeIndex - 1]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::array<ADSRView, 4> views;
    std::array<WeightSlider, 3> sliders;
    int selected = 0;
};
} // namespace dolm
