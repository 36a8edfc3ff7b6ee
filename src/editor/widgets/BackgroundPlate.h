#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
/** The dimmed catcher behind an open list panel: covers the owner, dims it slightly and reports
    any press on it. */
class BackgroundPlate : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void plateClicked() = 0;
    };

    explicit BackgroundPlate (Listener& listener);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    Listener& listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundPlate)
};
} // namespace dolm
