/*
 * Renders artwork with the framework's software renderer. Faces loads the three font files once,
 * and text runs later find them by family name. renderDrawing draws a resolved drawing's SVG
 * shapes and then its text runs at a given scale. renderCatalogue first checks that the recipes
 * and the artwork catalogue name the same images, then renders each catalogued image at 1x and 2x;
 * encodePng turns an image into PNG bytes.
 */
#include "ArtRenderer.h"

#include "editor/ArtworkCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm::art
{
namespace
{
    // An empty file counts as unreadable as well as one that cannot be read; only that failure
    // writes to error.
    juce::Typeface::Ptr loadFace (const juce::File& file, juce::String& error)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.getSize() == 0)
        {
            error = "cannot read font " + file.getFullPathName();
            return nullptr;
        }
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
} // namespace

bool Faces::load (const juce::File& fontFolder, juce::String& error)
{
    // All three loads are tried even after one fails, so error holds the message of the last
    // unreadable file.
    regular = loadFace (fontFolder.getChildFile ("OverpassRegular.ttf"), error);
    semiBold = loadFace (fontFolder.getChildFile ("OverpassSemiBold.ttf"), error);
    mono = loadFace (fontFolder.getChildFile ("OverpassMonoSemiBold.ttf"), error);
    return regular != nullptr && semiBold != nullptr && mono != nullptr;
}

juce::Typeface::Ptr Faces::find (const juce::String& family) const
{
    // Exact, case-sensitive matches; any other family gives null, and drawTextRun then fails.
    if (family == "Overpass")
        return regular;
    if (family == "Overpass SemiBold")
        return semiBold;
    if (family == "Overpass Mono")
        return mono;
    return nullptr;
}

bool drawTextRun (juce::Graphics& g, const TextRun& run, const Faces& faces, juce::String& error)
{
    auto face = faces.find (run.family);
    if (face == nullptr)
    {
        error = "text \"" + run.text + "\": unknown font family " + run.family;
        return false;
    }
    // Font sizes are em sizes, as in SVG; the framework's font height is ascent + descent.
    juce::Font font (face);
    // The point height sets the em size; getHeight() then returns the font's ascent plus descent.
    font = font.withPointHeight (run.size);
    if (run.letterSpacing != 0.0f)
        font.setExtraKerningFactor (run.letterSpacing / font.getHeight());

    // The extra kerning also follows the last character; it is not part of the text's width.
    float width = font.getStringWidthFloat (run.text) - run.letterSpacing;
    // A run wider than maxWidth is squeezed: maxWidth 100 and width 125 give a scale of 0.8. The
    // width is then measured again, with the trailing spacing scaled by the same amount.
    if (run.maxWidth > 0 && width > run.maxWidth)
    {
        font.setHorizontalScale (run.maxWidth / width);
        width = font.getStringWidthFloat (run.text) - run.letterSpacing * font.getHorizontalScale();
    }

    juce::GlyphArrangement glyphs;
    // The glyphs start at run.x on the baseline run.y. The anchor shift then moves all of them,
    // since a count of -1 means every glyph. Any anchor other than "middle" or "end" leaves the
    // run starting at x.
    glyphs.addLineOfText (font, run.text, run.x, run.y);
    float shift = 0;
    if (run.anchor == "middle")
        shift = -0.5f * width;
    else if (run.anchor == "end")
        shift = -width;
    glyphs.moveRangeOfGlyphs (0, -1, shift, 0);

    g.setColour (run.colour);
    glyphs.draw (g);
    return true;
}

juce::Image renderDrawing (const ResolvedDrawing& drawing, int width, int height, float scale,
                           const Faces& faces, juce::String& error)
{
    // The size rounds to whole pixels, so a 48-wide drawing at scale 0.5 gives 24. The image
    // starts cleared to transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // After this transform the shapes and text runs are drawn in design pixels.
    g.addTransform (juce::AffineTransform::scale (scale));

    if (auto shapes = juce::Drawable::createFromSVG (*drawing.shapes))
        shapes->draw (g, 1.0f);
    else
    {
        error = "the SVG reader rejected the drawing";
        // An invalid image signals failure; callers check isValid() and read error.
        return {};
    }
    // Text is drawn after the shapes so it lies on top; the first run that fails stops the render.
    for (auto& run : drawing.texts)
        if (! drawTextRun (g, run, faces, error))
            return {};
    return image;
}

bool renderCatalogue (const ArtSources& sources, const Faces& faces, std::vector<RenderedImage>& out,
                      juce::String& error)
{
    // The two passes check both directions: every recipe must name a catalogued image, and then
    // every catalogued image must have a recipe.
    for (auto& recipe : sources.recipes())
        if (artwork::findArtwork (recipe.image.toRawUTF8()) == nullptr)
        {
            error = "images.txt names " + recipe.image + ", which the artwork catalogue does not list";
            return false;
        }

    for (auto& entry : artwork::catalogue)
    {
        const auto* recipe = sources.findRecipe (entry.name);
        if (recipe == nullptr)
        {
            error = juce::String ("no recipe in images.txt for ") + entry.name;
            return false;
        }
        ResolvedDrawing drawing;
        if (! sources.resolve (*recipe, drawing, error))
            return false;
        RenderedImage rendered { entry.name, entry.width, entry.height, {}, {} };
        rendered.single = renderDrawing (drawing, entry.width, entry.height, 1, faces, error);
        rendered.twice = renderDrawing (drawing, entry.width, entry.height, 2, faces, error);
        // The error of the failing render gets the image name in front of it; images already
        // rendered stay in out.
        if (! rendered.single.isValid() || ! rendered.twice.isValid())
        {
            error = juce::String (entry.name) + ": " + error;
            return false;
        }
        out.push_back (std::move (rendered));
    }
    return true;
}

// The image is written into a memory stream and its bytes are returned.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
} // namespace dolm::art
