// Per-sample cost of a sub-voice's envelope and LFOs (all four lanes each), and the cost of
// rebuilding the LFO coefficient table on a shape change.

#include "voice/LfoCoefficientTable.h"
#include "voice/QuadEnvelope.h"
#include "voice/QuadLfo.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace dolm;

// Each timed iteration runs this many samples, so the items count and the ns/sample rate are per
// sample, not per iteration.
constexpr int samplesPerIteration = 512;

void BM_QuadEnvelopeStep (benchmark::State& state)
{
    EnvelopeSettings settings;
    settings.attack = { 0.3f, 0.2f, 0.4f, 0.25f };
    settings.attackCurve = { 0.7f, 1.0f, 1.6f, 2.0f };
    QuadEnvelope env;
    env.start (settings, 0.8f, 48000.0f, EnvelopeDraws {});

    for (auto _ : state)
    {
        Vec4 sum;
        for (int n = 0; n < samplesPerIteration; ++n)
            sum += env.step();
        benchmark::DoNotOptimize (sum);
        // Restarting a finished envelope keeps later iterations measuring active stepping rather
        // than an idle envelope; the restart cost falls inside the timed loop.
        if (! env.isActive())
            env.start (settings, 0.8f, 48000.0f, EnvelopeDraws {});
    }
    state.SetItemsProcessed (state.iterations() * samplesPerIteration);
    // kIsRate divides the sample count by the elapsed time and kInvert flips it, giving the time
    // per sample.
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_QuadEnvelopeStep);

void BM_QuadLfoNext (benchmark::State& state)
{
    // Static, so the same table persists across the repeated runs of this benchmark function.
    static LfoCoefficientTable table;
    table.setShapes ({ 0, 1, 2, 3 });
    LfoSettings settings;
    settings.rate = Vec4 (5.5f, 0.7f, 3.1f, 9.0f);
    settings.range = Vec4 (0.02f, 0.05f, 0.2f, 0.3f);
    settings.ctrl1Range = Vec4 (0.01f);
    // The increment is computed once, outside the timing, while settings.depth (0.5f) is evaluated
    // per sample inside it.
    const Vec4 inc = settings.phaseIncrement (48000.0f);

    QuadLfo lfo;
    lfo.start (1.0f, Vec4 (0.1f, 0.5f, 0.9f, 0.3f));
    LfoCoefficientTable::Reader reader (table);
    for (auto _ : state)
    {
        Vec4 sum;
        for (int n = 0; n < samplesPerIteration; ++n)
            sum += lfo.next (reader, inc, settings.depth (0.5f));
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * samplesPerIteration);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_QuadLfoNext);

void BM_LfoTableRebuild (benchmark::State& state)
{
    static LfoCoefficientTable table;
    int flip = 0;
    for (auto _ : state)
    {
        // Alternating the two shape sets means consecutive calls never pass the same shapes.
        table.setShapes (flip ? std::array<int, 4> { 0, 1, 2, 3 } : std::array<int, 4> { 3, 2, 1, 0 });
        flip ^= 1;
    }
}
// Reported in milliseconds because each iteration is a whole table rebuild.
BENCHMARK (BM_LfoTableRebuild)->Unit (benchmark::kMillisecond);
} // namespace
