/*
 * Measures the steady-state cost of QuadReverb per block for each combination of block size,
 * configuration and idle-shortcut setting. Each run sets up the reverb from one fixed preset and
 * primes it with 64 blocks of the same noise. It then times one block per iteration on a fresh
 * copy of that noise. Results are reported as samples per second, nanoseconds per sample and the
 * multiple of real time.
 */
#include "reverb/QuadReverb.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

dolm::ReverbSettings normalPreset()
{
    dolm::ReverbSettings s;
    s.preDelayMs = 3.3333f;
    s.preEq = { 718.51f, 0.72821f, 2.7077f, 3, false };
    s.postEq = { 3670.2f, 1.0423f, -2.4615f, 3, false };
    s.dampingHz = 15361.0f;
    s.diffusion = 0.8325f;
    s.width = 0.86837f;
    s.modRateHz = 0.21981f;
    s.modDepth = 0.300375f;
    s.erLateMix = 0.3925f;
    return s;
}

// Steady-state cost of the network (no glides running), one block per iteration; "shortcuts" 0
// runs every per-sample check (the output is the same).
void reverbBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    dolm::QuadReverb reverb;
    auto settings = normalPreset();
    // The configuration comes from the benchmark argument and overrides the preset.
    settings.configuration = (int) state.range (1);
    reverb.applySettings (settings);
    reverb.setDecayTimeTarget (2.5f);
    reverb.setIdleShortcuts (state.range (2) != 0);
    reverb.prepare (rate);

    std::mt19937 rng (1);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    std::vector<float> source ((size_t) blockSize), left ((size_t) blockSize), right ((size_t) blockSize);
    for (auto& x : source)
        x = d (rng);
    for (int i = 0; i < 64; ++i)
    {
        // Refilled from `source` each time so every block gets the same input.
        left = source;
        right = source;
        reverb.process (left.data(), right.data(), blockSize);
    }

    for (auto _ : state)
    {
        left = source;
        right = source;
        reverb.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
    }

    const double samples = (double) blockSize;
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Here 512e-9 per iteration, turned into a rate and inverted, gives nanoseconds per sample:
    // 512 samples in 2 µs give about 3.9 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // 512 samples at 48 kHz is 10.67 ms of audio; rendered in 2 µs that is about 5333 times real
    // time.
    state.counters["realtime_x"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsIterationInvariantRate);
}
// Three block sizes, two configurations and two shortcut settings make 12 runs.
BENCHMARK (reverbBlock)->ArgNames ({ "block", "type", "shortcuts" })->ArgsProduct ({ { 512, 128, 64 }, { 0, 2 }, { 0, 1 } });
} // namespace
