// Loading the singer material per voice type (files read and converted, tables built), and the
// per-sample bank read the voices use. Reads the material the build generated.

#include "bank/SingerMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace dolm;

/** Points the data folders at the built content, with a throw-away user folder. */
struct BuiltContent
{
    // Both variables are set before the DataFolders object is made, and `user` already holds its
    // path here because member initialisers run before the constructor body.
    BuiltContent()
    {
        setenv ("DOLM_SHARED_DATA_BASE", DOLM_BUILD_DIR "/content", 1);
        setenv ("DOLM_USER_DATA_BASE", user.getFullPathName().toRawUTF8(), 1);
        folders = std::make_unique<DataFolders> ("Dolm", "group.morvellan.dolm");
    }
    // Deletes the temporary user folder when the static instance is destroyed at program exit.
    ~BuiltContent() { user.deleteRecursively(); }

    // getNonexistentChildFile picks a name not yet present in the temp directory, so a run never
    // reuses an existing folder.
    juce::File user = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dolm-bench-", {}, false);
    std::unique_ptr<DataFolders> folders;
};

// A function-local static, built on first use and shared by every benchmark here, so the
// environment is set up once.
BuiltContent& content()
{
    static BuiltContent instance;
    return instance;
}

// Empty callback: nothing is suspended and no voices are rebuilt, so only the loading itself is
// timed.
struct NullProcessor : SingerMaterial::Callback
{
    juce::CriticalSection lock;
    void suspendProcessing (bool) override {}
    const juce::CriticalSection& getVoiceLock() override { return lock; }
    void rebuildVoices (const WaveletBank&) override {}
};

// Records a report of missing files so the benchmark can skip with an error after its loop.
struct NullReporter : MissingFilesReporter
{
    void reportMissingFiles() override { failed = true; }
    bool failed = false;
};

void setVoiceType (benchmark::State& state)
{
    // DenseRange (0, 2) gives 0, 1 and 2; the value is also cast to VoiceType for the label.
    const int type = (int) state.range (0);
    NullProcessor processor;
    NullReporter reporter;
    int files = 0;
    size_t sampleBytes = 0;
    for (auto _ : state)
    {
        // Building SingerMaterial stays outside the timing; only setVoiceType is measured.
        state.PauseTiming();
        auto material = std::make_unique<SingerMaterial> (*content().folders, processor, reporter);
        state.ResumeTiming();

        material->setVoiceType (type);

        // Reading the figures and destroying the material are untimed too; the last iteration's
        // values are the ones reported.
        state.PauseTiming();
        files = material->getFilesReadByLastLoad();
        sampleBytes = material->getBank().getSampleBytes();
        material.reset();
        state.ResumeTiming();
    }
    if (reporter.failed)
        state.SkipWithError ("singer material missing: build the dolm_wavelets target first");

    state.SetLabel (voiceTypeName ((VoiceType) type));
    state.counters["files"] = files;
    state.counters["sampleMB"] = (double) sampleBytes / 1.0e6;
    // Bytes processed per iteration is the bank size: for example, 3 iterations of a 40 MB bank
    // count as 120 MB over the total time.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) sampleBytes);
}
BENCHMARK (setVoiceType)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);

void contentSize (benchmark::State& state)
{
    const auto folder = content().folders->getSharedFolder().getChildFile ("appdata").getChildFile ("Wavelets");
    juce::int64 bytes = 0;
    int files = 0;
    for (auto _ : state)
    {
        // Reset on every pass so the counters hold one scan's totals rather than a running sum.
        bytes = 0;
        files = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.wlt"))
        {
            bytes += entry.getFileSize();
            ++files;
        }
    }
    state.counters["files"] = files;
    state.counters["contentMB"] = (double) bytes / 1.0e6;
}
// A single iteration, since the counters are the result and the time is incidental.
BENCHMARK (contentSize)->Iterations (1);

void bankRead (benchmark::State& state)
{
    NullProcessor processor;
    NullReporter reporter;
    SingerMaterial material (*content().folders, processor, reporter);
    material.setVoiceType (0);
    auto grid = std::make_unique<WaveletSlotGrid>();
    material.getBank().fillSlotGrid (*grid);
    // Checked only after the bank has been filled, so a failed load still reaches this point
    // before the run is skipped.
    if (reporter.failed)
    {
        state.SkipWithError ("singer material missing");
        return;
    }

    const auto& table = material.getBank().getPositionByFrequency();
    const int count = grid->at (0, 0).count;
    float phase = 0.0f, frequency = 150.0f, sink = 0.0f;
    for (auto _ : state)
    {
        // 256 reads per iteration, matching the items counted below.
        for (int i = 0; i < 256; ++i)
        {
            const auto position = WaveletBank::splitPosition (table.positionFor (frequency), grid->filesPerLayer);
            const auto layer = WaveletBank::splitDynamics (0.6f, grid->layerCount);
            sink += WaveletBank::read (*grid, count, 20, 21, phase, 0.3f, position, layer);
            phase += 0.0034f;
            // Keeps the phase in [0, 1): at 0.0034 per step it wraps after about 294 steps.
            phase -= phase >= 1.0f ? 1.0f : 0.0f;
            // Frequency rises 2.56 Hz per iteration, so the position lookup keeps moving through
            // the table.
            frequency += 0.01f;
        }
        // Accumulating into `sink` keeps the reads from being optimised away.
        benchmark::DoNotOptimize (sink);
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * 256); // samples
}
BENCHMARK (bankRead);
} // namespace
