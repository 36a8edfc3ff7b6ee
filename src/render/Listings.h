#pragma once

#include <juce_core/juce_core.h>

namespace dolm
{
class PresetLibrary;

/** What `dolm-render --list-presets` prints: every category of the library in order, each
    followed by its presets written the way --preset takes them ("Category/Name"). */
juce::String listPresets (const PresetLibrary&);

/** What `dolm-render --list-parameters` prints: one line per parameter with the name --set takes,
    its range and default as the plain numbers --set takes, the unit of its text, and what its
    values read as (the text --set also takes, as hosts and the editor show it). */
juce::String listParameters();
} // namespace dolm
