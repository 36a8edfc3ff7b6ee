#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace dolm
{
class TabDelegate
{
public:
    virtual ~TabDelegate() = default;
    virtual void tabSelected (int index) = 0;
    virtual void tabCommandSelected (int index) = 0;
};

/** A strip of four 64 x 24 image tabs. A click selects a tab and reports it; a Command-click only
    marks that tab (a small mark image in its corner) and reports that. */
class Tabs : public juce::Component,
             public TabDelegate
{
public:
    static constexpr int numTabs = 4;
    static constexpr int tabWidth = 64, tabHeight = 24;

    class Tab : public juce::Component
    {
    public:
        Tab (int index, TabDelegate& strip);

        void setImages (const juce::Image& normal, const juce::Image& active,
                        const juce::Image& hover, const juce::Image& mark);
        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        void setMarked (bool shouldBeMarked);
        bool isMarked() const noexcept { return marked; }
        bool isPressed() const noexcept { return pressed; }

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        const int index;
        TabDelegate& strip;
        juce::Image normalImage, activeImage, hoverImage, markImage;
        bool selected = false, pressed = false, marked = false;
    };

    Tabs();

    /** Loads "<baseName>", "<baseName>_active", "<baseName>_hover" and the mark image. */
    void setTabImages (int index, const juce::String& baseName, const juce::String& markName);

    void setDelegate (TabDelegate* newDelegate) { delegate = newDelegate; }

    /** Shows `index` as the selected tab without reporting it. */
    void showSelected (int index);
    int getSelectedTab() const noexcept;

    Tab& getTab (int index) { return *tabs[(size_t) index]; }

    void tabSelected (int index) override;
    void tabCommandSelected (int index) override;

private:
    std::array<std::unique_ptr<Tab>, numTabs> tabs;
    TabDelegate* delegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tabs)
};
} // namespace dolm
