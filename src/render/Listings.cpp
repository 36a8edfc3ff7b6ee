/*
 * Builds the two text listings of the render tool. Presets are listed category by category from
 * the library, and parameters as one line per row of the parameter table. Each parameter line
 * joins fixed-width columns for name, range, default and unit with a free column of value texts,
 * made by the same text conversion hosts use.
 */
#include "render/Listings.h"

#include "params/ParameterText.h"
#include "presets/PresetLibrary.h"

namespace dolm
{
namespace
{
/** What the values read as: every step by name for a stepped parameter, otherwise the text at
    both ends of the range; then the default's text. */
juce::String textsOf (const ParameterInfo& row)
{
    juce::StringArray steps;
    // Only parameters with one to three steps are spelled out step by step, at min, min + 1 and so
    // on. For example, min 0 with 3 steps reads the values 0, 1 and 2. A parameter with more
    // steps, or a continuous one, shows only the texts at its two ends.
    if (row.steps() > 0 && row.steps() <= 3)
        for (int step = 0; step < row.steps(); ++step)
            steps.add (valueToText (row.index, row.min + (float) step));
    const auto range = steps.isEmpty() ? valueToText (row.index, row.min) + " .. " + valueToText (row.index, row.max)
                                       : steps.joinIntoString (", ");
    return range + " (default " + valueToText (row.index, row.defaultValue) + ")";
}

juce::String number (float value)
{
    // Three decimals, then trailing zeros and a trailing point are dropped. So 0.5 becomes "0.500"
    // and then "0.5", and 2 becomes "2.000", then "2.", then "2".
    return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

juce::String listPresets (const PresetLibrary& library)
{
    juce::String text;
    for (const auto& category : library.getCategories())
    {
        text << category.displayName << (category.isUser ? " (user)" : "") << "\n";
        for (const auto& preset : category.presets)
            text << "  " << category.displayName << "/" << preset.name << "\n";
    }
    return text;
}

juce::String listParameters()
{
    juce::String text;
    text << juce::String ("Name").paddedRight (' ', 30) << juce::String ("Range").paddedRight (' ', 14)
         << juce::String ("Default").paddedRight (' ', 9) << juce::String ("Unit").paddedRight (' ', 11)
         << "Reads as\n";
    for (const auto& row : parameterTable)
    {
        const auto line = juce::String (row.name).paddedRight (' ', 30)
                        + (number (row.min) + " .. " + number (row.max)).paddedRight (' ', 14)
                        + number (row.defaultValue).paddedRight (' ', 9)
                        + juce::String (unitOf (row.index)).paddedRight (' ', 11) + textsOf (row);
        text << line.trimEnd() << "\n";
    }
    return text;
}
} // namespace dolm
