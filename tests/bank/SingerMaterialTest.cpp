// Loading a voice type: which files, the hand-over to the voices, and failures.

#include "WaveletFixtures.h"

#include "bank/SingerMaterial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dolm::test
{
namespace
{
/** A wavelet folder, a stand-in processor and a recording reporter around one loader. */
struct Loader
{
    explicit Loader (bool allFiles = true)
    {
        if (allFiles)
            folder.writeAllSingerFiles();
    }

    /** The value the "voices" of the last rebuild read at (position, layer) for wavelet 1. */
    float voiceSample (int position, int layer) const
    {
        // Reads through the grid handed over at the processor's last rebuild, so it needs at least
        // one rebuild to have happened. The position pair and the layer pair each repeat one index
        // with fraction 0, so the value comes from the one slot at (position, layer).
        const auto& grid = *processor.voiceGrid;
        const auto& slot = grid.at (position, layer);
        return WaveletBank::read (grid, slot.count, 1, 1, 1.0f / 8.0f, 0.0f, { position, position, 0.0f }, { layer, layer, 0.0f });
    }

    WaveletFolder folder;
    FakeProcessor processor;
    RecordingReporter reporter;
    // Declared last so that it is built after the folder, processor and reporter it is given.
    SingerMaterial material { folder.dataFolders(), processor, reporter };
};
} // namespace

TEST (SingerMaterial, LoadsEveryFileOfTheTypeAndRebuildsTheVoices)
{
    struct Case { int type, files, filesPerLayer; const char* first; const char* last; };
    // The expected file count is three layers times filesPerLayer (60 = 3 × 20, 39 = 3 × 13, 36 =
    // 3 × 12). Type 0 spans both singers, so its first file is tovira's and its last is kad's.
    const Case cases[] = {
        { 0, 60, 20, "tovira_d1_12.wlt", "kad_d3_1.wlt" },
        { 1, 39, 13, "kad_d1_13.wlt", "kad_d3_1.wlt" },
        { 2, 36, 12, "tovira_d1_12.wlt", "tovira_d3_1.wlt" },
    };
    for (const auto& c : cases)
    {
        Loader loader;
        loader.material.setVoiceType (c.type);

        const auto& bank = loader.material.getBank();
        EXPECT_EQ (loader.material.getFilesReadByLastLoad(), c.files);
        EXPECT_EQ (bank.getFilesPerLayer(), c.filesPerLayer);
        EXPECT_EQ (bank.getLayerCount(), 3);
        // Exactly one rebuild, made while processing was suspended and under the processor's lock,
        // with processing resumed afterwards.
        EXPECT_EQ (loader.processor.rebuilds, 1);
        EXPECT_TRUE (loader.processor.lastRebuildWasSuspended);
        EXPECT_TRUE (loader.processor.lastRebuildHeldTheLock);
        EXPECT_FALSE (loader.processor.suspended);
        EXPECT_TRUE (loader.material.isLoaded());
        EXPECT_EQ (loader.reporter.reports, 0);

        // Layer-major names, highest pitch first: the first and last slots hold those files.
        EXPECT_EQ (waveletFileName ((VoiceType) c.type, 1, 0), c.first);
        EXPECT_EQ (waveletFileName ((VoiceType) c.type, 3, c.filesPerLayer - 1), c.last);
        for (int p = 1; p < c.filesPerLayer; ++p)
            EXPECT_LT (bank.getFileFrequency (p), bank.getFileFrequency (p - 1)) << p;

        // The voices' grids point at the bank's sets with the position's frequency.
        const auto& grid = *loader.processor.voiceGrid;
        EXPECT_EQ (grid.filesPerLayer, c.filesPerLayer);
        // The grid is indexed (position, layer) while getSet takes (layer, position); layer 2 is
        // the third, d3 layer.
        EXPECT_EQ (grid.at (c.filesPerLayer - 1, 2).set, &bank.getSet (2, c.filesPerLayer - 1));
        EXPECT_EQ (grid.at (0, 1).count, 12);
        EXPECT_FLOAT_EQ (grid.at (3, 0).fileFrequency, bank.getFileFrequency (3));
        // One past the last position, and a fourth layer, both give a slot with no set.
        EXPECT_EQ (grid.at (c.filesPerLayer, 0).set, nullptr);
        EXPECT_EQ (grid.at (0, 3).set, nullptr);
    }
}

TEST (SingerMaterial, IndexOutsideTheListMeansMixedAndTheSameIndexDoesNotReload)
{
    Loader loader;
    // -1 until the first load.
    EXPECT_EQ (loader.material.getCurrentVoiceType(), -1);
    // An index outside the list loads type 0, the mixed list.
    loader.material.setVoiceType (3);
    EXPECT_EQ (loader.material.getCurrentVoiceType(), 0);
    EXPECT_EQ (loader.material.getFilesReadByLastLoad(), 60);

    // 7 and -5 also mean type 0, and 0 is the current type, so none of them reloads and rebuilds
    // stays at 1.
    for (int index : { 7, -5, 0 })
        loader.material.setVoiceType (index);
    EXPECT_EQ (loader.processor.rebuilds, 1);

    loader.material.setVoiceType (2);
    // The repeated 2 is already current, so only the first call rebuilds.
    loader.material.setVoiceType (2);
    EXPECT_EQ (loader.processor.rebuilds, 2);
    EXPECT_EQ (loader.material.getBank().getFilesPerLayer(), 12);
}

TEST (SingerMaterial, PositionGainIsAppliedAtLoadAndSaturates)
{
    Loader loader;
    // Mixed position 19 is kad step 1 (gain 2.7); position 0 is tovira step 12 (gain 0.6).
    auto records = steadyRecords (12, fixtureFrequency (false, 1));
    // Wavelet 1 of the file, the one read back below. With gain 2.7: 20000 gives 54000 and
    // saturates to 32767; 1001 gives 2702.7, which becomes 2702; -1001 becomes -2702 (truncated
    // towards zero, not rounded down); 12000 gives 32400; 12200 gives 32940, which saturates; 100
    // gives 270.
    records[1].samples = { 20000, -20000, 1001, -1001, 0, 12000, 12200, 100 };
    loader.folder.write ("kad_d1_1.wlt", encode (records));
    auto high = steadyRecords (12, fixtureFrequency (true, 12));
    // With gain 0.6: 1001 gives 600.6, which becomes 600; 32767 gives 19660.2, which becomes
    // 19660; -32768 gives -19660.8, which becomes -19660; 5 becomes 3.
    high[0].samples = { 1001, -1001, 10, -10, 32767, -32768, 5, 0 };
    loader.folder.write ("tovira_d2_12.wlt", encode (high));

    loader.material.setVoiceType (0);
    const auto& low = loader.material.getBank().getSet (0, 19)[1];
    const int16_t expectedLow[] = { 32767, -32768, 2702, -2702, 0, 32400, 32767, 270 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (low.samples[i], expectedLow[i]) << i;

    // Layer index 1 is the d2 file, and position 0 is the highest pitch, tovira step 12.
    const auto& top = loader.material.getBank().getSet (1, 0)[0];
    const int16_t expectedTop[] = { 600, -600, 6, -6, 19660, -19660, 3, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (top.samples[i], expectedTop[i]) << i;
}

TEST (SingerMaterial, FileFrequencyComesFromTheLastLayer)
{
    Loader loader;
    loader.folder.write ("kad_d3_12.wlt", encode (steadyRecords (12, 290.0f)));
    // The layer-2 file at 280 Hz does not count; only the d3 file decides the position's
    // frequency.
    loader.folder.write ("kad_d2_12.wlt", encode (steadyRecords (12, 280.0f)));
    loader.material.setVoiceType (1);
    // Male position 1 is step 12 (fixture pitch 290 Hz in layer 1).
    EXPECT_FLOAT_EQ (loader.material.getBank().getFileFrequency (1), 290.0f);
    // The 290 Hz read back must map to position 1 exactly.
    EXPECT_NEAR (loader.material.getBank().getPositionByFrequency().positionFor (290.0f), 1.0f, 1.0e-6f);
}

TEST (SingerMaterial, MissingFileLeavesTheOldVoicesSilentButSafeUntilAnotherTypeLoads)
{
    Loader loader;
    loader.material.setVoiceType (0);
    const float mixedSample = loader.voiceSample (19, 0);
    EXPECT_NE (mixedSample, 0.0f);

    // The highest male file of layer 2 belongs only to the Male list.
    ASSERT_TRUE (loader.folder.wavelets().getChildFile ("kad_d2_13.wlt").deleteFile());
    // The load reads all 13 files of layer 1, fails at the gap in layer 2, reports it and leaves
    // processing suspended without a rebuild.
    loader.material.setVoiceType (1);

    EXPECT_EQ (loader.reporter.reports, 1);
    EXPECT_TRUE (loader.processor.suspended);
    EXPECT_FALSE (loader.material.isLoaded());
    EXPECT_EQ (loader.processor.rebuilds, 1);
    EXPECT_EQ (loader.material.getFilesReadByLastLoad(), 13); // all of layer 1, then the gap
    EXPECT_EQ (loader.material.getBank().getFilesPerLayer(), 0);
    EXPECT_EQ (loader.material.getBank().getLayerCount(), 0);
    // The old voices still point at live material (the sanitiser build would catch a dangling read).
    EXPECT_EQ (loader.voiceSample (19, 0), mixedSample);

    // A failed type is not retried when the same index comes again.
    loader.material.setVoiceType (1); // the same type again: nothing happens
    EXPECT_EQ (loader.reporter.reports, 1);
    EXPECT_TRUE (loader.processor.suspended);

    loader.material.setVoiceType (2); // another type with all files present
    EXPECT_EQ (loader.reporter.reports, 1);
    EXPECT_FALSE (loader.processor.suspended);
    EXPECT_TRUE (loader.material.isLoaded());
    EXPECT_EQ (loader.processor.rebuilds, 2);
    EXPECT_EQ (loader.material.getBank().getFilesPerLayer(), 12);
    EXPECT_NE (loader.voiceSample (11, 2), 0.0f);
}

TEST (SingerMaterial, MissingFoldersAndUnusableFilesReportOnce)
{
    // Each case damages a full fixture folder in one way; each must give one report, suspended
    // processing, no rebuild and an empty bank.
    struct Case
    {
        const char* what;
        bool waveletFolder;
        std::function<void (const WaveletFolder&)> damage;
    };
    const Case cases[] = {
        { "no wavelet folder", false, [] (const WaveletFolder&) {} },
        { "file is a folder", true, [] (const WaveletFolder& f) {
              f.wavelets().getChildFile ("tovira_d3_7.wlt").deleteFile();
              f.wavelets().getChildFile ("tovira_d3_7.wlt").createDirectory(); } },
        { "eight wavelets", true, [] (const WaveletFolder& f) { f.write ("kad_d2_4.wlt", encode (steadyRecords (8, 130.0f))); } },
        { "empty file", true, [] (const WaveletFolder& f) { f.write ("kad_d3_1.wlt", {}); } },
    };
    for (const auto& c : cases)
    {
        WaveletFolder folder (c.waveletFolder);
        if (c.waveletFolder)
            folder.writeAllSingerFiles();
        c.damage (folder);

        FakeProcessor processor;
        RecordingReporter reporter;
        SingerMaterial material (folder.dataFolders(), processor, reporter);
        material.setVoiceType (0);
        EXPECT_EQ (reporter.reports, 1) << c.what;
        EXPECT_TRUE (processor.suspended) << c.what;
        EXPECT_EQ (processor.rebuilds, 0) << c.what;
        EXPECT_EQ (material.getBank().getFilesPerLayer(), 0) << c.what;
    }

    // No machine-wide product folder at all.
    TemporaryDataFolders empty;
    // With TemporaryDataFolders in scope and nothing written, the lookup for "Dolm" finds no
    // product folder.
    DataFolders folders ("Dolm");
    FakeProcessor processor;
    RecordingReporter reporter;
    SingerMaterial material (folders, processor, reporter);
    material.setVoiceType (2);
    EXPECT_EQ (reporter.reports, 1);
    EXPECT_TRUE (processor.suspended);
}

TEST (SingerMaterialConcurrency, VoicesReadUnderTheLockWhileTypesChange)
{
    Loader loader;
    loader.material.setVoiceType (0);

    // The "audio thread": renders from the current voices under the voice lock, as the
    // synthesiser does, skipping blocks while processing is suspended.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        while (running)
        {
            // Holding the lock for the whole read keeps a rebuild, which takes the same lock, from
            // swapping the grid mid-read.
            const juce::ScopedLock sl (loader.processor.lock);
            if (loader.processor.suspended)
                continue;
            const auto& grid = *loader.processor.voiceGrid;
            float sum = 0.0f;
            for (int p = 0; p < grid.filesPerLayer; ++p)
                sum += WaveletBank::read (grid, grid.at (0, 0).count, 3, 4, 0.5f, 0.5f, { p, p, 0.0f }, { 0, 1, 0.5f });
            // Only blocks that actually produced sound count.
            if (sum != 0.0f)
                ++blocks;
        }
    });

    // Each change waits until the audio thread has rendered the material it replaces.
    bool rendered = true;
    for (int i = 0; i < 6 && rendered; ++i)
    {
        const int before = blocks;
        // Each wait lasts at most 5 seconds; if no new block arrives in time, rendered turns false
        // and the loop stops.
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (blocks == before && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        rendered = blocks > before;
        // For i = 0..5 this sets types 1, 2, 0, 1, 2, 0, each different from the one before
        // (starting from 0). So all six calls rebuild, and with the first load that makes 7
        // rebuilds.
        loader.material.setVoiceType (i % 3 == 2 ? 0 : (i % 3) + 1);
    }

    // The thread is stopped and joined before the checks, so it never touches the loader after the
    // loader is gone.
    running = false;
    audio.join();
    EXPECT_TRUE (rendered);
    EXPECT_EQ (loader.processor.rebuilds, 7);
}
} // namespace dolm::test
