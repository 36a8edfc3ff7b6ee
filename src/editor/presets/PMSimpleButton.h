#pragma once

#include "editor/presets/PMLook.h"

namespace dolm
{
/** An image button of the preset browser: normal, pressed and disabled faces drawn at a fixed
    size centred in its bounds. Without artwork it draws a plain rounded face with its text. */
class PMSimpleButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void buttonClicked (PMSimpleButton&) = 0;
    };

    PMSimpleButton() = default;
    PMSimpleButton (const juce::String& text, const PMLook::ButtonFaces& faces, int drawWidth, int drawHeight);

    void setFaces (const PMLook::ButtonFaces& faces) { images = faces; repaint(); }
    void setDrawSize (int w, int h) { drawWidth = w; drawHeight = h; repaint(); }
    void setText (const juce::String& t) { text = t; repaint(); }
    const juce::String& getText() const noexcept { return text; }
    void setDelegate (Delegate* d) noexcept { delegate = d; }

    /** A disabled button shows its disabled face and ignores clicks. */
    void setButtonEnabled (bool shouldBeEnabled);
    bool isButtonEnabled() const noexcept { return enabled; }
    bool isPressed() const noexcept { return pressed; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Rectangle<float> faceArea() const;

    juce::String text;
    PMLook::ButtonFaces images;
    int drawWidth = 0, drawHeight = 0;
    bool enabled = true, pressed = false;
    Delegate* delegate = nullptr;
};
} // namespace dolm
