#pragma once

#include <string>
#include <vector>

namespace irgen
{
/** Writes a stereo 44.1 kHz PCM WAV file: a leading "JUNK" chunk, "fmt ", "data", then a
    "LIST"/"INFO" chunk with the title. Samples are in [-1, 1]; bits is 16 or 24. The file is
    written beside its destination and renamed into place. Returns false on any I/O error. */
bool writeWav (const std::string& path, const std::vector<double>& left, const std::vector<double>& right,
               int bits, const std::string& title);
} // namespace irgen
