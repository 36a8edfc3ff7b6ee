#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
/** An on/off switch drawn from two images stretched over its bounds (80 % while pressed).
    A release inside toggles the state and reports it. */
class SwitchButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void switchChanged (SwitchButton* source, bool newState) = 0;
    };

    SwitchButton() = default;

    void setImages (const juce::Image& onImage, const juce::Image& offImage);
    void setDelegate (Delegate* newDelegate) { delegate = newDelegate; }

    /** Sets the state without reporting it. */
    void setState (bool newState);
    bool getState() const noexcept { return state; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Image onImage, offImage;
    bool state = false, pressed = false;
    Delegate* delegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};
} // namespace dolm
