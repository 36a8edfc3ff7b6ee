#pragma once

#include "editor/presets/PMSimpleButton.h"

namespace dolm
{
/** The name field of the save-as panel. */
class PMTextInput : public juce::TextEditor
{
public:
    explicit PMTextInput (const PMLook&);
};

/** The save-as panel: a name field with Save (a new name), Overwrite (an existing name) and
    Cancel. It keeps the sound captured when it opened, so later edits are not saved. */
class PMSaveAs : public juce::Component,
                 private PMSimpleButton::Delegate,
                 private juce::TextEditor::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        /** Exact, case-sensitive comparison with the names of category c. */
        virtual bool nameExists (int category, const juce::String& name) = 0;
        virtual void saveCancelled() = 0;
        virtual void saveRequested (int category, const juce::String& name, const juce::MemoryBlock& bytes) = 0;
    };

    explicit PMSaveAs (const PMLook&);
    ~PMSaveAs() override;

    void setDelegate (Delegate* d) noexcept { delegate = d; }

    /** Keeps the bytes and target category, and puts `name` into the field. */
    void prepare (juce::MemoryBlock bytes, int category, const juce::String& name);
    /** Forgets the captured bytes. */
    void discard();

    const juce::MemoryBlock& getCapturedBytes() const noexcept { return captured; }
    int getTargetCategory() const noexcept { return targetCategory; }

    PMTextInput& getNameField() noexcept { return nameField; }
    PMSimpleButton& getSaveButton() noexcept { return saveButton; }
    PMSimpleButton& getOverwriteButton() noexcept { return overwriteButton; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }

    /** Shows Save or Overwrite for the field's text. */
    void updateButtons();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (PMSimpleButton&) override;
    void textEditorTextChanged (juce::TextEditor&) override { updateButtons(); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { cancel(); }

    void save();
    void cancel();
    juce::Point<float> origin() const { return { getWidth() / 2.0f - 100.0f, getHeight() / 2.0f - 9.6f }; }

    const PMLook& look;
    PMTextInput nameField;
    PMSimpleButton saveButton, overwriteButton, cancelButton;
    juce::MemoryBlock captured;
    int targetCategory = -1;
    Delegate* delegate = nullptr;
};
} // namespace dolm
