#pragma once

#include "presets/PresetFormat.h"

#include <juce_core/juce_core.h>

namespace dolm::test
{
/** A payload whose bytes say which preset it is (never starting with "vroM"). */
inline juce::MemoryBlock payloadOf (size_t size, uint8_t mark)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (mark + i % 7);
    return block;
}

inline juce::MemoryBlock wrapped (const juce::MemoryBlock& payload)
{
    return wrapPresetData (payload.getData(), payload.getSize());
}

/** Writes bytes to a file, creating its folders. */
inline juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

inline juce::MemoryBlock readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace dolm::test
