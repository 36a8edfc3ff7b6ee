#pragma once

#include "editor/widgets/MVButton.h"
#include "editor/widgets/MVList.h"

#include <array>
#include <functional>

namespace dolm
{
/** The editor's zoom: the corner button, the list of zoom steps and the stored choice ("Zoom" in
    the settings file, in percent). A choice is stored at once and applied through `applyScale`. */
class MVWindowZoom : public MVButton::Delegate,
                     public MVList::Delegate
{
public:
    static constexpr int listId = 0;
    static constexpr std::array<int, 6> percentages { 75, 100, 125, 150, 175, 200 };

    /** `owner` is where the list opens; `applyScale` makes a scale visible. */
    MVWindowZoom (juce::PropertiesFile& settings, juce::Component& owner, std::function<void (float)> applyScale);

    /** Reads the stored zoom: 20..300 percent sets the scale, anything else keeps it. */
    void getStoredZoom();

    float getScale() const noexcept { return scale; }
    MVButton& getButton() noexcept { return button; }
    MVList& getList() noexcept { return list; }

    /** The list entry for a scale: 75 % .. 200 %, anything else "100%". */
    static int entryForScale (float scale) noexcept;

    void buttonClicked (MVButton*) override;
    void listValueChanged (int id, int index) override;
    juce::Rectangle<float> getListBounds (int id) override;

private:
    juce::PropertiesFile& settings;
    std::function<void (float)> applyScale;
    float scale = 1.0f;
    MVButton button;
    MVList list;
};
} // namespace dolm
