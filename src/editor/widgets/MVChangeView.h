#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
/** The floating value read-out: one line of text on a dark box. Never takes clicks; the owner
    places it, sets its text and fades it. */
class MVChangeView : public juce::Component
{
public:
    MVChangeView();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MVChangeView)
};
} // namespace dolm
