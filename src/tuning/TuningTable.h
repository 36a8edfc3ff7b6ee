#pragma once

// The frequency each of the 128 MIDI keys sings, and whether it sings at all.
//
// Plain data (trivially copyable) so that it can be handed to the audio thread whole and copied
// there; building one happens on the message thread, reading on the audio thread.

#include "tuning/ScalaFiles.h"

#include <array>
#include <cstdint>
#include <string>

namespace dolm
{
struct TuningTable
{
    static constexpr int numKeys = 128;

    std::array<double, numKeys> hz {};
    std::array<uint32_t, 4> silentBits {}; // keys that a keyboard mapping leaves unmapped
    /** Twelve equal steps per octave: the pitch wheel bends by the plain exponential. */
    bool equalSteps = true;

    /** Twelve-tone equal temperament with A4 (key 69) at `a4` Hz. */
    static TuningTable equalTemperament (double a4 = 440.0) noexcept;

    /** `scale` on the keyboard by `mapping`; every frequency is then scaled by a4 / 440, so the
        reference pitch moves a Scala tuning as it moves equal temperament. Keys outside the
        mapping's first..last range keep equal temperament. Returns an empty string, or one line
        naming the problem (the table is unchanged then). */
    std::string buildFromScala (const ScalaScale& scale, const KeyboardMapping& mapping, double a4 = 440.0);

    double frequency (int key) const noexcept { return hz[(size_t) (key & 127)]; }
    bool isSilent (int key) const noexcept
    {
        return key >= 0 && key < numKeys && (silentBits[(size_t) key >> 5] >> (key & 31) & 1u) != 0;
    }
    void setFrequency (int key, double frequency) noexcept;

    /** The ratio that moves `key` by `keys` (fractional, either way) along this tuning: the
        frequency of the fractional key, interpolated in log frequency between neighbouring keys
        (extended beyond 0..127 by the outermost step), over the key's own. */
    double bendRatio (int key, double keys) const noexcept;

    /** Lowest and highest frequency a table may hold; anything else is limited to them. */
    static constexpr double minFrequency = 1.0, maxFrequency = 20000.0;

private:
    double log2At (double fractionalKey) const noexcept;
    void setSilent (int key, bool silent) noexcept;
};
} // namespace dolm
