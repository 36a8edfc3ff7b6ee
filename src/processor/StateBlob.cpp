/*
 * Converts processor state to and from a little-endian blob of 65 float parameter words, int32
 * setting words, optional preset-identity words and an optional tuning chunk. writeState and
 * readState go through StateTarget and follow the same word order. readState corrects whatever it
 * reads, while checkState follows that order only to reject anything writeState would not produce.
 * applyStartupState picks the first state of a new instance and applies it through readState.
 */
#include "processor/StateBlob.h"

#include "params/ParameterTable.h"
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "resources/Resources.h"

#include <cmath>
#include <cstring>

namespace dolm
{
namespace
{
void appendWord (juce::MemoryBlock& block, uint32_t w)
{
    // Least significant byte first, whatever the machine's byte order.
    const uint8_t bytes[4] { (uint8_t) w, (uint8_t) (w >> 8), (uint8_t) (w >> 16), (uint8_t) (w >> 24) };
    block.append (bytes, 4);
}

void appendInt (juce::MemoryBlock& block, int32_t v) { appendWord (block, (uint32_t) v); }

void appendFloat (juce::MemoryBlock& block, float v)
{
    uint32_t w;
    // memcpy keeps the float's bit pattern; a cast would convert the value instead.
    std::memcpy (&w, &v, 4);
    appendWord (block, w);
}

/** Sequential little-endian words; a word cut short by the end of the blob reads as 0. */
class WordReader
{
public:
    WordReader (const void* data, size_t numBytes) : bytes (static_cast<const uint8_t*> (data)), size (numBytes) {}

    bool hasMore() const noexcept { return position < size; }

