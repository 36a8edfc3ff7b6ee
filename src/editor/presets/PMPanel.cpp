/*
 * Lays out the four preset-file buttons and forwards each click to the delegate method belonging
 * to that button.
 */
#include "editor/presets/PMPanel.h"

namespace dolm
{
PMPanel::PMPanel (const PMLook& look)
    : saveButton ("Save", look.save, 53, 24),
      saveAsButton (juce::String::fromUTF8 ("Save as\xe2\x80\xa6"), look.saveAs, 72, 24),
      loadButton (juce::String::fromUTF8 ("Load\xe2\x80\xa6"), look.loadFaces, 60, 24),
      exportButton (juce::String::fromUTF8 ("Export\xe2\x80\xa6"), look.exportFaces, 68, 24)
{
    for (auto* button : { &saveButton, &saveAsButton, &loadButton, &exportButton })
    {
        button->setDelegate (this);
        addAndMakeVisible (*button);
    }
}

void PMPanel::resized()
{
    const int h = getHeight();
    saveButton.setBounds (0, 0, 53, h);
    // Save as starts 8 px after Save; all buttons take the row's height rather than their built-in
    // 24.
    saveAsButton.setBounds (53 + 8, 0, 72, h);
    // Export sits flush right and Load 8 px to its left. At width 400, Export is at x 332 and Load
    // at 264, so any extra width falls between the two pairs.
    exportButton.setBounds (getWidth() - 68, 0, 68, h);
    loadButton.setBounds (exportButton.getX() - 8 - 60, 0, 60, h);
}

void PMPanel::buttonClicked (PMSimpleButton& button)
{
    // Without a delegate, clicks are ignored.
    if (delegate == nullptr)
        return;
    if (&button == &saveButton)
        delegate->saveClicked();
    else if (&button == &saveAsButton)
        delegate->saveAsClicked();
    else if (&button == &loadButton)
        delegate->loadClicked();
    else if (&button == &exportButton)
        delegate->exportClicked();
}
} // namespace dolm
