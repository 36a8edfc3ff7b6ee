/*
 * Decodes MIDI Tuning Standard sysex bodies into a TuningTable. applyMidiTuningMessage refuses
 * anything that is not all 7-bit bytes with the tuning sub-ID, then dispatches on the sub-ID byte
 * to a decoder. The decoder writes frequencies into the table and records each key it writes in a
 * 128-bit mask. A decoder whose message is too short, or whose checksum is wrong, returns before
 * writing anything.
 */
#include "tuning/MidiTuning.h"

#include <cmath>

namespace dolm
{
namespace
{
constexpr uint8_t nonRealTime = 0x7e, realTime = 0x7f, tuningSubId = 0x08;
constexpr uint8_t bulkDump = 0x01, singleNote = 0x02, singleNoteWithBank = 0x07;
constexpr uint8_t octave1Byte = 0x08, octave2Byte = 0x09;

bool allDataBytes (const uint8_t* data, int size) noexcept
{
    for (int i = 0; i < size; ++i)
        if (data[i] > 0x7f)
            return false;
    return true;
}

void mark (MidiTuningResult& r, int key) noexcept
{
    // Sets bit key & 31 of word key / 32: key 69 sets bit 5 of word 2.
    r.changedKeys[(size_t) key >> 5] |= 1u << (key & 31);
}

/** One key in the three-byte form; 7F 7F 7F means "no change". */
void setKey (TuningTable& table, MidiTuningResult& r, int key, const uint8_t* xyz) noexcept
{
    if (xyz[0] == 0x7f && xyz[1] == 0x7f && xyz[2] == 0x7f)
        return;
    table.setFrequency (key, midiTuningFrequency (xyz[0], xyz[1], xyz[2]));
    mark (r, key);
}

MidiTuningResult singleNoteChanges (const uint8_t* list, int bytesLeft, TuningTable& table) noexcept
{
    MidiTuningResult r;
    const int count = list[0];
    // Needs the count byte plus four bytes per change (a key and three tuning bytes); a shorter
    // list writes nothing.
    if (bytesLeft < 1 + 4 * count)
        return r;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* change = list + 1 + 4 * i;
        setKey (table, r, change[0], change + 1);
    }
    r.applied = true;
    return r;
}

MidiTuningResult bulkTuningDump (const uint8_t* data, int size, TuningTable& table) noexcept
{
    // header (5) + name (16) + 128 keys (384) + checksum
    constexpr int expected = 5 + 16 + 3 * 128 + 1;
    MidiTuningResult r;
    if (size < expected)
        return r;
    // The checksum is the XOR of every byte before it, kept to seven bits.
    uint8_t checksum = 0;
    for (int i = 0; i < expected - 1; ++i)
        checksum ^= data[i];
    if ((checksum & 0x7f) != data[expected - 1])
        return r;

    for (int key = 0; key < 128; ++key)
        setKey (table, r, key, data + 21 + 3 * key);
    r.applied = true;
    return r;
}

MidiTuningResult octaveTuning (const uint8_t* data, int size, bool twoBytes, TuningTable& table) noexcept
{
    MidiTuningResult r;
    const int bytesPerClass = twoBytes ? 2 : 1;
    if (size < 7 + 12 * bytesPerClass)
        return r;
    if ((data[4] | data[5] | data[6]) == 0) // no channel named
        return r;

    double cents[12];
    for (int pc = 0; pc < 12; ++pc)
    {
        const uint8_t* v = data + 7 + bytesPerClass * pc;
        // Two-byte values are 14-bit with 8192 as zero, scaled to about ±100 cents (0 gives -100).
        // One-byte values are cents around 64.
        cents[pc] = twoBytes ? ((v[0] << 7 | v[1]) - 8192) * (100.0 / 8192.0) : v[0] - 64.0;
    }
    for (int key = 0; key < 128; ++key)
    {
        // Every key is rewritten from equal temperament: key 69 with an offset of 0 stays at 440
        // Hz.
        table.setFrequency (key, 440.0 * std::pow (2.0, (key - 69 + cents[key % 12] / 100.0) / 12.0));
        mark (r, key);
    }
    r.applied = true;
    return r;
}
} // namespace

double midiTuningFrequency (int xx, int yy, int zz) noexcept
{
    // Example: 45 40 00 is semitone 69 plus 8192/16384, half a semitone, about 452.9 Hz.
    const double semitones = (xx & 0x7f) + (double) (((yy & 0x7f) << 7) | (zz & 0x7f)) / 16384.0;
    return 440.0 * std::pow (2.0, (semitones - 69.0) / 12.0);
}

MidiTuningResult applyMidiTuningMessage (const uint8_t* data, int size, TuningTable& table) noexcept
{
    if (data == nullptr || size < 5 || ! allDataBytes (data, size))
        return {};
    if ((data[0] != nonRealTime && data[0] != realTime) || data[2] != tuningSubId)
        return {};

    MidiTuningResult r;
    switch (data[3])
    {
        case bulkDump:
            r = bulkTuningDump (data, size, table);
            break;
        case singleNote:
            // The plain single-note form is taken only in real time. Its list starts after the
            // tuning program byte; the bank form's list starts after both the bank and program
            // bytes.
            if (data[0] == realTime && size >= 6)
                r = singleNoteChanges (data + 5, size - 5, table);
            break;
        case singleNoteWithBank:
            if (size >= 7)
                r = singleNoteChanges (data + 6, size - 6, table);
            break;
        case octave1Byte:
        case octave2Byte:
            r = octaveTuning (data, size, data[3] == octave2Byte, table);
            break;
        default:
            break;
    }
    // True only when a decoder accepted the message and it arrived as real time.
    r.realTime = r.applied && data[0] == realTime;
    return r;
}
} // namespace dolm
