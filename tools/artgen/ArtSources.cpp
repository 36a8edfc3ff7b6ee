/*
 * Reads the artwork sources. The palette and image-recipe text files are parsed line by line
 * through stripComment and splitFields, and drawings are loaded only when a recipe is substituted
 * or resolved. substitute fills each {key} of a drawing from the recipe's settings, then from the
 * palette. resolve parses the filled text as XML and moves each text element out of the tree into
 * TextRun values, carrying down style attributes inherited from enclosing groups. load must
 * succeed first, since the other methods read the folder, palette and recipes it stores.
 */
#include "ArtSources.h"

#include <cmath>

namespace dolm::art
{
namespace
{
    // Returns the line cut before the first '#' that starts the line or follows white space and
    // whose word does not parse as a hex colour. For "accent #FF8800 # warm" the first '#' starts
    // a colour and is kept, and the line is cut at the second, leaving "accent #FF8800 ". A '#'
    // inside a word such as "a#b" never starts a comment.
    juce::String stripComment (const juce::String& line)
    {
        // '#' also starts colour values, so only a '#' at the start or after white space that is
        // not followed by a hex colour is a comment.
        for (int i = 0; i < line.length(); ++i)
        {
            if (line[i] != '#' || (i > 0 && ! juce::CharacterFunctions::isWhitespace (line[i - 1])))
                continue;
            // Only the text up to the next space is tested, so a colour followed by more words is
            // still recognised.
            auto word = line.substring (i).upToFirstOccurrenceOf (" ", false, false).trim();
            juce::Colour ignored;
            if (! parseHexColour (word, ignored))
                return line.substring (0, i);
        }
        return line;
    }

    /** Splits on white space, keeping key="quoted values" together (quotes removed). */
    juce::StringArray splitFields (const juce::String& line)
    {
        juce::StringArray fields;
        juce::String current;
        bool quoted = false;
        for (auto c : line)
        {
            if (c == '"')
                quoted = ! quoted;
            else if (! quoted && juce::CharacterFunctions::isWhitespace (c))
            {
                if (current.isNotEmpty())
                    fields.add (current);
                current.clear();
            }
            else
                current += c;
        }
        // Flushes the last field, which has no trailing white space to end it.
        if (current.isNotEmpty())
            fields.add (current);
        return fields;
    }

    // Converts an 8-bit sRGB channel to linear light: small values scale linearly, larger ones
    // follow the 2.4-power curve, so 0 gives 0 and 255 gives 1.
    double channelLuminance (juce::uint8 value) noexcept
    {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    }

    /** Text attributes as written on the element or inherited from its groups. */
    struct TextStyle
    {
        // Attribute name to raw string; with only ever stores the eight names it lists.
        std::map<juce::String, juce::String> values;

        // Returns a copy in which attributes present on e override the inherited ones, so the
        // nearest enclosing element wins; attributes not listed are not inherited.
        TextStyle with (const juce::XmlElement& e) const
        {
            TextStyle inner = *this;
            for (auto* name : { "font-family", "font-size", "letter-spacing", "text-anchor", "fill",
                                "fill-opacity", "data-on", "data-contrast" })
                if (e.hasAttribute (name))
                    inner.values[name] = e.getStringAttribute (name);
            return inner;
        }

        juce::String get (const char* name, const juce::String& fallback) const
        {
            auto it = values.find (name);
            return it != values.end() ? it->second : fallback;
        }

        // A missing attribute gives fallback; a present but non-numeric value gives whatever
        // getFloatValue makes of it.
        float number (const char* name, float fallback) const
        {
            auto it = values.find (name);
            return it != values.end() ? it->second.getFloatValue() : fallback;
        }
    };

    // Fills run from the element and its inherited style, with defaults Overpass, size 10, anchor
    // "start" and black fill. x, y, opacity, data-max-width and transform come from the element
    // itself, not from the style. Returns false with a message naming the text on a non-hex fill
    // or data-on, or on any transform.
    bool readTextRun (const juce::XmlElement& e, const TextStyle& style, TextRun& run, juce::String& error)
    {
        run.text = e.getAllSubText().trim();
        run.x = (float) e.getDoubleAttribute ("x");
        run.y = (float) e.getDoubleAttribute ("y");
        run.family = style.get ("font-family", "Overpass").unquoted();
        run.size = style.number ("font-size", 10);
        run.letterSpacing = style.number ("letter-spacing", 0);
        run.anchor = style.get ("text-anchor", "start");
        run.maxWidth = (float) e.getDoubleAttribute ("data-max-width", 0.0);
        // Element opacity and inherited fill-opacity multiply: opacity="0.5" inside a group with
        // fill-opacity="0.6" gives alpha 0.3 on the fill colour.
        const float opacity = (float) e.getDoubleAttribute ("opacity", 1.0) * style.number ("fill-opacity", 1);
        if (! parseHexColour (style.get ("fill", "#000000"), run.colour))
        {
            error = "text \"" + run.text + "\": fill must be a palette colour";
            return false;
        }
        run.colour = run.colour.withMultipliedAlpha (opacity);
        // The mere presence of data-on sets hasSurface, and then its value must parse as a colour.
        run.hasSurface = style.values.count ("data-on") > 0;
        if (run.hasSurface && ! parseHexColour (style.get ("data-on", {}), run.surface))
        {
            error = "text \"" + run.text + "\": data-on must be a palette colour";
            return false;
        }
        run.contrastExempt = style.get ("data-contrast", {}) == "exempt";
        if (e.hasAttribute ("transform"))
        {
            error = "text \"" + run.text + "\": transforms on text are not supported";
            return false;
        }
        return true;
    }

