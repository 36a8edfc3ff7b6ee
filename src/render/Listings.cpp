#include "render/Listings.h"

#include "params/ParameterTable.h"
#include "presets/PresetLibrary.h"

namespace dolm
{
namespace
{
/** The unit of a parameter's host value, where it has one. */
juce::String unitOf (int index)
{
    switch (index)
    {
        case Param::pitchLfoRate: case Param::vowelLfoRate:
        case Param::dynamicsLfoRate: case Param::gainLfoRate: return "Hz";
        case Param::pitchBendAttack: case Param::ctrl1Attack: case Param::ctrl2Attack: return "s";
        case Param::pitchBendRange: return "semitones, whole";
        case Param::numVoices: return "unison layers, rounded";
        case Param::spatialType: return "0 Random pan, 1 Panorama, 2 Dubbing pan";
        default: return {};
    }
}

juce::String number (float value)
{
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
         << juce::String ("Default").paddedRight (' ', 9) << "Unit\n";
    for (const auto& row : parameterTable)
    {
        const auto line = juce::String (row.name).paddedRight (' ', 30)
                        + (number (row.min) + " .. " + number (row.max)).paddedRight (' ', 14)
                        + number (row.defaultValue).paddedRight (' ', 9) + unitOf (row.index);
        text << line.trimEnd() << "\n";
    }
    return text;
}
} // namespace dolm
