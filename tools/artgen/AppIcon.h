#pragma once

// The application icon: one square drawing in assets/art, filled from the palette like the editor's
// artwork, rendered at the sizes of the desktop's icon theme and also written out as the scalable
// SVG the theme installs.

#include "ArtSources.h"

#include <vector>

namespace dolm::art
{
/** The drawing the icon comes from. */
inline constexpr const char* appIconDrawing = "app_icon.svg";

/** The pixel sizes the icon theme looks for (hicolor's fixed-size folders). */
inline constexpr int appIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

struct AppIcon
{
    juce::String svg; // the drawing with every placeholder filled: a plain SVG document
    struct Rendering
    {
        int size = 0;
        juce::Image image;
    };
    std::vector<Rendering> renderings; // one per entry of appIconSizes
};

/** Fills and renders the icon. Fails on a drawing that is not square or holds text (the scalable
    icon is drawn by the desktop, without the generator's fonts). */
bool renderAppIcon (const ArtSources& sources, AppIcon& out, juce::String& error);
} // namespace dolm::art
