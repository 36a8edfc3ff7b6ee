#pragma once

#include "editor/presets/PMSimpleButton.h"

namespace dolm
{
/** The delete confirmation laid over the browser: a title, a message, Cancel and Delete. */
class PMModalDialogue : public juce::Component,
                        private PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        /** Either button closes the dialogue; `confirmed` is true for Delete. */
        virtual void dialogueClosed (int tag, bool confirmed, int category, int index) = 0;
    };

    explicit PMModalDialogue (const PMLook&);

    void setDelegate (Delegate* d) noexcept { delegate = d; }
    /** What the dialogue asks about; shown when the owner adds it. */
    void prepare (int tag, const juce::String& title, const juce::String& message, int category, int index);

    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getMessage() const { return messageLabel.getText(); }
    PMSimpleButton& getDeleteButton() noexcept { return deleteButton; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (PMSimpleButton&) override;
    juce::Rectangle<int> box() const { return { getWidth() / 2 - 125, getHeight() / 2 - 60, 250, 120 }; }

    juce::Label titleLabel, messageLabel;
    PMSimpleButton cancelButton, deleteButton;
    int tag = 0, category = -1, index = -1;
    Delegate* delegate = nullptr;
};
} // namespace dolm
