/*
 * Declares the button row and the Delegate it reports to. Each button has its own callback, so the
 * delegate is never handed a button. Besides the delegate, setSaveEnabled is the one setting the
 * row offers.
 */
#pragma once

#include "editor/presets/PMSimpleButton.h"

namespace dolm
{
/** The browser's button row: Save, Save as…, Load…, Export…. */
class PMPanel : public juce::Component,
                private PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void saveAsClicked() = 0;
        virtual void saveClicked() = 0;
        virtual void loadClicked() = 0;
        virtual void exportClicked() = 0;
    };

    explicit PMPanel (const PMLook&);

    void setDelegate (Delegate* d) noexcept { delegate = d; }
    // Enables or greys out Save through that button's own enabled state.
    void setSaveEnabled (bool enabled) { saveButton.setButtonEnabled (enabled); }

    PMSimpleButton& getSaveButton() noexcept { return saveButton; }
    PMSimpleButton& getSaveAsButton() noexcept { return saveAsButton; }
    PMSimpleButton& getLoadButton() noexcept { return loadButton; }
    PMSimpleButton& getExportButton() noexcept { return exportButton; }

    void resized() override;

private:
    void buttonClicked (PMSimpleButton&) override;

    PMSimpleButton saveButton, saveAsButton, loadButton, exportButton;
    // Not owned; null means clicks are ignored.
    Delegate* delegate = nullptr;
};
} // namespace dolm
