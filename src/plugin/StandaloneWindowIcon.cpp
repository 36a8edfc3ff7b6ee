/*
 * Loads the embedded application icon and puts it on a window's title bar and on its native
 * window; an invalid icon leaves the window unchanged.
 */
#include "StandaloneWindowIcon.h"

#include "resources/Resources.h"

namespace dolm::StandaloneWindowIcon
{
juce::Image image()
{
    const auto resource = lookupResource (ResourceNames::appIcon);
    return resource.isValid() ? juce::ImageFileFormat::loadFrom (resource.data, resource.size) : juce::Image();
}

void show (juce::DocumentWindow& window, const juce::Image& icon)
{
    if (! icon.isValid())
        return;
    window.setIcon (icon);
    if (auto* peer = window.getPeer())
        peer->setIcon (icon);
}
} // namespace dolm::StandaloneWindowIcon
