/*
 * Decides whether the preset bar's previous and next arrows are enabled and where they lead,
 * stepping from the library's current preset through each category in order and crossing into the
 * neighbouring category at either end. Each location function checks its can-go test first, so it
 * returns nothing exactly when that arrow is disabled.
 */
#include "presets/PresetNavigation.h"

namespace dolm
{
namespace
{
int sizeOf (const PresetLibrary& library, int c)
{
    auto* category = library.getCategory (c);
    return category != nullptr ? (int) category->presets.size() : 0;
}
} // namespace

bool canGoPrevious (const PresetLibrary& library)
{
    const auto& current = library.getCurrentPreset();
    // Previous is disabled only without a valid current preset or at slot 0 of category 0.
    return current.valid && ! (current.categoryIndex <= 0 && current.presetIndex <= 0);
}

bool canGoNext (const PresetLibrary& library)
{
    const auto& current = library.getCurrentPreset();
    if (! current.valid)
        return false;

    const int c = current.categoryIndex, i = current.presetIndex, n = library.getNumCategories();
    const bool moreInThisCategory = i < sizeOf (library, c) - 1;
    if (c >= n - 1)
        return moreInThisCategory;
    // When the next category is the last, it counts only if non-empty: with three categories,
    // current (1, 2) of three presets and an empty last one, next is disabled.
    if (c == n - 2)
        return moreInThisCategory || sizeOf (library, n - 1) > 0;
    return true;
}

std::optional<PresetLocation> previousPresetLocation (const PresetLibrary& library)
{
    if (! canGoPrevious (library))
        return std::nullopt;

    const auto& current = library.getCurrentPreset();
    if (current.presetIndex > 0)
        return PresetLocation { current.categoryIndex, current.presetIndex - 1 };
    const int c = current.categoryIndex - 1;
    return PresetLocation { c, sizeOf (library, c) - 1 };
}

std::optional<PresetLocation> nextPresetLocation (const PresetLibrary& library)
{
    if (! canGoNext (library))
        return std::nullopt;

    const auto& current = library.getCurrentPreset();
    if (current.presetIndex >= sizeOf (library, current.categoryIndex) - 1)
        return PresetLocation { current.categoryIndex + 1, 0 };
    return PresetLocation { current.categoryIndex, current.presetIndex + 1 };
}
} // namespace dolm
