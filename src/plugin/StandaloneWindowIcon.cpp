#include "StandaloneWindowIcon.h"

#include "resources/Resources.h"

namespace dolm
{
StandaloneWindowIcon::StandaloneWindowIcon (juce::Component& editorToWatch)
    : juce::ComponentMovementWatcher (&editorToWatch), editor (editorToWatch), icon (image())
{
}

juce::Image StandaloneWindowIcon::image()
{
    const auto resource = lookupResource (ResourceNames::appIcon);
    return resource.isValid() ? juce::ImageFileFormat::loadFrom (resource.data, resource.size) : juce::Image();
}

void StandaloneWindowIcon::componentPeerChanged()
{
    if (! icon.isValid())
        return;
    if (auto* window = editor.findParentComponentOfClass<juce::DocumentWindow>())
        window->setIcon (icon);
    if (auto* peer = editor.getPeer())
        peer->setIcon (icon);
}
} // namespace dolm
