#pragma once

#include "ArtSources.h"

namespace dolm::art
{
/** The embedded Overpass faces, by the family names the drawings use: "Overpass",
    "Overpass SemiBold" and "Overpass Mono". */
class Faces
{
public:
    bool load (const juce::File& fontFolder, juce::String& error);
    juce::Typeface::Ptr find (const juce::String& family) const;

private:
    juce::Typeface::Ptr regular, semiBold, mono;
};

/** Renders a resolved drawing at `scale` times its design size (width x height, rounded to whole
    pixels) with the framework's software renderer: shapes through the SVG reader, then the text
    runs on top. */
juce::Image renderDrawing (const ResolvedDrawing& drawing, int width, int height, float scale,
                           const Faces& faces, juce::String& error);

/** Draws one text run into a context whose coordinates are design pixels. */
bool drawTextRun (juce::Graphics& g, const TextRun& run, const Faces& faces, juce::String& error);

/** Design size, recipe and both renderings of every catalogued image. */
struct RenderedImage
{
    juce::String name;
    int width = 0, height = 0;
    juce::Image single, twice;
};

/** Renders every image of the artwork catalogue; fails on a catalogued image without recipe and
    on a recipe for an image the catalogue does not list. */
bool renderCatalogue (const ArtSources& sources, const Faces& faces, std::vector<RenderedImage>& out,
                      juce::String& error);

/** PNG bytes of an image (the framework's writer stores no time or text chunks). */
juce::MemoryBlock encodePng (const juce::Image& image);
} // namespace dolm::art
