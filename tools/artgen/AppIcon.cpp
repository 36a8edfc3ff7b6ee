/*
 * Builds the application icon from one drawing. It fills the placeholders into out.svg and
 * resolves the drawing, then rejects it if it holds text or is not square. It then renders one
 * image for each entry of appIconSizes.
 */
#include "AppIcon.h"

#include "ArtRenderer.h"

namespace dolm::art
{
bool renderAppIcon (const ArtSources& sources, AppIcon& out, juce::String& error)
{
    const Recipe recipe { "app_icon", appIconDrawing, {} };
    ResolvedDrawing drawing;
    if (! sources.substitute (recipe, out.svg, error) || ! sources.resolve (recipe, drawing, error))
        return false;
    if (! drawing.texts.empty())
    {
        error = juce::String (appIconDrawing) + ": the icon must not hold text";
        return false;
    }
    const int width = drawing.shapes->getIntAttribute ("width"), height = drawing.shapes->getIntAttribute ("height");
    if (width <= 0 || width != height)
    {
        error = juce::String (appIconDrawing) + ": the icon must be square, with width and height set";
        return false;
    }

    const Faces noFaces;
    // Cleared first so the renderings match this call only; a failed render returns with a partial
    // list.
    out.renderings.clear();
    for (int size : appIconSizes)
    {
        // The scale is size over design width: a 256-wide drawing at size 16 gives 0.0625. With
        // text ruled out, no faces are needed.
        auto image = renderDrawing (drawing, width, height, (float) size / (float) width, noFaces, error);
        if (! image.isValid())
            return false;
        out.renderings.push_back ({ size, image });
    }
    return true;
}
} // namespace dolm::art
