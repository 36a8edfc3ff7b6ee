/*
 * Holds the tuning choice (mode, A4, glide time, and the names and texts of a Scala scale and
 * mapping), turns it into a TuningTable, and stores it as a binary chunk. toChunk writes a tag
 * word, a length word and a body of little-endian words, doubles and padded texts. fromChunk reads
 * the same fields in the same order through ChunkReader, which refuses to read past its end, and
 * limits what it reads. buildTable parses the stored texts again on every call.
 */
#include "tuning/TuningSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dolm
{
namespace
{
void putWord (std::vector<uint8_t>& out, uint32_t w)
{
    // Writes the low byte first on any machine: 0x01020304 is written 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back ((uint8_t) (w >> (8 * i)));
}

void putDouble (std::vector<uint8_t>& out, double v)
{
    uint64_t w;
    // The double's bit pattern goes out as two words, low word first, so the value is stored
    // exactly.
    std::memcpy (&w, &v, 8);
    putWord (out, (uint32_t) w);
    putWord (out, (uint32_t) (w >> 32));
}

/** Length word, then the bytes, padded with zeros to whole words. */
void putText (std::vector<uint8_t>& out, const std::string& s)
{
    putWord (out, (uint32_t) s.size());
    out.insert (out.end(), s.begin(), s.end());
    // Example: a 5-byte text takes 4 + 5 + 3 padding = 12 bytes, so later words stay on multiples
    // of 4.
    while (out.size() % 4 != 0)
        out.push_back (0);
}

class ChunkReader
{
public:
    ChunkReader (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool word (uint32_t& w)
    {
        // Compares the bytes left rather than position + 4; position never passes size.
        if (size - position < 4)
            return false;
        const auto* p = data + position;
        w = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
        position += 4;
        return true;
    }

    bool doubleWords (double& v)
    {
        uint32_t lo, hi;
        if (! word (lo) || ! word (hi))
            return false;
        const uint64_t w = (uint64_t) lo | ((uint64_t) hi << 32);
        std::memcpy (&v, &w, 8);
        return true;
    }

    bool text (std::string& s)
    {
        uint32_t n;
        if (! word (n) || n > TuningSettings::maxTextBytes)
            return false;
        // Rounds up to a multiple of 4 (5 becomes 8, 8 stays 8); n is already capped by
        // maxTextBytes.
        const size_t padded = ((size_t) n + 3) & ~(size_t) 3;
        if (size - position < padded)
            return false;
        s.assign (reinterpret_cast<const char*> (data + position), n);
        position += padded;
        return true;
    }

    size_t position = 0;

private:
    const uint8_t* data;
    size_t size;
};
} // namespace

bool TuningSettings::isDefault() const noexcept
{
    // Compares against a default-constructed value, so any field that differs from its default
    // counts.
    return *this == TuningSettings();
}

bool TuningSettings::operator== (const TuningSettings& o) const noexcept
{
    // Texts are compared byte for byte, so the same scale with different line ends counts as
    // different.
    return mode == o.mode && a4 == o.a4 && glideSeconds == o.glideSeconds && scaleName == o.scaleName
           && scaleText == o.scaleText && mappingName == o.mappingName && mappingText == o.mappingText;
}

double TuningSettings::limitA4 (double hz) noexcept
{
    // Non-finite input falls back to the default; finite input is clamped into minA4..maxA4.
    return std::isfinite (hz) ? std::clamp (hz, minA4, maxA4) : defaultA4;
}

double TuningSettings::limitGlide (double seconds) noexcept
{
    return std::isfinite (seconds) ? std::clamp (seconds, 0.0, maxGlideSeconds) : defaultGlideSeconds;
}

std::string TuningSettings::checkScale (const std::string& text)
{
    ScalaScale scale;
    return readScalaScale (text, scale);
}

std::string TuningSettings::checkMapping (const std::string& text)
{
    KeyboardMapping mapping;
    return readKeyboardMapping (text, mapping);
}

std::string TuningSettings::buildTable (TuningTable& table) const
{
    const double reference = limitA4 (a4);
    // Every mode other than scala gives equal temperament at the limited A4.
    if (mode != TuningMode::scala)
    {
        table = TuningTable::equalTemperament (reference);
        return {};
    }

    if (scaleText.empty())
        return "Scala tuning needs a scale file";
    ScalaScale scale;
    if (auto problem = readScalaScale (scaleText, scale); ! problem.empty())
        return problem;
    // Without a mapping text the standard mapping is used; the limited A4 is passed to
    // buildFromScala separately.
    auto mapping = KeyboardMapping::standard();
    if (! mappingText.empty())
        if (auto problem = readKeyboardMapping (mappingText, mapping); ! problem.empty())
            return problem;
    // Its message, empty on success, becomes this method's result.
    return table.buildFromScala (scale, mapping, reference);
}

std::vector<uint8_t> TuningSettings::toChunk() const
{
    std::vector<uint8_t> body;
    putWord (body, (uint32_t) mode);
    putDouble (body, a4);
    putDouble (body, glideSeconds);
    putText (body, scaleName);
    putText (body, scaleText);
    putText (body, mappingName);
    putText (body, mappingText);

    std::vector<uint8_t> chunk;
    putWord (chunk, chunkTag);
    putWord (chunk, (uint32_t) body.size());
    chunk.insert (chunk.end(), body.begin(), body.end());
    return chunk;
}

size_t TuningSettings::fromChunk (const uint8_t* data, size_t size, TuningSettings& settings)
{
    if (data == nullptr)
        return 0;
    ChunkReader header (data, size);
    uint32_t tag = 0, length = 0;
    // Both header words are read before the length check, so size is at least 8 when size - 8 is
    // taken; a length running past the data is refused.
    if (! header.word (tag) || tag != chunkTag || ! header.word (length) || length > size - 8)
        return 0;

    // The body reader ends at the declared length, so no field can read into what follows the
    // chunk.
    ChunkReader in (data + 8, length);
    TuningSettings s;
    uint32_t mode = 0;
    double a4 = 0.0, glide = 0.0;
    if (! in.word (mode) || ! in.doubleWords (a4) || ! in.doubleWords (glide) || ! in.text (s.scaleName)
        || ! in.text (s.scaleText) || ! in.text (s.mappingName) || ! in.text (s.mappingText))
        return 0;

    // An unknown mode number falls back to equal rather than failing the load.
    s.mode = mode <= (uint32_t) TuningMode::pure ? (TuningMode) mode : TuningMode::equal;
    s.a4 = limitA4 (a4);
    s.glideSeconds = limitGlide (glide);
    settings = std::move (s);
    // Returns the bytes consumed, so a caller can continue after the chunk; 0 means nothing was
    // read and settings is unchanged.
    return 8 + (size_t) length;
}
} // namespace dolm
