#pragma once

// What the user chooses about tuning: the mode, the reference pitch, the glide of pure
// intonation and the Scala files (kept as their text, so a saved state needs no files).
//
// Message thread (or the host's state thread); these allocate.

#include "tuning/TuningTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dolm
{
enum class TuningMode : int32_t
{
    equal = 0, // twelve-tone equal temperament
    scala = 1, // the loaded ".scl" scale on the ".kbm" mapping (or the standard mapping)
    pure = 2,  // equal temperament, chords retuned to pure intervals as they are held
};

struct TuningSettings
{
    static constexpr double defaultA4 = 440.0, minA4 = 415.0, maxA4 = 466.0;
    static constexpr double defaultGlideSeconds = 0.2, maxGlideSeconds = 2.0;

    TuningMode mode = TuningMode::equal;
    double a4 = defaultA4;
    double glideSeconds = defaultGlideSeconds; // pure intonation: how long a note takes to settle
    std::string scaleName, scaleText;          // empty text: no scale loaded
    std::string mappingName, mappingText;      // empty text: the standard mapping

    /** Everything at its default: equal temperament at 440 Hz, no files. A state holding this
        is written exactly as before tuning existed. */
    bool isDefault() const noexcept;

    bool operator== (const TuningSettings&) const noexcept;
    bool operator!= (const TuningSettings& o) const noexcept { return ! (*this == o); }

    /** The reference pitch and glide limited to their ranges (NaN gives the default). */
    static double limitA4 (double hz) noexcept;
    static double limitGlide (double seconds) noexcept;

    /** The table these settings sing with. Returns an empty string, or one line naming what is
        wrong with the files (then `table` is unchanged). The scale and mapping are read only in
        Scala mode; "scala" without a scale is an error. */
    std::string buildTable (TuningTable& table) const;

    /** Checks a scale or mapping text; empty string when it reads. */
    static std::string checkScale (const std::string& text);
    static std::string checkMapping (const std::string& text);

    //==============================================================================
    /** The settings as a tagged chunk of little-endian words, as state blobs carry them. */
    std::vector<uint8_t> toChunk() const;

    /** Reads a chunk written by toChunk from the start of `data`. Returns the chunk's length in
        bytes, or 0 when `data` does not start with one (then `settings` is unchanged). Limits
        the reference pitch and glide; does not check the files (buildTable does). */
    static size_t fromChunk (const uint8_t* data, size_t size, TuningSettings& settings);

    static constexpr uint32_t chunkTag = 0x454e5554; // "TUNE"
    static constexpr size_t maxTextBytes = ScalaLimits::maxFileBytes;
};
} // namespace dolm
