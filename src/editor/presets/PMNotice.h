#pragma once

#include "editor/presets/PMSimpleButton.h"

namespace dolm
{
/** A failure told over the browser, in the look of the delete confirmation: a title, a short
    message of up to three lines and an OK button, which closes it. Nothing else happens. */
class PMNotice : public juce::Component,
                 private PMSimpleButton::Delegate
{
public:
    explicit PMNotice (const PMLook&);

    void setText (const juce::String& title, const juce::String& message);
    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getMessage() const { return messageLabel.getText(); }
    PMSimpleButton& getOkButton() noexcept { return okButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (PMSimpleButton&) override;
    juce::Rectangle<int> box() const { return { getWidth() / 2 - 150, getHeight() / 2 - 65, 300, 130 }; }

    juce::Label titleLabel, messageLabel;
    PMSimpleButton okButton;
};
} // namespace dolm
