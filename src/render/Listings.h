#pragma once

#include <juce_core/juce_core.h>

namespace dolm
{
class PresetLibrary;

/** What `dolm-render --list-presets` prints: every category of the library in order, each
    followed by its presets written the way --preset takes them ("Category/Name"). */
juce::String listPresets (const PresetLibrary&);

/** What `dolm-render --list-parameters` prints: one line per parameter with the name --set takes,
    its range and default in the units --set takes, and the unit (blank where the value is a plain
    amount or fraction). */
juce::String listParameters();
} // namespace dolm