    uint32_t readWord() noexcept
    {
        // position never exceeds size, so this cannot underflow. With fewer than 4 bytes left, the
        // rest is skipped and hasMore turns false: for size 6, the second read returns 0 and
        // leaves position at 6.
        if (size - position < 4)
        {
            position = size;
            return 0;
        }
        const auto* p = bytes + position;
        position += 4;
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    int32_t readInt() noexcept { return (int32_t) readWord(); }

    float readFloat() noexcept
    {
        const auto w = readWord();
        float v;
        std::memcpy (&v, &w, 4);
        return v;
    }

private:
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;
};

int indexOrZero (int32_t value, int count) noexcept
{
    // Negative or too-large values both fall back to index 0; for example, reverb 7 with 6 types
    // gives 0.
    return juce::isPositiveAndBelow (value, count) ? (int) value : 0;
}

/** The tuning chunk after the fixed words, or the default tuning when there is none. */
TuningSettings readTuning (const void* data, size_t size)
{
    TuningSettings tuning;
    // A blob of 312 bytes or fewer carries no chunk and yields the default tuning. How much
    // fromChunk consumed is ignored here.
    if (size > StateBlob::tuningOffset)
        TuningSettings::fromChunk (static_cast<const uint8_t*> (data) + StateBlob::tuningOffset,
                                   size - StateBlob::tuningOffset, tuning);
    return tuning;
}

bool isControllerSourceCode (int32_t code) noexcept
{
    return code >= -2 && code <= 127;
}

void selectPresetByHashes (PresetLibrary& library, int32_t categoryHash, int32_t presetHash)
{
    // Names are compared by hash only, so the first preset whose two hashes match is selected.
    library.selectFirstMatching ([=] (const juce::String& category, const juce::String& preset) {
        return nameHash (category) == categoryHash && nameHash (preset) == presetHash;
    });
}
} // namespace

void writeState (juce::MemoryBlock& destination, bool fromPresetManager, const StateTarget& target)
{
    juce::MemoryBlock blob;

    // 65 floats take 260 bytes, and the ten setting words below bring the blob to 300 bytes
    // (StateBlob::size).
    for (int i = 0; i < (int) StateBlob::numParameterWords; ++i)
        appendFloat (blob, target.getParameterValue (i));

    appendInt (blob, target.getLegatoMode() ? 1 : 0);
    appendInt (blob, target.getReverbType());
    for (int lfo = 0; lfo < 4; ++lfo)
        appendInt (blob, target.getLfoShape (lfo));
    appendInt (blob, target.getVoiceType());
    appendInt (blob, target.getCtrlSource (1));
    appendInt (blob, target.getCtrlSource (2));
    appendInt (blob, target.getRoomType());

    const auto& library = target.getPresetLibrary();
    // Only the host form names the current preset, which brings the blob to 308 bytes.
    if (const auto current = library.getCurrentPreset(); ! fromPresetManager && current.valid)
    {
        appendInt (blob, nameHash (library.getCategoryDisplayName (current.categoryIndex)));
        appendInt (blob, nameHash (current.name));
    }

    if (const auto tuning = target.getTuning(); ! tuning.isDefault())
    {
        // Without preset words (300 bytes), the placeholders 0 and 1 bring it to 308. The spare
        // word then gives 312, so the chunk always starts at tuningOffset.
        if (blob.getSize() == StateBlob::size)
        {
            appendInt (blob, 0); // no current preset, as in the built-in state
            appendInt (blob, 1);
        }
        appendInt (blob, 0); // spare
        const auto chunk = tuning.toChunk();
        blob.append (chunk.data(), chunk.size());
    }

    // The blob is built separately so that the size test above counts only this state's bytes, not
    // what destination already held.
    destination.append (blob.getData(), blob.getSize());
}

void readState (const void* data, size_t size, bool fromPresetManager, StateTarget& target)
{
    if (data == nullptr || size == 0)
        return;

    WordReader in (data, size);

    // A short blob stops the loop, and the remaining parameters keep their values. A non-finite
    // value is skipped rather than clamped.
    for (int i = 0; i < (int) StateBlob::numParameterWords && in.hasMore(); ++i)
    {
        // Values from unknown sources: a parameter never leaves 0..1 and never becomes NaN.
        const float value = in.readFloat();
        if (std::isfinite (value))
            target.setParameterValueNotifyingHost (i, juce::jlimit (0.0f, 1.0f, value));
    }

    // A missing word reads as 0, which means legato off; the setter is called only on a change, as
    // it requires.
    if (const bool legato = in.readWord() != 0; legato != target.getLegatoMode())
        target.setLegatoMode (legato);

    // Reverb, LFO shapes and voice type are always applied, as 0 once the blob has run out.
    target.applyReverbType (indexOrZero (in.readInt(), StateBlob::numReverbTypes));

    std::array<int, 4> shapes {};
    for (auto& shape : shapes)
        shape = indexOrZero (in.readInt(), StateBlob::numLfoShapes);
    target.applyLfoShapes (shapes);

    target.setVoiceType (indexOrZero (in.readInt(), StateBlob::numVoiceTypes));

    // Both words are read even in the preset-manager form, so the room word that follows stays at
    // its position.
    if (in.hasMore())
    {
        const auto ctrl1 = in.readInt();
        const auto ctrl2 = in.readInt();
        if (! fromPresetManager)
        {
            // A code that no source can have would leave the control deaf: keep the current one.
            if (isControllerSourceCode (ctrl1))
                target.setCtrlSource (1, ctrl1);
            if (isControllerSourceCode (ctrl2))
                target.setCtrlSource (2, ctrl2);
        }
    }

    if (in.hasMore())
        target.setRoomType (indexOrZero (in.readInt(), StateBlob::numRoomTypes));

    if (! fromPresetManager && in.hasMore())
    {
        const auto categoryHash = in.readInt();
        const auto presetHash = in.readInt();
        selectPresetByHashes (target.getPresetLibrary(), categoryHash, presetHash);
    }

    // This uses the whole blob rather than the reader, so the chunk is found at byte 312. A blob
    // without one resets any earlier tuning to the default.
    target.applyTuning (readTuning (data, size));

    target.stateChanged();
}

juce::String checkState (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return "it is empty";
    // Past 312 bytes, fromChunk must consume the tail exactly; for 320 bytes that is 8 bytes. The
    // tuning must also build a table.
    if (size > StateBlob::largestSize)
    {
        if (size % 4 != 0) // the writer pads its chunk to whole words
            return juce::String ((juce::int64) size) + " bytes is not the size of a state";
        TuningSettings tuning;
        const auto* tail = static_cast<const uint8_t*> (data) + StateBlob::tuningOffset;
        if (TuningSettings::fromChunk (tail, size - StateBlob::tuningOffset, tuning) != size - StateBlob::tuningOffset)
            return juce::String ((juce::int64) size) + " bytes is not the size of a state";
        TuningTable table;
        if (const auto problem = tuning.buildTable (table); ! problem.empty())
            return "the tuning does not read: " + juce::String (problem);
        if (tuning.isDefault()) // a default tuning is never written: a blob that carries one is foreign
            return "the tuning chunk holds the default tuning";
        // The preset and spare words of a tuned blob are then left unchecked, like those of a
        // 312-byte blob.
        size = StateBlob::largestSize; // the fixed words are checked below
    }
    // The smallest accepted blob is 260 bytes; 258 bytes, for example, fails the whole-word test.
    if (size % 4 != 0 || size < StateBlob::numParameterWords * 4)
        return juce::String ((juce::int64) size) + " bytes is not the size of a state";

    WordReader in (data, size);
    for (size_t i = 0; i < StateBlob::numParameterWords; ++i)
        if (const float value = in.readFloat(); ! (value >= 0.0f && value <= 1.0f))
            return "the value of \"" + juce::String (parameterTable[i].name) + "\" is not in 0..1";

    struct Setting { const char* name; int32_t lowest, highest; };
    // In the order writeState writes them: ten words after the parameters.
    const Setting settings[] = {
        { "legato", 0, 1 }, { "reverb type", 0, StateBlob::numReverbTypes - 1 },
        { "pitch LFO shape", 0, StateBlob::numLfoShapes - 1 }, { "vowel LFO shape", 0, StateBlob::numLfoShapes - 1 },
        { "dynamics LFO shape", 0, StateBlob::numLfoShapes - 1 }, { "gain LFO shape", 0, StateBlob::numLfoShapes - 1 },
        { "voice type", 0, StateBlob::numVoiceTypes - 1 }, { "Ctrl 1 source", -2, 127 }, { "Ctrl 2 source", -2, 127 },
        { "room type", 0, StateBlob::numRoomTypes - 1 },
    };
    for (const auto& setting : settings)
    {
        // The remaining settings are then not checked.
        if (! in.hasMore())
            break; // a short blob: the reader takes the missing words as 0
        if (const auto word = in.readInt(); word < setting.lowest || word > setting.highest)
            return "the " + juce::String (setting.name) + " " + juce::String (word) + " is out of range";
    }
    return {};
}

void applyStartupState (StateTarget& target)
{
    auto& library = target.getPresetLibrary();
    // Read in the preset-manager form, so the controller sources stay as they are and the preset
    // selected here stays current.
    if (library.selectPresetByName ("General", "Mixed Voices"))
    {
        const auto current = library.getCurrentPreset();
        if (const auto bytes = library.readPresetFile (current.categoryIndex, current.presetIndex))
        {
            if (const auto payload = unwrapPresetData (*bytes))
            {
                readState (payload->data, payload->size, true, target);
                return;
            }
        }
    }

    // The built-in default also sets the controller sources and the room; its preset words match
    // no library preset, so no preset is current afterwards.
    const auto fallback = lookupResource (ResourceNames::defaultState);
    // The host form also applies its controller sources and room type.
    readState (fallback.data, fallback.size, false, target);
}
} // namespace dolm
