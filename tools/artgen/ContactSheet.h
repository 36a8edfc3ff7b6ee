#pragma once

#include "ArtRenderer.h"

namespace dolm::art
{
/** One picture of all artwork: the four backgrounds, a mock-up of the main window and of the
    settings pop-up with their widgets in place, then every image at double resolution with its
    name, on a checkerboard so that transparency shows. */
juce::Image makeContactSheet (const std::vector<RenderedImage>& images, const Faces& faces);

/** The main window at 200 %: the pitch tab's background with every widget's image in place. */
juce::Image makeMainWindowMockup (const std::vector<RenderedImage>& images, const Faces& faces);
} // namespace dolm::art
