// dolm-wavegen: synthesises the two singers' wavelet files ("tovira_dL_S.wlt", "kad_dL_S.wlt")
// into the given folder. Deterministic; see README.md for the voice model.

#include "WaveletRenderer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace dolm::wavegen;

void putWord (std::string& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((char) ((w >> (8 * i)) & 0xff));
}

void putFloat (std::string& out, float f)
{
    uint32_t w;
    std::memcpy (&w, &f, sizeof w);
    putWord (out, w);
}

/** The record layout the product reads: 32-byte header, then the 16-bit samples. */
std::string encode (const std::vector<GeneratedWavelet>& wavelets)
{
    std::string out;
    for (const auto& w : wavelets)
    {
        const auto count = (uint32_t) w.samples.size();
        putWord (out, 0);
        putFloat (out, (float) count); // period length: the record is exactly one period
        putFloat (out, w.frequency);   // this cycle's frequency
        putFloat (out, w.frequency);   // reference frequency (averaged into the file's pitch)
        putWord (out, 0);
        putWord (out, 0);
        putWord (out, count);
        putWord (out, 0);
        for (int16_t s : w.samples)
        {
            out.push_back ((char) ((uint16_t) s & 0xff));
            out.push_back ((char) ((uint16_t) s >> 8));
        }
    }
    return out;
}

bool writeFile (const std::filesystem::path& path, const std::string& bytes)
{
    // Written beside the target and renamed, so an interrupted build never leaves a short file.
    auto temporary = path;
    temporary += ".part";
    {
        std::ofstream stream (temporary, std::ios::binary | std::ios::trunc);
        stream.write (bytes.data(), (std::streamsize) bytes.size());
        if (! stream)
            return false;
    }
    std::error_code error;
    std::filesystem::rename (temporary, path, error);
    return ! error;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || std::strcmp (argv[1], "--help") == 0)
    {
        std::fprintf (stderr, "usage: dolm-wavegen <output folder> [--quiet]\n");
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    const bool quiet = argc > 2 && std::strcmp (argv[2], "--quiet") == 0;

    std::error_code error;
    std::filesystem::create_directories (folder, error);
    if (error)
    {
        std::fprintf (stderr, "dolm-wavegen: cannot create %s\n", folder.string().c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    size_t totalBytes = 0;
    int files = 0;
    for (auto singer : allSingers)
        for (int layer = 1; layer <= layerCount; ++layer)
            for (int step = 1; step <= stepCount (singer); ++step)
            {
                const auto name = std::string (setName (singer)) + "_d" + std::to_string (layer) + "_" + std::to_string (step) + ".wlt";
                const auto bytes = encode (renderFile (singer, layer, step));
                if (! writeFile (folder / name, bytes))
                {
                    std::fprintf (stderr, "dolm-wavegen: cannot write %s\n", (folder / name).string().c_str());
                    return 1;
                }
                totalBytes += bytes.size();
                ++files;
            }

    if (! quiet)
    {
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        std::printf ("dolm-wavegen: %d files, %.2f MB in %.2f s\n", files, (double) totalBytes / 1.0e6, seconds);
    }
    return 0;
}
