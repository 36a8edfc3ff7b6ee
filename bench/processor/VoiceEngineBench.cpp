// Real-time factor of the singing voices at 48 kHz in 512-sample blocks, on the singer material
// the build generates: one voice with one layer, eight voices with two layers, and the worst case
// of all 24 voices with two layers. "realtime" is seconds of audio rendered per second of CPU.
//
// BM_ProcessBlock measures the whole audio callback; BM_VoicesOnly the synthesiser alone.

#include "processor/BramorAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A processor on the generated content, playing `voices` sustained notes of `layers` layers. */
struct SingingProcessor
{
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<dolm::BramorAudioProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer noMidi;

    SingingProcessor (int voices, int layers)
    {
        const auto content = juce::File (DOLM_BUILD_DIR).getChildFile ("content");
        setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
        setenv ("DOLM_USER_DATA_BASE", juce::File::getSpecialLocation (juce::File::tempDirectory)
                                           .getChildFile ("dolm-bench-user").getFullPathName().toRawUTF8(), 1);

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

void BM_VoicesOnly (benchmark::State& state)
{
    SingingProcessor s ((int) state.range (0), (int) state.range (1));
    if (! s.ready())
    {
        state.SkipWithError ("no singer material: build the content target first");
        return;
    }
    auto& synth = s.processor->getSynth();
    for (auto _ : state)
    {
        s.buffer.clear();
        synth.renderNextBlock (s.buffer, s.noMidi, 0, blockSize);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    report (state);
}

void voiceCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "voices", "layers" })->Args ({ 1, 1 })->Args ({ 8, 2 })->Args ({ 24, 2 })->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (BM_ProcessBlock)->Apply (voiceCases);
BENCHMARK (BM_VoicesOnly)->Apply (voiceCases);