    // Walks the tree depth first, removing each text element (with whatever it contains) and
    // appending its run in document order. Other elements are recursed into with their attributes
    // merged into the style. Stops at the first failing run, leaving earlier removals in place.
    bool extractText (juce::XmlElement& parent, const TextStyle& inherited, std::vector<TextRun>& runs,
                      juce::String& error)
    {
        for (auto* child = parent.getFirstChildElement(); child != nullptr;)
        {
            // next is taken before any removal because removeChildElement with true deletes child.
            auto* next = child->getNextElement();
            const auto style = inherited.with (*child);
            if (child->hasTagNameIgnoringNamespace ("text"))
            {
                TextRun run;
                if (! readTextRun (*child, style, run, error))
                    return false;
                runs.push_back (run);
                parent.removeChildElement (child, true);
            }
            else if (! extractText (*child, style, runs, error))
                return false;
            child = next;
        }
        return true;
    }
} // namespace

// Accepts '#' plus six or eight hex digits, ignoring surrounding white space. Six digits get full
// alpha, so "#FF8800" becomes 0xFFFF8800; eight digits are read as AARRGGBB.
bool parseHexColour (const juce::String& text, juce::Colour& out)
{
    const auto t = text.trim();
    if (! t.startsWithChar ('#') || (t.length() != 7 && t.length() != 9)
        || ! t.substring (1).containsOnly ("0123456789abcdefABCDEF"))
        return false;
    const auto value = (juce::uint32) t.substring (1).getHexValue64();
    out = t.length() == 7 ? juce::Colour (0xff000000u | value) : juce::Colour (value);
    return true;
}

// Weighted sum of the linearised channels; alpha is ignored, so white gives 1 and black 0.
double relativeLuminance (juce::Colour c) noexcept
{
    return 0.2126 * channelLuminance (c.getRed()) + 0.7152 * channelLuminance (c.getGreen())
           + 0.0722 * channelLuminance (c.getBlue());
}

// Argument order does not matter, since lighter goes over darker, each offset by 0.05: white on
// black gives 1.05 / 0.05 = 21, and equal colours give 1.
double contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const double la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// Appends to out rather than replacing it. A line "contrast a b" with exactly three fields is a
// contrast pair, and every other non-empty line must be a name and an opaque hex colour. A
// repeated name overwrites the earlier colour.
bool Palette::parse (const juce::String& source, Palette& out, juce::String& error)
{
    int lineNumber = 0;
    for (auto line : juce::StringArray::fromLines (source))
    {
        ++lineNumber;
        auto fields = splitFields (stripComment (line));
        if (fields.isEmpty())
            continue;
        if (fields[0] == "contrast" && fields.size() == 3)
        {
            out.contrastPairs.push_back ({ fields[1], fields[2] });
            continue;
        }
        juce::Colour colour;
        if (fields.size() != 2 || ! parseHexColour (fields[1], colour) || ! colour.isOpaque())
        {
            error = "palette line " + juce::String (lineNumber) + ": expected \"name #RRGGBB\"";
            return false;
        }
        out.colours[fields[0]] = colour;
    }
    // Pairs are checked only after all lines are read, so a pair may name colours defined further
    // down.
    for (auto& pair : out.contrastPairs)
        if (out.colours.count (pair.text) == 0 || out.colours.count (pair.surface) == 0)
        {
            error = "palette: contrast pair names an unknown colour: " + pair.text + " / " + pair.surface;
            return false;
        }
    return true;
}

// Each non-empty line gives one recipe: an image name, a drawing ending in .svg, then key=value
// settings split at the first '=', so "label=a=b" stores key label with value "a=b". A repeated
// key keeps its last value, while an image name already present in out is an error.
bool Recipe::parseAll (const juce::String& source, std::vector<Recipe>& out, juce::String& error)
{
    int lineNumber = 0;
    for (auto line : juce::StringArray::fromLines (source))
    {
        ++lineNumber;
        auto fields = splitFields (stripComment (line));
        if (fields.isEmpty())
            continue;
        if (fields.size() < 2 || ! fields[1].endsWith (".svg"))
        {
            error = "images line " + juce::String (lineNumber) + ": expected \"image drawing.svg key=value...\"";
            return false;
        }
        Recipe recipe { fields[0], fields[1], {} };
        for (int i = 2; i < fields.size(); ++i)
        {
            if (! fields[i].containsChar ('='))
            {
                error = "images line " + juce::String (lineNumber) + ": setting without '=': " + fields[i];
                return false;
            }
            recipe.settings[fields[i].upToFirstOccurrenceOf ("=", false, false)] =
                fields[i].fromFirstOccurrenceOf ("=", false, false);
        }
        for (auto& earlier : out)
            if (earlier.image == recipe.image)
            {
                error = "images line " + juce::String (lineNumber) + ": " + recipe.image + " has a recipe already";
                return false;
            }
        out.push_back (std::move (recipe));
    }
    return true;
}

// Resets folder, palette and recipes before reading, so a reload never mixes old and new entries.
// Both files must exist; the palette is parsed first, and images.txt is not parsed if that fails.
bool ArtSources::load (const juce::File& sourceFolder, juce::String& error)
{
    folder = sourceFolder;
    colours = {};
    allRecipes.clear();
    const auto paletteFile = folder.getChildFile ("palette.txt");
    const auto imagesFile = folder.getChildFile ("images.txt");
    if (! paletteFile.existsAsFile() || ! imagesFile.existsAsFile())
    {
        error = "no palette.txt or images.txt in " + folder.getFullPathName();
        return false;
    }
    return Palette::parse (paletteFile.loadFileAsString(), colours, error)
           && Recipe::parseAll (imagesFile.loadFileAsString(), allRecipes, error);
}

// Linear search; the pointer points into allRecipes and is valid until the next load.
const Recipe* ArtSources::findRecipe (const juce::String& image) const
{
    for (auto& recipe : allRecipes)
        if (recipe.image == image)
            return &recipe;
    return nullptr;
}

// Copies the drawing text, replacing each {key} in one left-to-right pass, and inserted values are
// not scanned again. E.g. with setting fill=accent and palette accent #FF8800, both "{fill}" and
// "{accent}" become "#FF8800", while size=12 turns "{size}" into "12". A key with neither a
// setting nor a palette colour is an error.
bool ArtSources::substitute (const Recipe& recipe, juce::String& svg, juce::String& error) const
{
    const auto file = folder.getChildFile (recipe.drawing);
    if (! file.existsAsFile())
    {
        error = recipe.image + ": no drawing " + recipe.drawing;
        return false;
    }
    const auto source = file.loadFileAsString();
    // Writes six hex digits with no alpha byte; palette colours are opaque.
    auto colourText = [] (juce::Colour c) { return "#" + c.toDisplayString (false); };

    juce::String result;
    for (int pos = 0;;)
    {
        const int open = source.indexOfChar (pos, '{');
        if (open < 0)
        {
            result += source.substring (pos);
            break;
        }
        // The key is everything up to the next '}', so braces do not nest.
        const int close = source.indexOfChar (open, '}');
        if (close < 0)
        {
            error = recipe.drawing + ": unclosed '{'";
            return false;
        }
        result += source.substring (pos, open);
        const auto key = source.substring (open + 1, close);
        auto setting = recipe.settings.find (key);
        juce::String value;
        if (setting != recipe.settings.end())
        {
            auto named = colours.colours.find (setting->second);
            value = named != colours.colours.end() ? colourText (named->second) : setting->second;
        }
        else if (auto named = colours.colours.find (key); named != colours.colours.end())
            value = colourText (named->second);
        else
        {
            error = recipe.image + " (" + recipe.drawing + "): nothing fills {" + key + "}";
            return false;
        }
        result += value;
        pos = close + 1;
    }
    svg = result;
    return true;
}

// Substitutes, parses the result and requires an svg root. Then it moves the text runs out of the
// shape tree, so shapes keep only what the SVG reader draws. texts starts empty, and extraction
// errors are prefixed with the image and drawing names.
bool ArtSources::resolve (const Recipe& recipe, ResolvedDrawing& out, juce::String& error) const
{
    juce::String svg;
    if (! substitute (recipe, svg, error))
        return false;
    out.shapes = juce::parseXML (svg);
    if (out.shapes == nullptr || ! out.shapes->hasTagNameIgnoringNamespace ("svg"))
    {
        error = recipe.image + " (" + recipe.drawing + "): not an SVG document";
        return false;
    }
    out.texts.clear();
    // The root's own attributes are not added to the style; inheritance starts from its children.
    if (! extractText (*out.shapes, {}, out.texts, error))
    {
        error = recipe.image + " (" + recipe.drawing + "): " + error;
        return false;
    }
    return true;
}
} // namespace dolm::art
