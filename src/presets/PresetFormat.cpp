/*
 * Reads, validates and builds preset file bytes, and derives display names, hashes and file-name
 * checks from text. readPresetFileBytes caps the read at PresetFormat::maxFileSize,
 * unwrapPresetData decides whether bytes are a wrapped or a raw preset, and wrapPresetData writes
 * the header that unwrapPresetData checks. A block it produces therefore passes whenever its
 * payload is not empty. The name helpers share splitKeepingEmpty, which keeps empty pieces so that
 * doubled separators survive a split and rejoin.
 */
#include "presets/PresetFormat.h"

#include <cstring>

namespace dolm
{
namespace
{
uint32_t readUint32LE (const uint8_t* p) noexcept
{
    // Little-endian: the bytes 10 00 00 00 give 16.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

/** Splits at every occurrence of the separator, keeping empty pieces ("a__b" -> a, "", b). */
juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    auto start = text.getCharPointer();
    // The loop ends only at the terminator, and the piece before it is always added, so an empty
    // text yields one empty piece and "a_" yields "a" and "".
    for (auto p = start;; ++p)
    {
        if (p.isEmpty() || *p == separator)
        {
            pieces.add (juce::String (start, p));
            if (p.isEmpty())
                break;
            start = p + 1;
        }
    }
    return pieces;
}

bool isReservedDeviceName (const juce::String& name)
{
    // Windows refuses these as file names whatever follows the first dot.
    const auto base = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    // Only COM1 to COM9 and LPT1 to LPT9 count: "com3.txt" gives the base "COM3", while "COM0"
    // fails the digit test and "COM10" fails the length test.
    return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT"))
           && base.getLastCharacter() >= '1' && base.getLastCharacter() <= '9';
}
} // namespace

std::optional<juce::MemoryBlock> readPresetFileBytes (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    const auto size = in.getTotalLength();
    // The cap also keeps the int cast of the read length below within range.
    if (size < 0 || size > PresetFormat::maxFileSize)
        return std::nullopt;

    juce::MemoryBlock bytes ((size_t) size);
    // An empty file yields an empty block, which unwrapPresetData later refuses.
    if (size > 0 && in.read (bytes.getData(), (int) size) != (int) size)
        return std::nullopt;
    return bytes;
}

std::optional<PresetPayload> unwrapPresetData (const void* data, size_t size) noexcept
{
    // Fewer than four bytes cannot hold the four bytes compared against the magic.
    if (data == nullptr || size <= 3)
        return std::nullopt;

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (std::memcmp (bytes, PresetFormat::magic, 4) == 0)
    {
        // The size field at offset 12 must equal the whole length, so a truncated or padded
        // wrapped file fails. A header with no payload is exactly 16 bytes and fails too.
        if (size <= PresetFormat::headerSize || readUint32LE (bytes + 12) != size)
            return std::nullopt;
        return PresetPayload { bytes + PresetFormat::headerSize, size - PresetFormat::headerSize };
    }

    if (size != PresetFormat::rawSize)
        return std::nullopt;
    return PresetPayload { bytes, size };
}

juce::MemoryBlock wrapPresetData (const void* payload, size_t size)
{
    // A 312-byte payload gives a total of 328, stored as 48 01 00 00.
    const auto total = (uint32_t) (PresetFormat::headerSize + size);
    const uint8_t sizeField[4] { (uint8_t) total, (uint8_t) (total >> 8), (uint8_t) (total >> 16),
                                 (uint8_t) (total >> 24) };

    juce::MemoryBlock block;
    block.append (PresetFormat::magic, 8);
    block.append (PresetFormat::formatWord, 4);
    block.append (sizeField, 4);
    if (size > 0)
        block.append (payload, size);
    return block;
}

int32_t nameHash (const juce::String& text) noexcept
{
    uint32_t h = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        h = 31u * h + (uint32_t) *p;
    return (int32_t) h;
}

juce::String presetDisplayName (const juce::String& fileName, bool keepWhole)
{
    juce::String name = fileName;

    if (! keepWhole)
    {
        // With keepWhole false, "a_b_c.x" drops only "a" and rejoins to "b_c.x" before the
        // extension is removed.
        auto pieces = splitKeepingEmpty (fileName, '_');
        if (pieces.size() < 2)
            return "Unknown name";
        pieces.remove (0);
        name = pieces.joinIntoString ("_");
    }

    auto pieces = splitKeepingEmpty (name, '.');
    if (pieces.size() < 2)
        return name;
    pieces.remove (pieces.size() - 1);
    // Joining with no separator is what removes the remaining dots.
    return pieces.joinIntoString ({});
}

bool isSafePresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || name == "." || name == "..")
        return false;

    // Leaves room for the extension and a temporary-file decoration within 255 bytes.
    if (name.getNumBytesAsUTF8() > 200)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Any character below 0x20 is a control character; the listed characters are refused as
        // file-name characters on Windows.
        if (c < 0x20 || c == 0x7f || juce::String ("<>:\"/\\|?*").containsChar (c))
            return false;
    }

    // Some file systems silently drop a trailing dot or space, which would save under another name.
    const auto last = name.getLastCharacter();
    if (last == '.' || last == ' ')
        return false;

    return ! isReservedDeviceName (name);
}
} // namespace dolm
