// Real-time factor of the singing voices at 48 kHz in 512-sample blocks, on the singer material
// the build generates: one voice with one layer, eight voices with two layers, and the worst case
// of all 24 voices with two layers. "realtime" is seconds of audio rendered per second of CPU.
//
// BM_ProcessBlock measures the whole audio callback; BM_VoicesOnly the synthesiser alone.
// BM_BlockTimes times every block of a long busy passage in small host blocks (chords of 20
// voices with two layers, four notes changing every quarter second), from the first block after
// prepareToPlay on, and reports the median and the slowest block (thread CPU time per block): a
// block far slower than the others would make a host drop out; "pure" 1 plays it in adaptive pure
// intonation.
//
// BM_ChordStartBlock times the block in which a 20-note chord starts, on warm caches;
// BM_ChordAfterVoiceTypeChange the same block right after a change of singer.
//
// BM_VoiceMemory reports the heap the 24 voices hold (built again on the loaded singer material)
// and the block scratch they share; BM_InstrumentStart what loading the instrument costs.

#include "processor/BramorAudioProcessor.h"
#include "voice/WaveVoice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Points the data folders at the content the build generates and a temporary user folder. */
void useGeneratedContent()
{
    const auto content = juce::File (DOLM_BUILD_DIR).getChildFile ("content");
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
    setenv ("DOLM_USER_DATA_BASE", juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("dolm-bench-user").getFullPathName().toRawUTF8(), 1);
}

/** A processor on the generated content, playing `voices` sustained notes of `layers` layers. */
struct SingingProcessor
{
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<dolm::BramorAudioProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer noMidi;

    SingingProcessor (int voices, int layers)
    {
        useGeneratedContent();
        processor = std::make_unique<dolm::BramorAudioProcessor>();
        if (! processor->isSingerMaterialLoaded())
            return;

        auto set = [this] (int index, float plain)
        {
            auto& p = processor->getParameterAt (index);
            p.setValueNotifyingHost (p.getNormalisableRange().convertTo0to1 (plain));
        };
        set (dolm::Param::numVoices, (float) layers);
        set (dolm::Param::pitchLfoRange, 0.01f);
        set (dolm::Param::vowelLfoRange, 0.05f);
        set (dolm::Param::gainLfoRange, 0.1f);
        set (dolm::Param::voiceRandomness, 0.5f);
        set (dolm::Param::gainSustain, 0.8f);
        processor->setLegatoMode (false);
        processor->prepareToPlay (sampleRate, blockSize);

        juce::MidiBuffer chord;
        for (int v = 0; v < voices; ++v)
            chord.addEvent (juce::MidiMessage::noteOn (1, 40 + (v * 37) % 45, (juce::uint8) 100), v);
        processor->processBlock (buffer, chord);
        for (int b = 0; b < 100; ++b) // past the attacks
            processor->processBlock (buffer, noMidi);
    }

    bool ready() const { return processor != nullptr && processor->isSingerMaterialLoaded(); }

    int soundingVoices() const
    {
        int n = 0;
        for (int i = 0; i < processor->getSynth().getNumVoices(); ++i)
            n += processor->getSynth().getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    }
};

void report (benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProcessBlock (benchmark::State& state)
{
    SingingProcessor s ((int) state.range (0), (int) state.range (1));
    if (! s.ready())
    {
        state.SkipWithError ("no singer material: build the content target first");
        return;
    }
    for (auto _ : state)
    {
        s.processor->processBlock (s.buffer, s.noMidi);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    if (s.soundingVoices() != state.range (0))
        state.SkipWithError ("voices stopped sounding during the run");
    report (state);
}

/** A host's transport that plays on, one block after the other. */
class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        return info;
    }
    void advance (int n) noexcept { samples += n; }

private:
    int64_t samples = 0;
};

