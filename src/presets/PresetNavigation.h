#pragma once

#include "presets/PresetLibrary.h"

#include <optional>

namespace dolm
{
/** A preset's place in the library. */
struct PresetLocation
{
    int category = -1;
    int preset = -1;

    bool operator== (const PresetLocation& other) const noexcept
    {
        return category == other.category && preset == other.preset;
    }
};

/** The previous/next arrows of the preset bar step through the library in order, across
    categories, starting from the current preset. A target may name an empty category's first or
    last slot; setCurrentPreset then refuses it and the current preset is simply loaded again.

    Message thread. */
bool canGoPrevious (const PresetLibrary&);
bool canGoNext (const PresetLibrary&);

/** Where the arrows lead; nothing when the arrow is disabled. */
std::optional<PresetLocation> previousPresetLocation (const PresetLibrary&);
std::optional<PresetLocation> nextPresetLocation (const PresetLibrary&);
} // namespace dolm
