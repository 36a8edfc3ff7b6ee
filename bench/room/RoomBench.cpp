#include "room/FftEngine.h"
#include "room/OutputChain.h"

#include <juce_core/juce_core.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = d (rng);
    return v;
}

/** Runs silence through the selected room until its response is installed and faded in. */
template <typename Process>
bool waitForResponse (const dolm::RoomConvolutions& rooms, int room, int blockSize, Process&& process)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    int lastSize = rooms.getCurrentIRSize (room);
    while (lastSize <= 1 && juce::Time::getMillisecondCounter() < deadline)
    {
        process();
        juce::Thread::sleep (1);
        lastSize = rooms.getCurrentIRSize (room);
    }
    for (int i = 0; i < (int) (0.1 * rate) / blockSize + 1; ++i)
        process();
    return lastSize > 1;
}

void addRateCounters (benchmark::State& state, int blockSize)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime_x"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}

// One room convolution per block, stereo, with the build's FFT engine (see the label).
void roomConvolution (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int room = (int) state.range (1);
    dolm::RoomConvolutions rooms;
    rooms.loadImpulseResponses();
    rooms.prepare (rate, blockSize);

    const auto source = noise (blockSize, 2);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const auto once = [&] { left = source; right = source; rooms.process (room, left.data(), right.data(), blockSize); };
    if (! waitForResponse (rooms, room, blockSize, once))
    {
        state.SkipWithError ("room response not loaded");
        return;
    }

    for (auto _ : state)
    {
        once();
        benchmark::DoNotOptimize (left.data());
    }
    addRateCounters (state, blockSize);
    state.SetLabel (std::string ("FFT: ") + dolm::activeFftEngine() + ", IR " + std::to_string (rooms.getCurrentIRSize (room)));
}
BENCHMARK (roomConvolution)->ArgNames ({ "block", "room" })->Args ({ 512, 0 })->Args ({ 512, 2 })->Args ({ 64, 0 });

// The whole output chain ("Normal" reverb, "Wooden" room, default levels).
void outputChain (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    dolm::OutputChain chain;
    dolm::PlainValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = dolm::parameterTable[i].defaultValue;
    chain.prepare (rate, blockSize, values);

    const auto source = noise (blockSize, 3);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const auto once = [&] { left = source; right = source; chain.process (left.data(), right.data(), blockSize, values); };
    if (! waitForResponse (chain.getRooms(), 0, blockSize, once))
    {
        state.SkipWithError ("room response not loaded");
        return;
    }

    for (auto _ : state)
    {
        once();
        benchmark::DoNotOptimize (left.data());
    }
    addRateCounters (state, blockSize);
    state.SetLabel (std::string ("FFT: ") + dolm::activeFftEngine());
}
BENCHMARK (outputChain)->ArgNames ({ "block" })->Arg (512)->Arg (128);
} // namespace
