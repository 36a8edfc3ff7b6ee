/*
 * Captures a preset for saving under a new name. prepare stores the bytes and the target category
 * and fills the field. Each text change reruns updateButtons, which asks the delegate whether the
 * name exists and so chooses between Save and Overwrite. Return, either button, Escape or Cancel
 * ends in one delegate call: saveRequested with the stored bytes, or saveCancelled. cancel also
 * discards the bytes.
 */
#include "editor/presets/PMSaveAs.h"

namespace dolm
{
// The field draws no background, outline or shadow of its own; the panel paints the light box
// behind it, and the dark text and selection sit on that box.
PMTextInput::PMTextInput (const PMLook& look)
{
    setFont (look.nameFont);
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setEscapeAndReturnKeysConsumed (true);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff3d3d3d));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff3d3d3d));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff3d3d3d));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffeeeeee));
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
}

PMSaveAs::PMSaveAs (const PMLook& l)
    : look (l),
      nameField (l),
      saveButton ("Save", l.panelSave, 56, 24),
      overwriteButton ("Overwrite", l.overwrite, 56, 24),
      cancelButton ("Cancel", l.cancel, 48, 24)
{
    nameField.addListener (this);
    addAndMakeVisible (nameField);
    // Save and Overwrite share one place in resized, and updateButtons shows exactly one of them.
    for (auto* button : { &saveButton, &overwriteButton, &cancelButton })
    {
        button->setDelegate (this);
        addAndMakeVisible (*button);
    }
    updateButtons();
}

PMSaveAs::~PMSaveAs()
{
    nameField.removeListener (this);
}

void PMSaveAs::prepare (juce::MemoryBlock bytes, int category, const juce::String& name)
{
    captured = std::move (bytes);
    targetCategory = category;
    nameField.setText (name, true);
    updateButtons(); // at once: the field reports its change asynchronously
}

void PMSaveAs::discard()
{
    captured.reset();
}

void PMSaveAs::updateButtons()
{
    const auto name = nameField.getText();
    // A name of fewer than two characters, such as "A", keeps Save shown but disabled, and the
    // delegate is not asked about it.
    if (name.length() > 1)
    {
        const bool exists = delegate != nullptr && delegate->nameExists (targetCategory, name);
        overwriteButton.setVisible (exists);
        saveButton.setVisible (! exists);
        saveButton.setButtonEnabled (! exists);
    }
    else
    {
        saveButton.setVisible (true);
        saveButton.setButtonEnabled (false);
        overwriteButton.setVisible (false);
    }
}

void PMSaveAs::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xaa));

    // origin centres the 200-px field; in a 344 x 279 panel it is (72, 129.9).
    const auto o = origin();
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle ((float) (int) (o.x - 7), (float) (int) (getHeight() / 2.0f - 28.0f), 214.0f, 78.0f, 4.0f);

    if (look.captionPresetName.isValid())
        g.drawImage (look.captionPresetName, { (float) (int) o.x, (float) (int) (o.y - 11), 53.0f, 7.0f });

    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle ((float) juce::roundToInt (o.x), (float) juce::roundToInt (o.y), 200.0f, 24.0f, 4.0f);
}

void PMSaveAs::resized()
{
    const auto o = origin();
    const int x0 = (int) o.x, y0 = (int) o.y;
    nameField.setBounds (juce::roundToInt (o.x) + 4, juce::roundToInt (o.y), 192, 24);
    // Save or Overwrite ends at x0 + 200, flush with the field's right edge, and Cancel ends 8 px
    // to the left of it.
    saveButton.setBounds (x0 + 144, y0 + 29, 56, 24);
    overwriteButton.setBounds (x0 + 144, y0 + 29, 56, 24);
    cancelButton.setBounds (x0 + 88, y0 + 29, 48, 24);
}

void PMSaveAs::textEditorReturnKeyPressed (juce::TextEditor&)
{
    updateButtons();
    // updateButtons runs first because the change notice may not have arrived yet; Return only
    // saves through a shown, enabled Save, so it never overwrites.
    if (saveButton.isVisible() && saveButton.isButtonEnabled())
        save();
}

void PMSaveAs::buttonClicked (PMSimpleButton& button)
{
    // Disabled buttons report no clicks, so only a visible Save or Overwrite reaches save.
    if (&button == &cancelButton)
        cancel();
    else if (button.isVisible())
        save();
}

void PMSaveAs::save()
{
    if (delegate != nullptr)
        delegate->saveRequested (targetCategory, nameField.getText(), captured);
}

void PMSaveAs::cancel()
{
    discard();
    if (delegate != nullptr)
        delegate->saveCancelled();
}
} // namespace dolm
