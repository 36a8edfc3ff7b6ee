#pragma once

#include "editor/presets/PMSimpleButton.h"

namespace dolm
{
/** The preset bar: the current preset's name between a previous and a next arrow. A click on the
    name opens the browser. */
class PMRevealButton : public juce::Component,
                       private PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void revealClicked() = 0;
        virtual void nextClicked() = 0;
        virtual void previousClicked() = 0;
        virtual bool canGoNext() = 0;
        virtual bool canGoPrevious() = 0;
    };

    explicit PMRevealButton (const PMLook&);

    void setDelegate (Delegate* d) noexcept { delegate = d; }

    /** The name and whether it is a listed library preset (white) or not (light grey). */
    void setPreset (const juce::String& name, bool isValid);
    const juce::String& getPresetName() const noexcept { return name; }
    bool isPresetValid() const noexcept { return valid; }
    juce::Colour getNameColour() const noexcept { return juce::Colour (valid ? validColour : invalidColour); }

    void setArrowsEnabled (bool previous, bool next);
    PMSimpleButton& getPreviousButton() noexcept { return previousButton; }
    PMSimpleButton& getNextButton() noexcept { return nextButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr juce::uint32 validColour = 0xffffffff;
    static constexpr juce::uint32 invalidColour = 0xffd3d3d3;

private:
    void buttonClicked (PMSimpleButton&) override;

    juce::String name;
    bool valid = false, pressed = false;
    juce::Font font;
    PMSimpleButton previousButton, nextButton;
    Delegate* delegate = nullptr;
};
} // namespace dolm