/** As BM_ProcessBlock, in a host that reports a playing transport (its per-block check). */
void BM_ProcessBlockPlaying (benchmark::State& state)
{
    SingingProcessor s ((int) state.range (0), (int) state.range (1));
    if (! s.ready())
    {
        state.SkipWithError ("no singer material: build the content target first");
        return;
    }
    PlayingTransport transport;
    s.processor->setPlayHead (&transport);
    for (auto _ : state)
    {
        s.processor->processBlock (s.buffer, s.noMidi);
        transport.advance (blockSize);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    s.processor->setPlayHead (nullptr);
    if (s.soundingVoices() != state.range (0))
        state.SkipWithError ("voices stopped sounding during the run");
    report (state);
}

void BM_VoicesOnly (benchmark::State& state)
{
    SingingProcessor s ((int) state.range (0), (int) state.range (1));
    if (! s.ready())
    {
        state.SkipWithError ("no singer material: build the content target first");
        return;
    }
    auto& synth = s.processor->getSynth();
    juce::ScopedNoDenormals noDenormals; // as the audio callback has it
    for (auto _ : state)
    {
        s.buffer.clear();
        synth.renderNextBlock (s.buffer, s.noMidi, 0, blockSize);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    report (state);
}

/** CPU time of this thread: on a shared machine, wall time would mostly time the other processes. */
double threadCpuMicros()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
}

/** One pass of the busy passage, as a host plays it right after prepareToPlay: a processor whose
    voices have never sung, prepared for `hostBlock`; the first block holds a chord of 20 notes,
    and every quarter second four of them change. Writes each block's thread CPU time. With
    `pure`, the tuning is adaptive pure intonation: every change retunes all held notes, which
    glide to their new pitch (the costliest case of the tuning layer). */
bool timeBusyPassage (int hostBlock, bool pure, std::vector<double>& micros)
{
    SingingProcessor s (0, 2); // no notes before the pass: every voice starts cold
    if (! s.ready())
        return false;
    if (pure)
    {
        dolm::TuningSettings tuning;
        tuning.mode = dolm::TuningMode::pure;
        s.processor->setTuning (tuning);
    }
    s.processor->prepareToPlay (sampleRate, hostBlock);
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    int notes[20];
    for (int v = 0; v < 20; ++v)
        notes[v] = 40 + (v * 37) % 45;

    const int changeEvery = (int) sampleRate / 4;
    long long sample = 0;
    int next = 0;
    for (auto& block : micros)
    {
        midi.clear();
        if (sample == 0)
            for (int v = 0; v < 20; ++v)
                midi.addEvent (juce::MidiMessage::noteOn (1, notes[v], (juce::uint8) 100), 0);
        else if (sample / changeEvery != (sample + hostBlock) / changeEvery)
            for (int k = 0; k < 4; ++k, next = (next + 1) % 20)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, notes[next]), 0);
                notes[next] = 40 + (notes[next] - 40 + 17) % 45;
                midi.addEvent (juce::MidiMessage::noteOn (1, notes[next], (juce::uint8) 100), 1);
            }
        const double t0 = threadCpuMicros();
        s.processor->processBlock (buffer, midi);
        block = threadCpuMicros() - t0;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        sample += hostBlock;
    }
    return true;
}

/** Each iteration is one pass of the busy passage on a fresh processor. Besides the median and
    the slowest block of all passes:
     - "repeatable_worst" takes each block at its fastest pass and reports the slowest of those: a
       block that is slow because of the code is slow in every pass, while one that met a stall of
       the machine (another process, an interrupt) rarely is;
     - "first_block" is the first block of the first pass. In the first benchmark of a run it
       works on memory the process has never used, as a host's first block after loading the
       instrument does (later passes and benchmarks get memory the earlier ones mapped). */
void BM_BlockTimes (benchmark::State& state)
{
    const int hostBlock = (int) state.range (0);
    constexpr int blocks = 20000;
    std::vector<std::vector<double>> passes;
    passes.reserve ((size_t) state.max_iterations);

    for (auto _ : state)
    {
        passes.emplace_back ((size_t) blocks, 0.0); // written now, not while blocks are timed
        if (! timeBusyPassage (hostBlock, state.range (1) != 0, passes.back()))
        {
            state.SkipWithError ("no singer material: build the content target first");
            return;
        }
    }

    std::vector<double> all, fastest ((size_t) blocks, 1.0e30);
    for (const auto& pass : passes)
        for (size_t b = 0; b < pass.size(); ++b)
        {
            all.push_back (pass[b]);
            fastest[b] = std::min (fastest[b], pass[b]);
        }
    double total = 0.0;
    for (double t : all)
        total += t;
    std::sort (all.begin(), all.end());

    const double median = all[all.size() / 2];
    const double repeatableWorst = *std::max_element (fastest.begin(), fastest.end());
    state.counters["median_us"] = median;
    state.counters["p999_us"] = all[(all.size() * 999) / 1000];
    state.counters["worst_us"] = all.back();
    state.counters["worst_per_median"] = all.back() / median;
    state.counters["repeatable_worst_us"] = repeatableWorst;
    state.counters["repeatable_worst_per_median"] = repeatableWorst / median;
    state.counters["first_block_us"] = passes.front().front();
    state.counters["realtime"] = hostBlock / sampleRate * 1.0e6 / (total / (double) all.size());
}

