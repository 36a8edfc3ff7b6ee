/*
 * A passive read-out box that repaints only when its text actually changes and lets every mouse
 * click pass through to what lies beneath.
 */
#include "editor/widgets/MVChangeView.h"

#include "editor/widgets/EditorFonts.h"

namespace dolm
{
MVChangeView::MVChangeView()
{
    setInterceptsMouseClicks (false, false);
}

void MVChangeView::setText (const juce::String& newText)
{
    if (text != newText)
    {
        text = newText;
        repaint();
    }
}

void MVChangeView::paint (juce::Graphics& g)
{
    const juce::Colour ink { 0xbfffffff };
    g.fillAll (juce::Colour (0xd926262b));
    g.setColour (ink);
    g.drawRect (getLocalBounds(), 1);
    g.setFont (EditorFonts::get (0, 12.0f));
    // Overlong text is cut off without an ellipsis.
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
} // namespace dolm
