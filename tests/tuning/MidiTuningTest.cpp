#include "tuning/MidiTuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dolm
{
namespace
{
using Bytes = std::vector<uint8_t>;

MidiTuningResult send (const Bytes& message, TuningTable& table)
{
    return applyMidiTuningMessage (message.data(), (int) message.size(), table);
}

double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

/** The three-byte key form of a note `cents` above key `note` of equal temperament. */
void appendKeyForm (Bytes& out, int note, double cents)
{
    const double semitones = note + cents / 100.0;
    const int whole = (int) std::floor (semitones);
    const int fraction = (int) std::lround ((semitones - whole) * 16384.0);
    out.insert (out.end(), { (uint8_t) whole, (uint8_t) (fraction >> 7), (uint8_t) (fraction & 0x7f) });
}

TEST (MidiTuning, SingleNoteChangeMovesExactlyTheAddressedKeys)
{
    auto table = TuningTable::equalTemperament();
    const auto before = table;

    // Real time, tuning program 0: E4 to 13.69 cents below its equal-tempered pitch, G4 to B4.
    Bytes message { 0x7f, 0x7f, 0x08, 0x02, 0x00, 2 };
    message.push_back (64);
    appendKeyForm (message, 64, -13.69);
    message.push_back (67);
    appendKeyForm (message, 71, 0.0);
    const auto result = send (message, table);

    EXPECT_TRUE (result.applied);
    EXPECT_TRUE (result.realTime);
    EXPECT_NEAR (centsBetween (table.frequency (64), before.frequency (64)), -13.69, 0.01);
    EXPECT_NEAR (table.frequency (67), before.frequency (71), 1e-9);
    for (int key = 0; key < 128; ++key)
    {
        EXPECT_EQ (result.changed (key), key == 64 || key == 67) << key;
        if (key != 64 && key != 67)
        {
            EXPECT_EQ (table.frequency (key), before.frequency (key)) << key;
        }
    }
    EXPECT_FALSE (table.equalSteps);
}

TEST (MidiTuning, BankFormsNoChangeAndBulkDump)
{
    auto table = TuningTable::equalTemperament();

    // Non-real-time with bank select: applied, but not for sounding notes.
    Bytes withBank { 0x7e, 0x00, 0x08, 0x07, 0x00, 0x00, 1, 60 };
    appendKeyForm (withBank, 60, 50.0);
    auto result = send (withBank, table);
    EXPECT_TRUE (result.applied);
    EXPECT_FALSE (result.realTime);
    EXPECT_NEAR (centsBetween (table.frequency (60), 261.6255653), 50.0, 0.01);

    // 7F 7F 7F leaves a key alone.
    const double kept = table.frequency (60);
    result = send ({ 0x7f, 0x7f, 0x08, 0x02, 0x00, 1, 60, 0x7f, 0x7f, 0x7f }, table);
    EXPECT_FALSE (result.changed (60));
    EXPECT_EQ (table.frequency (60), kept);

    // Bulk dump: every key 10 cents sharp, with its checksum.
    Bytes dump { 0x7e, 0x10, 0x08, 0x01, 0x05 };
    for (char c : std::string ("Ten cents sharp "))
        dump.push_back ((uint8_t) c);
    for (int key = 0; key < 128; ++key)
        appendKeyForm (dump, key, 10.0);
    uint8_t checksum = 0;
    for (auto b : dump)
        checksum ^= b;
    dump.push_back (checksum & 0x7f);

    auto wrongSum = dump;
    wrongSum.back() ^= 1;
    auto before = table;
    EXPECT_FALSE (send (wrongSum, table).applied);
    EXPECT_EQ (table.hz, before.hz);

    result = send (dump, table);
    EXPECT_TRUE (result.applied);
    EXPECT_FALSE (result.realTime);
    for (int key = 0; key < 127; ++key)
        EXPECT_NEAR (centsBetween (table.frequency (key), 440.0 * std::pow (2.0, (key - 69) / 12.0)), 10.0, 0.01) << key;
}

TEST (MidiTuning, OctaveTuningMovesEveryKeyOfAClass)
{
    auto table = TuningTable::equalTemperament();
    // 1-byte form, all channels: E 14 cents flat, everything else unchanged (64 = 0 cents).
    Bytes message { 0x7f, 0x7f, 0x08, 0x08, 0x03, 0x7f, 0x7f };
    for (int pc = 0; pc < 12; ++pc)
        message.push_back (pc == 4 ? 64 - 14 : 64);
    EXPECT_TRUE (send (message, table).applied);
    EXPECT_NEAR (centsBetween (table.frequency (52), 440.0 * std::pow (2.0, (52 - 69) / 12.0)), -14.0, 1e-9);
    EXPECT_NEAR (table.frequency (69), 440.0, 1e-9);
}

TEST (MidiTuning, OctaveTuningMovesEachClassByItsCentsInBothForms)
{
    // Twelve different offsets, C to B, every one exactly representable in both forms: the
    // 1-byte form counts whole cents from 64, the 2-byte form 100/8192 cent steps from 0x2000.
    const double offsets[12] = { -64.0, -50.0, -25.0, -12.0, -1.0, 0.0, 1.0, 12.0, 25.0, 50.0, 63.0, 7.0 };
    const double fineOffsets[12] = { -100.0, -75.0, -50.0, -12.5, -0.78125, 0.0, 0.78125, 12.5, 25.0, 50.0, 75.0,
                                     99.98779296875 };
    struct Case { const char* name; uint8_t form; const double* cents; };
    for (const auto& c : { Case { "1-byte", 0x08, offsets }, Case { "2-byte", 0x09, fineOffsets } })
    {
        // Real time, naming channels 15 and 16.
        Bytes message { 0x7f, 0x7f, 0x08, c.form, 0x03, 0x00, 0x00 };
        for (int pc = 0; pc < 12; ++pc)
        {
            if (c.form == 0x08)
            {
                message.push_back ((uint8_t) (64 + (int) c.cents[pc]));
            }
            else
            {
                const int value = 0x2000 + (int) std::lround (c.cents[pc] * 81.92);
                message.push_back ((uint8_t) (value >> 7));
                message.push_back ((uint8_t) (value & 0x7f));
            }
        }

        auto table = TuningTable::equalTemperament();
        const auto result = send (message, table);
        EXPECT_TRUE (result.applied) << c.name;
        EXPECT_TRUE (result.realTime) << c.name;
        for (int key = 0; key < 128; ++key)
        {
            const double equal = 440.0 * std::pow (2.0, (key - 69) / 12.0);
            EXPECT_NEAR (centsBetween (table.frequency (key), equal), c.cents[key % 12], 1e-6) << c.name << ", key " << key;
            EXPECT_TRUE (result.changed (key)) << c.name << ", key " << key;
        }
    }
}

TEST (MidiTuning, OtherAndBrokenMessagesChangeNothing)
{
    const Bytes cases[] = {
        {},
        { 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00 },              // another maker's message
        { 0x7e, 0x7f, 0x09, 0x01 },                                 // general MIDI on
        { 0x7f, 0x7f, 0x08, 0x02, 0x00, 3, 60, 0x3c, 0x00 },        // promises three changes, holds part of one
        { 0x7e, 0x7f, 0x08, 0x02, 0x00, 1, 60, 0x3d, 0x00, 0x00 },  // single-note change is real time only
        { 0x7e, 0x7f, 0x08, 0x01, 0x00, 0x41 },                     // bulk dump cut short
        { 0x7f, 0x7f, 0x08, 0x02, 0x00, 1, 60, 0x90, 0x00, 0x00 },  // a status byte inside
        { 0x7f, 0x7f, 0x08, 0x08, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, // no channel
    };
    for (const auto& message : cases)
    {
        auto table = TuningTable::equalTemperament();
        const auto result = send (message, table);
        EXPECT_FALSE (result.applied);
        EXPECT_EQ (table.hz, TuningTable::equalTemperament().hz);
        EXPECT_TRUE (table.equalSteps);
    }
}
} // namespace
} // namespace dolm
