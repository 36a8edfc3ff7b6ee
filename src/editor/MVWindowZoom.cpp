/*
 * Ties the corner button, the list of zoom steps and the stored "Zoom" percent together. The
 * constructor reads the stored value before filling the list, so the list opens on the matching
 * entry. The button only opens and closes the list. Picking an entry stores the percent, updates
 * the scale, closes the list and passes the scale to the apply callback.
 */
#include "editor/MVWindowZoom.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
MVWindowZoom::MVWindowZoom (juce::PropertiesFile& settingsFile, juce::Component& owner, std::function<void (float)> apply)
    : settings (settingsFile), applyScale (std::move (apply))
{
    // Must run before list.setup, which picks its starting entry from entryForScale (scale).
    getStoredZoom();

    button.setImage (loadEditorImage ("btn_zoom_default"), 16, 16);
    button.setDelegate (this);

    juce::StringArray entries;
    for (auto percent : percentages)
        entries.add (juce::String (percent) + "%");
    list.setOwner (&owner);
    list.setDelegate (this);
    list.setup (listId, entries, entryForScale (scale), false);
}

void MVWindowZoom::getStoredZoom()
{
    const int percent = settings.getValue ("Zoom", "100").getIntValue();
    // A missing or non-numeric value reads as 100 or 0, and 0 leaves the scale unchanged. A stored
    // 250 is kept as 2.5 even though no entry matches it.
    if (percent >= 20 && percent <= 300)
        scale = (float) percent * 0.01f;
}

int MVWindowZoom::entryForScale (float s) noexcept
{
    // Rounding keeps float error from missing a step, e.g. 1.25f gives 125, which is entry 2.
    const int percent = juce::roundToInt (s * 100.0f);
    for (int i = 0; i < (int) percentages.size(); ++i)
        if (percentages[(size_t) i] == percent)
            return i;
    // Entry 1 is the 100% step.
    return 1;
}

void MVWindowZoom::buttonClicked (MVButton*)
{
    list.toggleOpen();
}

void MVWindowZoom::listValueChanged (int, int index)
{
    // An index outside the six steps is ignored, and nothing is stored.
    if (! juce::isPositiveAndBelow (index, (int) percentages.size()))
        return;

    const int percent = percentages[(size_t) index];
    settings.setValue ("Zoom", juce::String (percent));
    settings.saveIfNeeded();
    scale = (float) percent * 0.01f;
    list.close();
    if (applyScale)
        applyScale (scale);
}

juce::Rectangle<float> MVWindowZoom::getListBounds (int)
{
    return { 25.0f, 10.0f, 80.0f, 220.0f };
}
} // namespace dolm
