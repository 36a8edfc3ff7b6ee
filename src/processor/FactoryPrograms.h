#pragma once

#include "presets/PresetLibrary.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace dolm
{
/** The factory presets as the host's programs: one per factory preset, in the preset browser's
    order, each named "Category/Name".

    The list is taken once, from the library's scan at construction (message thread), and never
    changes afterwards: hosts ask for the program count and names on threads of their own, and
    the indices they store in their sessions must keep their meaning while the plug-in lives.
    Every reading call is therefore safe on any thread. */
class FactoryPrograms
{
public:
    struct Program
    {
        juce::String category; // the category's display name, as the browser shows it
        juce::String preset;   // the preset's display name
        juce::String name;     // "Category/Name"
        juce::File file;
    };

    explicit FactoryPrograms (const PresetLibrary& library);

    int size() const noexcept { return (int) programs.size(); }

    /** Null when index is out of range. */
    const Program* get (int index) const noexcept;

    /** The program of a library preset named so, or -1 (no factory preset has these names). */
    int indexOf (const juce::String& category, const juce::String& preset) const noexcept;

private:
    std::vector<Program> programs;
};
} // namespace dolm
