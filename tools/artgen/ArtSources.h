#pragma once

// The readable artwork sources: a palette of named colours, a recipe per image (which SVG drawing
// it comes from and with which settings) and the SVG drawings themselves, written with {name}
// placeholders that the palette and the recipe fill in.

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>

namespace dolm::art
{
/** Named opaque colours, plus the text/surface pairs whose contrast must stay readable. */
struct Palette
{
    std::map<juce::String, juce::Colour> colours;
    struct ContrastPair
    {
        juce::String text, surface;
    };
    std::vector<ContrastPair> contrastPairs;

    /** Lines "name #RRGGBB" and "contrast <text colour> <surface colour>"; '#' starts a comment
        when it follows white space or starts the line. */
    static bool parse (const juce::String& source, Palette& out, juce::String& error);
};

/** One image: its name, the SVG drawing it is made from and the settings the drawing reads. */
struct Recipe
{
    juce::String image;
    juce::String drawing;
    std::map<juce::String, juce::String> settings;

    /** Lines "image drawing.svg key=value key="value with spaces" ...". */
    static bool parseAll (const juce::String& source, std::vector<Recipe>& out, juce::String& error);
};

/** A line of text of a drawing, drawn by the generator itself (with the embedded faces). */
struct TextRun
{
    juce::String text;
    float x = 0, y = 0; // start of the baseline, before the anchor is applied
    juce::String family;
    float size = 10;          // em size in design pixels
    float letterSpacing = 0;  // extra design pixels after every character
    float maxWidth = 0;       // data-max-width: narrowed (never widened) to fit; 0 = no limit
    juce::String anchor;      // "start", "middle" or "end"
    juce::Colour colour;
    juce::Colour surface;     // what the text is read against (data-on)
    bool hasSurface = false;
    bool contrastExempt = false; // data-contrast="exempt": faces of disabled buttons
};

/** A drawing with its placeholders filled in, split into shapes (for the framework's SVG reader)
    and text runs (drawn afterwards, on top). */
struct ResolvedDrawing
{
    std::unique_ptr<juce::XmlElement> shapes;
    std::vector<TextRun> texts;
};

class ArtSources
{
public:
    /** Reads palette.txt and images.txt from the folder; the SVG drawings are read on demand. */
    bool load (const juce::File& folder, juce::String& error);

    const Palette& palette() const noexcept { return colours; }
    const std::vector<Recipe>& recipes() const noexcept { return allRecipes; }
    const Recipe* findRecipe (const juce::String& image) const;

    /** The SVG text of a recipe with every {placeholder} replaced: recipe settings first (a
        setting whose value names a palette colour becomes that colour), then palette colours. */
    bool substitute (const Recipe& recipe, juce::String& svg, juce::String& error) const;

    bool resolve (const Recipe& recipe, ResolvedDrawing& out, juce::String& error) const;

private:
    juce::File folder;
    Palette colours;
    std::vector<Recipe> allRecipes;
};

/** WCAG relative luminance and contrast ratio. */
double relativeLuminance (juce::Colour colour) noexcept;
double contrastRatio (juce::Colour a, juce::Colour b) noexcept;

/** "#RRGGBB" (or "#AARRGGBB"); false for anything else. */
bool parseHexColour (const juce::String& text, juce::Colour& out);
} // namespace dolm::art
