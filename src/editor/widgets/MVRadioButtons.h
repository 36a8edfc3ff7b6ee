#pragma once

#include "editor/widgets/EComponent.h"

#include <memory>
#include <vector>

namespace dolm
{
class RadioButtonDelegate
{
public:
    virtual ~RadioButtonDelegate() = default;
    virtual void radioButtonSelected (int index) = 0;
};

/** A group of up to ten image buttons bound to one parameter: the selected index is
    value x count, rounded and limited to count - 1; a click on button i reports i / count. */
class MVRadioButtons : public EComponent,
                       public RadioButtonDelegate
{
public:
    static constexpr int maxButtons = 10;

    class RadioButton : public juce::Component
    {
    public:
        RadioButton (int index, RadioButtonDelegate& group);

        void setImages (const juce::Image& normal, const juce::Image& active, const juce::Image& hover);
        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        int getIndex() const noexcept { return index; }

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        const int index;
        RadioButtonDelegate& group;
        juce::Image normalImage, activeImage, hoverImage;
        bool selected = false, hovering = false, pressed = false;
    };

    MVRadioButtons() = default;

    /** Appends a button of the given size (ignored beyond ten buttons). */
    void addButton (const juce::Image& normal, const juce::Image& active, const juce::Image& hover,
                    int width, int height);
    /** Loads "<baseName>", "<baseName>_active" and "<baseName>_hover". */
    void addButton (const juce::String& baseName, int width, int height);

    int getNumButtons() const noexcept { return (int) buttons.size(); }
    RadioButton& getButton (int index) { return *buttons[(size_t) index]; }

    void setVertical (bool shouldBeVertical) { vertical = shouldBeVertical; resized(); }
    void setSpacing (int pixels) { spacing = pixels; resized(); }

    int getSelectedIndex() const noexcept { return selectedIndex; }

    using EComponent::setValue;
    void setValue (bool shouldRepaint, float newValue) override;

    /** Same as a click on button `index`: selects it and reports the value in one gesture. */
    virtual void selectIndex (int index);

    void radioButtonSelected (int index) override;
    void resized() override;

private:
    void showSelected (int index);

    std::vector<std::unique_ptr<RadioButton>> buttons;
    std::vector<juce::Point<int>> buttonSizes;
    bool vertical = false;
    int spacing = 1;
    int selectedIndex = -1;
};
} // namespace dolm
