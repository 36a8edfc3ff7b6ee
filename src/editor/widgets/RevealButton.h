#pragma once

#include "editor/widgets/MVButton.h"

namespace dolm
{
/** The visible field of a drop-down list: the selected entry's text (or icon) and the arrow.
    A release inside asks the list to open or close. */
class RevealButton : public juce::Component,
                     public MVButton::Delegate
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void revealClicked() = 0;
        virtual void nextClicked() = 0;
        virtual void previousClicked() = 0;
        virtual bool canGoPrevious() = 0;
        virtual bool canGoNext() = 0;
    };

    explicit RevealButton (Listener& listener);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setIcon (const juce::Image& newIcon);
    void setArrowImage (const juce::Image& arrow);
    void setDark (bool shouldBeDark) { dark = shouldBeDark; repaint(); }
    void setShowsIcon (bool shouldShowIcon) { showsIcon = shouldShowIcon; repaint(); }

    /** Re-reads canGoPrevious / canGoNext into the step buttons. */
    void updateStepButtons();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (MVButton* button) override;

private:
    Listener& listener;
    juce::String text;
    juce::Image icon, arrowImage;
    bool dark = false, showsIcon = false, pressed = false;
    // Previous / next steppers: laid out, but never added as children of the field.
    MVButton previousButton, nextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevealButton)
};
} // namespace dolm
