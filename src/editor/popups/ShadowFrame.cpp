/*
 * Paints a pop-up's drop shadow from eight images, loaded once in the constructor, by stretching
 * each image into its own slice of the given bounds.
 */
#include "editor/popups/ShadowFrame.h"

#include "editor/widgets/EditorImages.h"

namespace dolm
{
ShadowFrame::ShadowFrame()
{
    const char* names[] = { "modal_shadow_N", "modal_shadow_NE", "modal_shadow_E", "modal_shadow_SE",
                            "modal_shadow_S", "modal_shadow_SW", "modal_shadow_W", "modal_shadow_NW" };
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i] = loadEditorImage (names[i]);
}

void ShadowFrame::paint (juce::Graphics& g, juce::Rectangle<int> bounds) const
{
    // c is the corner size: corners stay c × c while the edges stretch over what is left, clamped
    // at zero when the bounds are smaller than two corners.
    constexpr float c = 11.0f;
    const auto b = bounds.toFloat();
    const float x0 = b.getX(), y0 = b.getY(), x1 = b.getRight() - c, y1 = b.getBottom() - c;
    const float innerW = juce::jmax (0.0f, b.getWidth() - 2 * c), innerH = juce::jmax (0.0f, b.getHeight() - 2 * c);

    // The order must match pieces and the constructor's names. For bounds of 100 × 50 at the
    // origin, N is at (11, 0) and 78 × 11, and E is at (89, 11) and 11 × 28.
    const juce::Rectangle<float> areas[] = {
        { x0 + c, y0, innerW, c }, // N
        { x1, y0, c, c },          // NE
        { x1, y0 + c, c, innerH }, // E
        { x1, y1, c, c },          // SE
        { x0 + c, y1, innerW, c }, // S
        { x0, y1, c, c },          // SW
        { x0, y0 + c, c, innerH }, // W
        { x0, y0, c, c },          // NW
    };
    for (size_t i = 0; i < pieces.size(); ++i)
        drawImageInto (g, pieces[i], areas[i]);
}
} // namespace dolm
