// dolm-wavegen: synthesises the two singers' wavelet files ("tovira_dL_S.wlt", "kad_dL_S.wlt")
// into the given folder. Deterministic; see README.md for the voice model.

#include "Alignment.h"
#include "WaveletRenderer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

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
using FileKey = std::tuple<Singer, int, int>; // singer, layer, step
using AllFiles = std::map<FileKey, std::vector<GeneratedWavelet>>;

AllFiles renderAllFiles()
{
    AllFiles files;
    for (auto singer : allSingers)
        for (int layer = 1; layer <= layerCount; ++layer)
            for (int step = 1; step <= stepCount (singer); ++step)
                files[{ singer, layer, step }] = renderFile (singer, layer, step);
    return files;
}

/** Turns each step's files (all layers alike, judged on the medium layer) to line up with the
    step the player blends it with: the male steps upwards from his lowest; the female step the
    "Mixed" list joins to the male step below it, then her other steps outwards from there. */
void lineUpNeighbouringSteps (AllFiles& files)
{
    constexpr int judgedLayer = 2;
    auto turn = [&] (Singer singer, int step, Singer otherSinger, int otherStep)
    {
        const int shift = bestRotation (files[{ otherSinger, judgedLayer, otherStep }], files[{ singer, judgedLayer, step }]);
        for (int layer = 1; layer <= layerCount; ++layer)
            rotate (files[{ singer, layer, step }], shift);
    };

    for (int step = 2; step <= stepCount (Singer::male); ++step)
        turn (Singer::male, step, Singer::male, step - 1);
    turn (Singer::female, mixedJoinFemaleStep, Singer::male, mixedJoinMaleStep);
    for (int step = mixedJoinFemaleStep + 1; step <= stepCount (Singer::female); ++step)
        turn (Singer::female, step, Singer::female, step - 1);
    for (int step = mixedJoinFemaleStep - 1; step >= 1; --step)
        turn (Singer::female, step, Singer::female, step + 1);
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
    auto files = renderAllFiles();
    lineUpNeighbouringSteps (files);

    size_t totalBytes = 0;
    int written = 0;
    for (const auto& [key, wavelets] : files)
    {
        const auto& [singer, layer, step] = key;
        const auto name = std::string (setName (singer)) + "_d" + std::to_string (layer) + "_" + std::to_string (step) + ".wlt";
        const auto bytes = encode (wavelets);
        if (! writeFile (folder / name, bytes))
        {
            std::fprintf (stderr, "dolm-wavegen: cannot write %s\n", (folder / name).string().c_str());
            return 1;
        }
        totalBytes += bytes.size();
        ++written;
    }
    if (! quiet)
    {
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        std::printf ("dolm-wavegen: %d files, %.2f MB in %.2f s\n", written, (double) totalBytes / 1.0e6, seconds);
    }
    return 0;
}