void BM_VoiceMemory (benchmark::State& state)
{
    SingingProcessor s (0, 2);
    if (! s.ready())
    {
        state.SkipWithError ("no singer material: build the content target first");
        return;
    }
    dolm::LfoCoefficientTable table;
    constexpr int voiceCount = 24;
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<dolm::WaveVoice>> voices;
        voices.reserve (voiceCount);
        const auto before = mallinfo2().uordblks;
        for (int i = 0; i < voiceCount; ++i)
            voices.push_back (std::make_unique<dolm::WaveVoice> (s.processor->getWaveletBank(), s.processor->getPlainValues(),
                                                                 s.processor->getSynth(), table));
        bytes = mallinfo2().uordblks - before;
    }
    state.counters["voices_kB"] = (double) bytes / 1024.0;
    state.counters["shared_scratch_kB"] = (double) dolm::VoiceScratch::bytes() / 1024.0;
}

/** What a host waits for when it loads the instrument: the processor built (singer material
    read) and prepared (rooms, reverb, voices), then deleted again. page_faults counts the pages
    the system mapped for it: on a virtual machine each costs microseconds. */
void BM_InstrumentStart (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    useGeneratedContent();
    long faults = 0;
    for (auto _ : state)
    {
        rusage before {}, after {};
        getrusage (RUSAGE_SELF, &before);
        auto processor = std::make_unique<dolm::BramorAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
        getrusage (RUSAGE_SELF, &after);
        faults += after.ru_minflt - before.ru_minflt;
        if (! processor->isSingerMaterialLoaded())
        {
            state.SkipWithError ("no singer material: build the content target first");
            return;
        }
    }
    state.counters["page_faults"] = benchmark::Counter ((double) faults, benchmark::Counter::kAvgIterations);
}

/** Times the block in which a chord of 20 notes starts, at 64 samples: before each iteration,
    untimed, `prepare (processor)` sets the scene. */
template <typename Prepare>
void timeChordStartBlock (benchmark::State& state, Prepare&& prepare)
{
    SingingProcessor s (0, 2);
    if (! s.ready())
    {
        state.SkipWithError ("no singer material: build the content target first");
        return;
    }
    constexpr int hostBlock = 64;
    s.processor->prepareToPlay (sampleRate, hostBlock);
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer chord;
    for (int v = 0; v < 20; ++v)
        chord.addEvent (juce::MidiMessage::noteOn (1, 40 + (v * 37) % 45, (juce::uint8) 100), 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare (*s.processor);
        state.ResumeTiming();
        s.processor->processBlock (buffer, chord);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

/** The chord block on warm caches: each iteration resets the processor first. What a first
    block costs beyond this is cold memory. */
void BM_ChordStartBlock (benchmark::State& state)
{
    timeChordStartBlock (state, [] (dolm::BramorAudioProcessor& p) { p.reset(); });
}

/** The same block right after the singer changes: each iteration switches between "Male" and
    "Female" first (the files load outside the timing) and times the new voices' first block. */
void BM_ChordAfterVoiceTypeChange (benchmark::State& state)
{
    int type = 1;
    timeChordStartBlock (state, [&type] (dolm::BramorAudioProcessor& p)
    {
        p.setVoiceType (type);
        type = 3 - type;
    });
}

void voiceCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "voices", "layers" })->Args ({ 1, 1 })->Args ({ 8, 2 })->Args ({ 24, 2 })->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (BM_ProcessBlock)->Apply (voiceCases);
BENCHMARK (BM_ProcessBlockPlaying)->Apply (voiceCases);
BENCHMARK (BM_VoicesOnly)->Apply (voiceCases);
BENCHMARK (BM_BlockTimes)->ArgNames ({ "block", "pure" })->Args ({ 64, 0 })->Args ({ 128, 0 })->Args ({ 128, 1 })
    ->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChordStartBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChordAfterVoiceTypeChange)->Iterations (40)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_VoiceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InstrumentStart)->Iterations (10)->Unit (benchmark::kMillisecond);
