#include "bank/WaveletFile.h"

#include <cmath>
#include <cstring>

namespace dolm::WaveletFile
{
namespace
{
float readFloat (const uint8_t* p) noexcept
{
    uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

int32_t readInt (const uint8_t* p) noexcept
{
    const uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    int32_t i;
    std::memcpy (&i, &bits, sizeof i);
    return i;
}

bool isUsableFrequency (float f) noexcept { return std::isfinite (f) && f > 0.0f; }

// Usable frequencies are kept within the range the frequency table covers, so that no later ratio
// of two frequencies can overflow.
float limitFrequency (float f) noexcept { return juce::jlimit (lowestFrequency, highestFrequency, f); }

struct RecordHeader
{
    float periodLength, waveletFrequency, referenceFrequency;
    int32_t sampleCount;
    size_t sampleOffset;
};
} // namespace

void convertSamples (const int16_t* source, int16_t* dest, size_t count, float gain) noexcept
{
    // Multiply, limit and truncate: limiting in float first is the same as saturating the
    // truncated integer, and keeps the loop free of branches so it vectorises.
    for (size_t i = 0; i < count; ++i)
    {
        float x = (float) source[i] * gain;
        x = x < -32768.0f ? -32768.0f : x;
        x = x > 32767.0f ? 32767.0f : x;
        dest[i] = (int16_t) (int32_t) x;
    }
}

WaveletSet parse (const void* data, size_t numBytes, float gain, MemoryArena* memory)
{
    const auto* bytes = static_cast<const uint8_t*> (data);

    // Walk the complete records first, so the sample block is allocated once.
    std::vector<RecordHeader> records;
    size_t totalSamples = 0;
    for (size_t offset = 0; bytes != nullptr && numBytes - offset >= headerSize;)
    {
        const auto* h = bytes + offset;
        const int32_t count = readInt (h + 24);
        if (count < 0)
            break;
        const uint64_t recordBytes = (uint64_t) headerSize + 2 * (uint64_t) count;
        if (recordBytes > (uint64_t) (numBytes - offset))
            break; // cut short: only complete records count

        records.push_back ({ readFloat (h + 4), readFloat (h + 8), readFloat (h + 12), count, offset + headerSize });
        totalSamples += count > 0 ? (size_t) count : 1; // an empty record becomes one silent sample
        offset += (size_t) recordBytes;
    }

    // Frequencies that are unusable are replaced by the mean of the usable reference frequencies.
    double sum = 0.0;
    int usable = 0;
    for (const auto& r : records)
        if (isUsableFrequency (r.referenceFrequency))
        {
            sum += r.referenceFrequency;
            ++usable;
        }
    const float fallbackFrequency = limitFrequency (usable > 0 ? (float) (sum / usable) : lowestFrequency);

    std::vector<int16_t> block (totalSamples, 0);
    std::vector<WaveletEntry> entries;
    entries.reserve (records.size());

    size_t written = 0;
    for (const auto& r : records)
    {
        int16_t* dest = block.data() + written;
        const int count = r.sampleCount > 0 ? r.sampleCount : 1;

        if (r.sampleCount > 0)
        {
            const auto* src = bytes + r.sampleOffset;
            for (int i = 0; i < r.sampleCount; ++i)
                dest[i] = (int16_t) (uint16_t) ((uint16_t) src[2 * i] | ((uint16_t) src[2 * i + 1] << 8));
            convertSamples (dest, dest, (size_t) r.sampleCount, gain);
        }

        WaveletEntry e;
        e.sampleCount = count;
        e.samples = dest;
        e.periodLength = (std::isfinite (r.periodLength) && r.periodLength > 0.0f) ? r.periodLength : (float) count;
        e.periodLength = juce::jlimit (1.0f, (float) count, e.periodLength);
        e.waveletFrequency = isUsableFrequency (r.waveletFrequency) ? limitFrequency (r.waveletFrequency) : fallbackFrequency;
        e.referenceFrequency = isUsableFrequency (r.referenceFrequency) ? limitFrequency (r.referenceFrequency) : fallbackFrequency;
        entries.push_back (e);
        written += (size_t) count;
    }

    if (memory != nullptr)
        return WaveletSet (std::move (entries), std::move (block), *memory);
    return WaveletSet (std::move (entries), std::move (block));
}

LoadResult load (const juce::File& file, float gain, WaveletSet& result, MemoryArena* memory)
{
    if (! file.existsAsFile())
        return file.exists() ? LoadResult::unreadable : LoadResult::missing;

    if (file.getSize() > maximumFileSize)
        return LoadResult::unreadable;

    juce::MemoryBlock contents;
    if (! file.loadFileAsData (contents))
        return LoadResult::unreadable;

    auto set = parse (contents.getData(), contents.getSize(), gain, memory);
    contents.reset(); // the raw file is not kept

    if (set.size() < WaveletSet::minimumWavelets)
        return LoadResult::tooFewWavelets;

    result = std::move (set);
    return LoadResult::ok;
}
} // namespace dolm::WaveletFile
