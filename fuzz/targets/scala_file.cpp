// Scala tuning files: the first byte picks the reader (odd: ".kbm" keyboard mapping, even: ".scl"
// scale), the rest is the file's text. A file that reads must make a table of finite, limited
// frequencies with its counterpart (the standard mapping, or a 12-note scale), and survive the
// state chunk's round trip.

#include "support/FuzzSupport.h"

#include "tuning/TuningSettings.h"

#include <cmath>
#include <string>

using namespace dolm;

namespace
{
void checkTable (const TuningTable& table)
{
    for (int key = 0; key < TuningTable::numKeys; ++key)
    {
        const double f = table.frequency (key);
        DOLM_FUZZ_CHECK (std::isfinite (f) && f >= TuningTable::minFrequency && f <= TuningTable::maxFrequency);
        DOLM_FUZZ_CHECK (std::isfinite (table.bendRatio (key, 24.0)) && std::isfinite (table.bendRatio (key, -24.0)));
    }
}

void checkAsStateChunk (const TuningSettings& settings)
{
    const auto chunk = settings.toChunk();
    TuningSettings back;
    DOLM_FUZZ_CHECK (TuningSettings::fromChunk (chunk.data(), chunk.size(), back) == chunk.size());
    DOLM_FUZZ_CHECK (back == settings);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text (reinterpret_cast<const char*> (data + 1), size - 1);
    const bool isMapping = (data[0] & 1) != 0;

    TuningSettings settings;
    settings.mode = TuningMode::scala;
    if (isMapping)
    {
        KeyboardMapping mapping;
        mapping.middleKey = -5; // the reader must not leave this on failure
        const auto problem = readKeyboardMapping (text, mapping);
        if (! problem.empty())
        {
            DOLM_FUZZ_CHECK (mapping.middleKey == -5 && problem.find ('\n') == std::string::npos);
            return 0;
        }
        DOLM_FUZZ_CHECK (mapping.size >= 0 && (int) mapping.degrees.size() == mapping.size);
        settings.scaleText = "twelve\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n";
        settings.mappingText = text;
    }
    else
    {
        ScalaScale scale;
        scale.description = "untouched";
        const auto problem = readScalaScale (text, scale);
        if (! problem.empty())
        {
            DOLM_FUZZ_CHECK (scale.description == "untouched" && problem.find ('\n') == std::string::npos);
            return 0;
        }
        DOLM_FUZZ_CHECK (scale.size() >= 1 && scale.period() > 0.0);
        settings.scaleText = text;
    }

    TuningTable table = TuningTable::equalTemperament();
    if (settings.buildTable (table).empty())
        checkTable (table);
    checkAsStateChunk (settings);
    return 0;
}
