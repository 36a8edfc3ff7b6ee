#pragma once

#include "editor/popups/ShadowFrame.h"
#include "editor/widgets/BackgroundPlate.h"
#include "editor/widgets/MVButton.h"
#include "editor/widgets/MVSlider.h"

#include <array>

namespace dolm
{
/** How much key velocity, Ctrl 1 and Ctrl 2 move one target (vowel, dynamics or output gain):
    three bipolar faders with their percentages, opened by an image button over a dimming plate
    and closed by a click on the plate. */
class ModulationPopup : public juce::Component,
                        public MVButton::Delegate,
                        public BackgroundPlate::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        /** Where pop-up `index` opens, in the owner's coordinates. */
        virtual juce::Rectangle<int> getPopupBounds (int index) = 0;
    };

    ModulationPopup();

    /** Binds the pop-up: `index` 0 vowel, 1 dynamics, 2 output; the three parameters are the
        velocity, Ctrl 1 and Ctrl 2 amounts. */
    void setUp (MVUICallback*, juce::Component* owner, Delegate*, int index, const juce::String& titleImageName,
                int titleWidth, int velocityParameter, int ctrl1Parameter, int ctrl2Parameter);

    /** The button that opens the pop-up; its owner adds and places it. */
    MVButton& getOpenButton() noexcept { return openButton; }
    MVSlider& getFader (int row) { return faders[(size_t) row]; }
    juce::Label& getValueLabel (int row) { return valueLabels[(size_t) row]; }
    int getIndex() const noexcept { return index; }

    void open();
    void close();
    bool isOpen() const noexcept { return getParentComponent() != nullptr; }

    /** Follows the parameters (except a fader being dragged) and shows their percentages. */
    void refresh();

    void buttonClicked (MVButton*) override { open(); }
    void plateClicked() override { close(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component* owner = nullptr;
    MVUICallback* callback = nullptr;
    Delegate* delegate = nullptr;
    int index = 0;

    std::array<juce::Label, 3> rowLabels, valueLabels;
    std::array<MVSlider, 3> faders;
    MVButton openButton;
    BackgroundPlate plate { *this };
    ShadowFrame shadow;
    juce::Image titleImage;
    int titleWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPopup)
};
} // namespace dolm
