#pragma once

// Small ".wlt" fixtures: records encoded byte by byte, and a complete wavelet folder with all 75
// singer files inside a private data-folder tree.

#include "support/TestSupport.h"

#include "bank/MissingFilesReporter.h"
#include "bank/SingerMaterial.h"
#include "platform/DataFolders.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dolm::test
{
struct FixtureRecord
{
    float periodLength = 8.0f;
    float waveletFrequency = 100.0f;
    float referenceFrequency = 100.0f;
    std::vector<int16_t> samples = std::vector<int16_t> (8, 0);
    std::optional<int32_t> declaredCount; // the sampleCount field when it lies
};

inline void appendWord (std::string& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((char) ((w >> (8 * i)) & 0xff));
}

inline void appendFloat (std::string& out, float f)
{
    uint32_t w;
    std::memcpy (&w, &f, 4);
    appendWord (out, w);
}

/** The little-endian bytes of the records, back to back. */
inline std::string encode (const std::vector<FixtureRecord>& records)
{
    std::string out;
    for (const auto& r : records)
    {
        appendWord (out, 0xdeadbeef); // unused fields carry junk on purpose
        appendFloat (out, r.periodLength);
        appendFloat (out, r.waveletFrequency);
        appendFloat (out, r.referenceFrequency);
        appendWord (out, 0x12345678);
        appendWord (out, 0x9abcdef0);
        appendWord (out, (uint32_t) r.declaredCount.value_or ((int32_t) r.samples.size()));
        appendWord (out, 0xfeedface);
        for (int16_t s : r.samples)
        {
            out.push_back ((char) ((uint16_t) s & 0xff));
            out.push_back ((char) ((uint16_t) s >> 8));
        }
    }
    return out;
}

/** `count` records of eight samples at `frequency`; sample j of record i is `base` + 10 i + j. */
inline std::vector<FixtureRecord> steadyRecords (int count, float frequency, int16_t base = 1000)
{
    std::vector<FixtureRecord> records ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto& r = records[(size_t) i];
        r.waveletFrequency = r.referenceFrequency = frequency;
        for (int j = 0; j < 8; ++j)
            r.samples[(size_t) j] = (int16_t) (base + 10 * i + j);
    }
    return records;
}

/** Fixture pitch of each singer file: strictly falling in every voice type's list. */
inline float fixtureFrequency (bool female, int step) { return female ? 300.0f + 50.0f * step : 50.0f + 20.0f * step; }

/** A private data-folder tree holding <shared>/Morvellan/Dolm/appdata/Wavelets. */
class WaveletFolder
{
public:
    explicit WaveletFolder (bool createWaveletFolder = true)
    {
        if (createWaveletFolder)
            wavelets().createDirectory();
        folders = std::make_unique<DataFolders> ("Dolm", "group.morvellan.dolm");
    }

    juce::File wavelets() const { return temporary.sharedProductFolder().getChildFile ("appdata").getChildFile ("Wavelets"); }
    const DataFolders& dataFolders() const { return *folders; }

    void write (const juce::String& name, const std::string& bytes) const
    {
        wavelets().getChildFile (name).replaceWithData (bytes.data(), bytes.size());
    }

    /** All 75 files, twelve wavelets each; every file's samples start at a distinct value. */
    void writeAllSingerFiles (int waveletsPerFile = 12) const
    {
        for (int layer = 1; layer <= 3; ++layer)
        {
            for (int step = 1; step <= 12; ++step)
                write ("tovira_d" + juce::String (layer) + "_" + juce::String (step) + ".wlt",
                       encode (steadyRecords (waveletsPerFile, fixtureFrequency (true, step), (int16_t) (1000 * layer + 30 * step))));
            for (int step = 1; step <= 13; ++step)
                write ("kad_d" + juce::String (layer) + "_" + juce::String (step) + ".wlt",
                       encode (steadyRecords (waveletsPerFile, fixtureFrequency (false, step), (int16_t) (-1000 * layer - 30 * step))));
        }
    }

private:
    TemporaryDataFolders temporary;
    std::unique_ptr<DataFolders> folders;
};

struct RecordingReporter : MissingFilesReporter
{
    int reports = 0;
    void reportMissingFiles() override { ++reports; }
};

/** Stands in for the processor: records the suspend state and rebuilds "voices" as one slot grid
    filled from the bank, checking that the rebuild happens suspended and under the voice lock. */
struct FakeProcessor : SingerMaterial::Callback
{
    std::atomic<bool> suspended { false }; // the processor's flag is guarded by its own lock
    int rebuilds = 0;
    bool lastRebuildWasSuspended = false;
    bool lastRebuildHeldTheLock = false;
    juce::CriticalSection lock;
    std::unique_ptr<WaveletSlotGrid> voiceGrid = std::make_unique<WaveletSlotGrid>();

    void suspendProcessing (bool shouldBeSuspended) override { suspended = shouldBeSuspended; }
    const juce::CriticalSection& getVoiceLock() override { return lock; }

    void rebuildVoices (const WaveletBank& bank) override
    {
        ++rebuilds;
        lastRebuildWasSuspended = suspended;
        bool otherThreadGotIt = false;
        std::thread other ([&] { if ((otherThreadGotIt = lock.tryEnter())) lock.exit(); });
        other.join();
        lastRebuildHeldTheLock = ! otherThreadGotIt;
        bank.fillSlotGrid (*voiceGrid);
    }
};
} // namespace dolm::test
