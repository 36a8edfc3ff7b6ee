/*
 * Loads embedded artwork by name from the resource table and draws images stretched into a
 * rectangle at a given opacity, for use by every widget here.
 */
#include "editor/widgets/EditorImages.h"

#include "resources/Resources.h"

namespace dolm
{
juce::Image loadEditorImage (const juce::String& name)
{
    // The "2x_png" suffix is tried first, so the sharper image wins when both exist.
    for (auto suffix : { "2x_png", "_png" })
    {
        const auto resource = lookupResource ((name + suffix).toRawUTF8());
        if (resource.isValid())
            return juce::ImageCache::getFromMemory (resource.data, (int) resource.size);
    }
    return {};
}

void drawImageInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity)
{
    if (! image.isValid() || area.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (opacity);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace dolm
