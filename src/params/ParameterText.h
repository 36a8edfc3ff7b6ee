#pragma once

// Every parameter in its own words: the unit a host shows beside it, its value as text (the
// formats of the editor's read-out) and text read back into a value, for the kinds of
// ValueText in the parameter table. The plain value here is the host parameter's own, linear
// in the table's range. Any thread (the functions allocate strings, so not the audio thread).

#include "params/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace dolm
{
/** The unit a host shows beside parameter `index` ("s", "dB", "%", "Hz"); empty where the
    value is a name or a plain count. */
const char* unitOf (int index) noexcept;

/** Plain value to text, as the editor's read-out shows it: "0.20 s", "-1.94 dB", "Panorama". */
juce::String valueToText (int index, float plainValue);

/** Text to plain value, accepting what a person types: the number with or without its unit
    ("-6 dB", "-6", "-inf"), another unit of the same quantity ("250 ms" or "0.25 s"), a step's
    name ("panorama"), "50%". The result is limited to the parameter's range; nothing when the
    text is no value of this parameter. */
std::optional<float> textToValue (int index, const juce::String& text);

/** The names of the "Spatial Type" steps, in order. */
inline constexpr const char* spatialTypeNames[] = { "Random pan", "Panorama", "Dubbing pan" };
} // namespace dolm
