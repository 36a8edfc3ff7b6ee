#pragma once

// The MIDI Tuning Standard's system-exclusive messages: single-note tuning changes (real time,
// and with bank select in both forms), bulk tuning dumps (non-real-time, also accepted in real
// time) and scale/octave tunings (1- and 2-byte forms).
//
// There is one tuning; the device ID, tuning program, bank and channel mask are not consulted
// (a scale/octave message applies when it names any channel). Any thread; no allocation.

#include "tuning/TuningTable.h"

#include <array>
#include <cstdint>

namespace dolm
{
struct MidiTuningResult
{
    bool applied = false;   // a tuning message that changed the table (possibly to equal values)
    bool realTime = false;  // sounding notes follow at once
    std::array<uint32_t, 4> changedKeys {};

    bool changed (int key) const noexcept { return (changedKeys[(size_t) (key & 127) >> 5] >> (key & 31) & 1u) != 0; }
};

/** Applies a system-exclusive message to `table` if it is a tuning message. `data` holds the
    bytes between F0 and F7 (as juce::MidiMessage::getSysExData gives them). Anything else, and
    any malformed or truncated tuning message, leaves the table alone. */
MidiTuningResult applyMidiTuningMessage (const uint8_t* data, int size, TuningTable& table) noexcept;

/** The frequency of the standard's three-byte key form: semitone `xx` plus `yy zz` in units of
    1/16384 semitone, on equal temperament with A4 at 440 Hz. */
double midiTuningFrequency (int xx, int yy, int zz) noexcept;
} // namespace dolm
