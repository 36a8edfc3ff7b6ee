#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace dolm
{
/** An LED level bar. LED i of n lights above sqrt(i / n) x 105 - 100 dB (with 2 dB of headroom);
    lit LEDs are red above -3 dB, yellow above -13 dB, else green. Ignores the mouse. */
class Meters : public juce::Component
{
public:
    enum class Led { off, green, yellow, red };

    Meters();

    void setLedCount (int count) { ledCount = juce::jmax (2, count); shownLitCount = getLitCount(); repaint(); }
    void setLedSize (int pixels) { ledSize = pixels; repaint(); }
    void setHorizontal (bool shouldBeHorizontal) { horizontal = shouldBeHorizontal; repaint(); }
    int getLedCount() const noexcept { return ledCount; }

    /** Sets the level; repaints only when that lights a different number of LEDs than were
        last drawn, so a meter resting at its floor costs nothing. */
    void setLevel (float decibels);
    float getLevel() const noexcept { return level; }
    /** How many LEDs the level lights (they light from the first one up). */
    int getLitCount() const noexcept;

    /** How LED `index` shows at the current level. */
    Led getLed (int index) const noexcept;
    static float thresholdOf (int index, int count) noexcept;

    void paint (juce::Graphics&) override;

private:
    int ledCount = 22, ledSize = 4;
    float level = -100.0f;
    bool horizontal = true;
    int shownLitCount = 0;
    std::array<juce::Image, 4> images; // off, green, yellow, red

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meters)
};
} // namespace dolm
