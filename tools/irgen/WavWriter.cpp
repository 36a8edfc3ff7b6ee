/*
 * Builds a complete stereo PCM WAV image in memory before anything touches the disk. Little-endian
 * helpers append fields and chunks to byte vectors. writeWav fills the "fmt " and "data" bodies,
 * wraps the title in an INFO list, nests the chunks inside the "WAVE" body, and prefixes the RIFF
 * header whose size is that body's length. The finished image goes to a ".partial" file, which is
 * then renamed onto the destination.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace irgen
{
namespace
{
    void put16 (std::vector<unsigned char>& out, uint32_t v) { out.push_back (v & 0xff); out.push_back ((v >> 8) & 0xff); }
    void put32 (std::vector<unsigned char>& out, uint32_t v) { put16 (out, v & 0xffff); put16 (out, v >> 16); }
    void putTag (std::vector<unsigned char>& out, const char* tag) { out.insert (out.end(), tag, tag + 4); }

    // The size field counts the body only. An odd body gets one zero pad byte so the next chunk
    // starts on an even offset: the 11-byte "dolm-irgen" string is followed by one pad byte.
    void putChunk (std::vector<unsigned char>& out, const char* tag, const std::vector<unsigned char>& body)
    {
        putTag (out, tag);
        put32 (out, (uint32_t) body.size());
        out.insert (out.end(), body.begin(), body.end());
        if (body.size() % 2 != 0)
            out.push_back (0);
    }

    // Adds the terminating NUL the INFO strings carry, so "Home office" becomes 12 bytes.
    std::vector<unsigned char> infoText (const std::string& text)
    {
        std::vector<unsigned char> body (text.begin(), text.end());
        body.push_back (0);
        return body;
    }
} // namespace

bool writeWav (const std::string& path, const std::vector<double>& left, const std::vector<double>& right,
               int bits, const std::string& title)
{
    const int bytesPerSample = bits / 8;
    // Any width other than 24 is scaled as 16-bit.
    const double fullScale = bits == 24 ? 8388607.0 : 32767.0;
    const uint32_t rate = 44100;

    std::vector<unsigned char> fmt;
    put16 (fmt, 1); // PCM
    put16 (fmt, 2);
    put32 (fmt, rate);
    // Byte rate and block align for two channels; 24-bit gives 264600 bytes per second and 6 bytes
    // per frame.
    put32 (fmt, rate * 2u * (uint32_t) bytesPerSample);
    put16 (fmt, 2u * (uint32_t) bytesPerSample);
    put16 (fmt, (uint32_t) bits);

    std::vector<unsigned char> data;
    data.reserve (left.size() * 2 * (size_t) bytesPerSample);
    // right is indexed up to left's length, so both channels must hold the same number of samples.
    for (size_t i = 0; i < left.size(); ++i)
    {
        for (double x : { left[i], right[i] })
        {
            // Values are clamped before rounding, so 0.5 at 16 bits gives lround(16383.5) = 16384.
            // The cast to uint32_t keeps two's complement, so the low bytes of a negative q are
            // its signed little-endian form.
            const auto q = (int32_t) std::lround (std::clamp (x, -1.0, 1.0) * fullScale);
            for (int b = 0; b < bytesPerSample; ++b)
                data.push_back ((unsigned char) (((uint32_t) q >> (8 * b)) & 0xff));
        }
    }

    std::vector<unsigned char> info;
    putTag (info, "INFO");
    putChunk (info, "INAM", infoText (title));
    putChunk (info, "ISFT", infoText ("dolm-irgen"));

    std::vector<unsigned char> body;
    putTag (body, "WAVE");
    putChunk (body, "JUNK", std::vector<unsigned char> (28, 0));
    putChunk (body, "fmt ", fmt);
    putChunk (body, "data", data);
    putChunk (body, "LIST", info);

    std::vector<unsigned char> file;
    putTag (file, "RIFF");
    // The RIFF size covers everything after it, the "WAVE" tag included.
    put32 (file, (uint32_t) body.size());
    file.insert (file.end(), body.begin(), body.end());

    const std::string temporary = path + ".partial";
    {
        // The stream closes at the end of this scope, before the rename.
        std::ofstream stream (temporary, std::ios::binary | std::ios::trunc);
        stream.write (reinterpret_cast<const char*> (file.data()), (std::streamsize) file.size());
        if (! stream.good())
            return false;
    }
    return std::rename (temporary.c_str(), path.c_str()) == 0;
}
} // namespace irgen
