#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
/** An image button. Drawn at full opacity, 60 % while pressed, 30 % when not enabled; the image
    sits at its draw size in the middle, or as a square of the button's height at the top left
    with fit-to-height. A release inside an enabled button reports `buttonClicked`. */
class MVButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void buttonClicked (MVButton* button) = 0;
    };

    MVButton() = default;

    /** The image and the size it is drawn at (its design size, e.g. 64 x 24). */
    void setImage (const juce::Image& newImage, int drawWidth, int drawHeight);
    void setDelegate (Delegate* newDelegate) { delegate = newDelegate; }

    /** The button's own enabled flag (drawn at 30 % and ignoring clicks when off). */
    void setButtonEnabled (bool shouldBeEnabled);
    bool isButtonEnabled() const noexcept { return buttonEnabled; }

    void setFitToHeight (bool shouldFit) { fitToHeight = shouldFit; repaint(); }
    bool isPressed() const noexcept { return pressed; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Image image;
    int drawWidth = 0, drawHeight = 0;
    bool buttonEnabled = true, pressed = false, fitToHeight = false;
    Delegate* delegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MVButton)
};
} // namespace dolm
