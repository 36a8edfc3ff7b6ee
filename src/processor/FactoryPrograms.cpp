/*
 * Builds a fixed list of host programs from the library's factory categories, in their scan order,
 * and answers lookups by index or by category and preset name.
 */
#include "processor/FactoryPrograms.h"

namespace dolm
{
FactoryPrograms::FactoryPrograms (const PresetLibrary& library)
{
    for (const auto& category : library.getCategories())
    {
        // User categories are skipped, so program indices count factory presets only.
        if (category.isUser)
            continue;
        for (const auto& entry : category.presets)
            programs.push_back ({ category.displayName, entry.name, category.displayName + "/" + entry.name,
                                  juce::File (entry.path) });
    }
}

const FactoryPrograms::Program* FactoryPrograms::get (int index) const noexcept
{
    return index >= 0 && index < size() ? &programs[(size_t) index] : nullptr;
}

int FactoryPrograms::indexOf (const juce::String& category, const juce::String& preset) const noexcept
{
    // Linear search; the first program whose names both match wins.
    for (size_t i = 0; i < programs.size(); ++i)
        if (programs[i].category == category && programs[i].preset == preset)
            return (int) i;
    return -1;
}
} // namespace dolm
