// Cost of one four-lane call of each polynomial approximation (a dependent chain, so the figure
// is latency-bound like the per-sample uses).

#include "dsp/FastMath.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace dolm;

// Each call is fed the previous result, so the 256 calls cannot overlap.
constexpr int callsPerIteration = 256;

template <typename Fn>
void runChain (benchmark::State& state, Vec4 start, Fn fn)
{
    for (auto _ : state)
    {
        Vec4 x = start;
        for (int n = 0; n < callsPerIteration; ++n)
            x = fn (x);
        benchmark::DoNotOptimize (x);
    }
    // The call count is turned into a rate over the elapsed time and then inverted, which gives
    // time per call.
    state.counters["ns/call"] = benchmark::Counter ((double) state.iterations() * callsPerIteration,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FastExp4 (benchmark::State& state)
{
    // Scaling by 0.25 keeps the chain bounded: 0.4 gives about 0.37, and the values settle near
    // 0.36.
    runChain (state, Vec4 (0.1f, 0.2f, 0.3f, 0.4f), [] (Vec4 x) { return fastExp4 (x) * Vec4 (0.25f); });
}
BENCHMARK (BM_FastExp4);

void BM_FastLog4 (benchmark::State& state)
{
    // Adding 2 keeps every input above 1: log (4) + 2 is about 3.39.
    runChain (state, Vec4 (1.5f, 2.0f, 3.0f, 4.0f), [] (Vec4 x) { return fastLog4 (x) + Vec4 (2.0f); });
}
BENCHMARK (BM_FastLog4);

void BM_FastSinCos4 (benchmark::State& state)
{
    runChain (state, Vec4 (0.1f, 0.2f, 0.3f, 0.4f), [] (Vec4 x)
    {
        const auto sc = fastSinCos4 (x);
        // sin + cos stays within ±1.42, so the next input stays small.
        return sc.sin + sc.cos;
    });
}
BENCHMARK (BM_FastSinCos4);
} // namespace
