#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace dolm
{
/** The preset file format and the naming rules shared by the library, the controller, the state
    code and the build-time preset compiler.

    A preset file is either raw (exactly 312 bytes of state) or wrapped: a 16-byte header
    ("vroM7eqZ", the format word 00 00 00 01, the int32 little-endian total size) followed by a
    state blob of any length. Apart from the file reader, all functions are pure and may run on
    any thread. */
namespace PresetFormat
{
    inline constexpr const char* extension = "dolmpreset";
    inline constexpr const char* fileWildcard = "*.dolmpreset";
    inline constexpr const char* magic = "vroM7eqZ";
    inline constexpr uint8_t formatWord[4] { 0, 0, 0, 1 };
    inline constexpr size_t headerSize = 16;
    inline constexpr size_t rawSize = 312;

    /** Files above this size are never read: no state is anywhere near it, and reading whatever a
        user happens to pick in full would be pointless and slow. */
    inline constexpr int64_t maxFileSize = 1 << 20;
} // namespace PresetFormat

/** The whole content of a (would-be) preset file; nothing when it is missing, a folder, larger
    than PresetFormat::maxFileSize or cannot be read in full. Message thread (file I/O). */
std::optional<juce::MemoryBlock> readPresetFileBytes (const juce::File&);

/** A validated preset payload: a view into the bytes it was unwrapped from. */
struct PresetPayload
{
    const void* data = nullptr;
    size_t size = 0;
};

/** The one validity rule for preset bytes (scan, load, import, start-up). A block that starts
    with "vroM" is wrapped and valid only when longer than 16 bytes and its size field equals
    its length; anything else is valid only as a raw 312-byte blob. */
std::optional<PresetPayload> unwrapPresetData (const void* data, size_t size) noexcept;
inline std::optional<PresetPayload> unwrapPresetData (const juce::MemoryBlock& block) noexcept
{
    return unwrapPresetData (block.getData(), block.getSize());
}

/** The header followed by the payload: the form in which presets are saved and exported. */
juce::MemoryBlock wrapPresetData (const void* payload, size_t size);

/** The 31-multiplier hash of a text's Unicode code points, with 32-bit wrap-around; the empty
    text hashes to 0. Identifies categories and presets inside host state. */
int32_t nameHash (const juce::String& text) noexcept;

/** The name shown for a preset or category file name.
    Unless keepWhole, the part up to the first "_" is an ordering prefix and dropped (a name
    without "_" is "Unknown name"); then every "." is removed together with the last
    dot-separated piece (the extension): "03_Soft Choir.dolmpreset" -> "Soft Choir",
    "My.Take.dolmpreset" kept whole -> "MyTake". */
juce::String presetDisplayName (const juce::String& fileName, bool keepWhole);

/** True when a name typed by the user can safely become the file name "<name>.dolmpreset" in a
    single folder: not empty or blank, not "." or "..", no path separators, no control
    characters, none of  < > : " / \ | ? *, no trailing dot or space, not a reserved device name,
    and short enough for common file systems. */
bool isSafePresetName (const juce::String& name);
} // namespace dolm
