#include "dsp/ToneFilters.h"
#include "resources/Resources.h"
#include "room/ReverbPresets.h"
#include "room/FftEngine.h"
#include "room/OutputChain.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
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

void addRateCounters (benchmark::State& state, int blockSize)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime_x"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}

std::string partitionLabel (const dolm::PartitionedConvolver& c)
{
    std::string s = std::string ("FFT: ") + dolm::activeFftEngine() + ", partitions";
    for (int size : c.getPartitionSizes())
        s += " " + std::to_string (size);
    return s;
}

/** CPU time of this thread in microseconds (time spent preempted by other processes does not
    count, so the block-to-block spread is the code's own). */
double threadMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e6 + (double) t.tv_nsec * 1e-3;
}

double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

/** Runs `once` for 10 s of audio per iteration, one block at a time, timing each block in thread
    CPU time. Reports the median block, the slowest block and their ratio, and - because on a
    shared machine single blocks also pay for other processes (cache, interrupts) - the slowest
    position in the 4096-sample cycle that every convolution schedule here repeats: each block
    is filed under its position in the cycle, and the worst position's median is compared with
    the overall median. A block that always carries extra work shows there; a random stall
    does not. */
template <typename Once>
void blockTimes (benchmark::State& state, int blockSize, Once&& once)
{
    const int blocks = (int) (10.0 * rate) / blockSize;
    const int cycle = std::max (1, 4096 / blockSize);
    std::vector<double> times;
    times.reserve ((size_t) blocks * 8);
    for (auto _ : state)
        for (int b = 0; b < blocks; ++b)
        {
            const double start = threadMicroseconds();
            once();
            times.push_back (threadMicroseconds() - start);
        }

    std::vector<std::vector<double>> byPosition ((size_t) cycle);
    double sum = 0.0;
    for (size_t i = 0; i < times.size(); ++i)
    {
        byPosition[i % (size_t) cycle].push_back (times[i]);
        sum += times[i];
    }
    double worstPosition = 0.0;
    for (const auto& position : byPosition)
        worstPosition = std::max (worstPosition, medianOf (position));

    const double median = medianOf (times);
    state.counters["median_us"] = median;
    state.counters["worst_us"] = *std::max_element (times.begin(), times.end());
    state.counters["worst_x_median"] = state.counters["worst_us"] / median;
    state.counters["worst_position_us"] = worstPosition;
    state.counters["worst_position_x_median"] = worstPosition / median;
    state.counters["realtime_x"] = (blockSize / rate * 1e6) / (sum / (double) times.size());
}

//==============================================================================
// One room convolution per block, stereo.
void roomConvolution (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int room = (int) state.range (1);
    dolm::RoomConvolutions rooms;
    rooms.loadImpulseResponses();
    rooms.prepare (rate, blockSize);

    const auto source = noise (blockSize, 2);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    for (auto _ : state)
    {
        left = source;
        right = source;
        rooms.process (room, left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
    }
    addRateCounters (state, blockSize);
    state.SetLabel (partitionLabel (rooms.getConvolver (room, 0)) + ", IR " + std::to_string (rooms.getCurrentIRSize (room)));
}
BENCHMARK (roomConvolution)->ArgNames ({ "block", "room" })->Args ({ 512, 0 })->Args ({ 512, 2 })->Args ({ 128, 2 })->Args ({ 64, 2 });

// The room's slowest block against its median ("Spacey", the longest response).
void roomBlockTimes (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    dolm::RoomConvolutions rooms;
    rooms.loadImpulseResponses();
    rooms.prepare (rate, blockSize);
    const auto source = noise (blockSize, 2);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    blockTimes (state, blockSize, [&] { left = source; right = source; rooms.process (2, left.data(), right.data(), blockSize); });
    state.SetLabel (partitionLabel (rooms.getConvolver (2, 0)));
}
BENCHMARK (roomBlockTimes)->ArgNames ({ "block" })->Arg (64)->Arg (128)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);

// For comparison: the framework's convolution as the rooms used it before (non-uniform, 4096-sample
// head), same response ("Spacey"), same measurement.
void frameworkRoomBlockTimes (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const auto ir = dolm::lookupResource ("large_room_wav");
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { 4096 } };
    convolution.loadImpulseResponse (ir.data, ir.size, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                     juce::dsp::Convolution::Normalise::yes);
    convolution.prepare ({ rate, (juce::uint32) blockSize, 2 });

    const auto source = noise (blockSize, 2);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const auto once = [&]
    {
        left = source;
        right = source;
        float* channels[] { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (convolution.getCurrentIRSize() <= 1 && juce::Time::getMillisecondCounter() < deadline)
    {
        once();
        juce::Thread::sleep (1);
    }
    for (int i = 0; i < (int) (0.1 * rate) / blockSize + 1; ++i)
        once();
    blockTimes (state, blockSize, once);
}
BENCHMARK (frameworkRoomBlockTimes)->ArgNames ({ "block" })->Arg (64)->Arg (128)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);

//==============================================================================
// The whole output chain ("Normal" reverb, "Wooden" room, default levels).
struct PreparedChain
{
    dolm::OutputChain chain;
    dolm::PlainValues values {};
    std::vector<float> source, left, right;
    int blockSize;

    explicit PreparedChain (int n) : source (noise (n, 3)), left ((size_t) n), right ((size_t) n), blockSize (n)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = dolm::parameterTable[i].defaultValue;
        chain.prepare (rate, blockSize, values);
        for (int i = 0; i < (int) rate / blockSize; ++i) // every glide done, the tails full
            once();
    }

    void once()
    {
        left = source;
        right = source;
        chain.process (left.data(), right.data(), blockSize, values);
    }
};

void outputChain (benchmark::State& state)
{
    PreparedChain c ((int) state.range (0));
    for (auto _ : state)
    {
        c.once();
        benchmark::DoNotOptimize (c.left.data());
    }
    addRateCounters (state, c.blockSize);
    state.SetLabel (partitionLabel (c.chain.getRooms().getConvolver (0, 0)));
}
BENCHMARK (outputChain)->ArgNames ({ "block" })->Arg (512)->Arg (128)->Arg (64);

// For comparison: the chain as it was built before - the framework's convolution (non-uniform,
// 4096-sample head) as the room, the reverb with every per-sample check - with the same stages
// and default levels (constant, so its level loops are, if anything, a little cheaper).
struct PreviousChain
{
    dolm::PlainValues values {};
    dolm::Biquad4 airShelf, nosePeak, outputLowPass;
    juce::dsp::Convolution room { juce::dsp::Convolution::NonUniform { 4096 } };
    dolm::QuadReverb reverb;
    std::vector<float> source, left, right, wetLeft, wetRight;
    int blockSize;

    explicit PreviousChain (int n)
        : source (noise (n, 3)), left ((size_t) n), right ((size_t) n), wetLeft ((size_t) n), wetRight ((size_t) n), blockSize (n)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = dolm::parameterTable[i].defaultValue;
        dolm::applyReverbPreset (reverb, 0);
        reverb.setDecayTimeTarget (2.0f);
        reverb.setIdleShortcuts (false);
        reverb.prepare (rate);
        outputLowPass.setCoefficients (dolm::outputLowPassCoefficients (rate));

        const auto ir = dolm::lookupResource ("home_office_wav");
        room.loadImpulseResponse (ir.data, ir.size, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                  juce::dsp::Convolution::Normalise::yes);
        room.prepare ({ rate, (juce::uint32) n, 2 });
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (room.getCurrentIRSize() <= 1 && juce::Time::getMillisecondCounter() < deadline)
        {
            once();
            juce::Thread::sleep (1);
        }
        for (int i = 0; i < (int) rate / blockSize; ++i)
            once();
    }

    void once()
    {
        left = source;
        right = source;
        airShelf.setCoefficients (dolm::airShelfCoefficients (values[dolm::Param::air], rate));
        nosePeak.setCoefficients (dolm::nosePeakCoefficients (values[dolm::Param::nose], rate));
        reverb.setDecayTimeTarget (0.1f + 4.8f * values[dolm::Param::reverbSize] / 2.0f);
        reverb.setWidthTarget (values[dolm::Param::reverbWidth]);
        const int n = blockSize;
        for (int i = 0; i < n; ++i)
        {
            alignas (16) float lanes[4];
            outputLowPass.process (nosePeak.process (airShelf.process (dolm::Vec4 (left[(size_t) i], right[(size_t) i], 0.0f, 0.0f)))).store (lanes);
            left[(size_t) i] = wetLeft[(size_t) i] = lanes[0];
            right[(size_t) i] = wetRight[(size_t) i] = lanes[1];
        }
        float* channels[] { wetLeft.data(), wetRight.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
        room.process (juce::dsp::ProcessContextReplacing<float> (block));
        const float roomLevel = values[dolm::Param::roomLevel], reverbLevel = 2.0f * values[dolm::Param::reverbLevel];
        const float gain = values[dolm::Param::outputGain];
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = wetLeft[(size_t) i] = left[(size_t) i] + roomLevel * wetLeft[(size_t) i];
            right[(size_t) i] = wetRight[(size_t) i] = right[(size_t) i] + roomLevel * wetRight[(size_t) i];
        }
        reverb.process (wetLeft.data(), wetRight.data(), n);
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (left[(size_t) i] + reverbLevel * wetLeft[(size_t) i]) * gain;
            right[(size_t) i] = (right[(size_t) i] + reverbLevel * wetRight[(size_t) i]) * gain;
            peak = std::max (peak, std::abs (left[(size_t) i]));
        }
        benchmark::DoNotOptimize (peak);
    }
};

void previousOutputChain (benchmark::State& state)
{
    PreviousChain c ((int) state.range (0));
    for (auto _ : state)
    {
        c.once();
        benchmark::DoNotOptimize (c.left.data());
    }
    addRateCounters (state, c.blockSize);
}
BENCHMARK (previousOutputChain)->ArgNames ({ "block" })->Arg (512)->Arg (128)->Arg (64);

void previousOutputChainBlockTimes (benchmark::State& state)
{
    PreviousChain c ((int) state.range (0));
    blockTimes (state, c.blockSize, [&] { c.once(); });
}
BENCHMARK (previousOutputChainBlockTimes)->ArgNames ({ "block" })->Arg (64)->Arg (128)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);

// The two chains block for block in turn, so both see the same machine load: mean thread CPU
// time per block of each, and the speed-up.
void outputChainAgainstPrevious (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    PreparedChain now (blockSize);
    PreviousChain before (blockSize);
    double nowTotal = 0.0, beforeTotal = 0.0;
    for (auto _ : state)
    {
        double t = threadMicroseconds();
        now.once();
        const double middle = threadMicroseconds();
        before.once();
        const double end = threadMicroseconds();
        nowTotal += middle - t;
        beforeTotal += end - middle;
    }
    const double blocks = (double) state.iterations();
    state.counters["now_us"] = nowTotal / blocks;
    state.counters["before_us"] = beforeTotal / blocks;
    state.counters["now_realtime_x"] = blockSize / rate * 1e6 / (nowTotal / blocks);
    state.counters["before_realtime_x"] = blockSize / rate * 1e6 / (beforeTotal / blocks);
    state.counters["speedup"] = beforeTotal / nowTotal;
}
BENCHMARK (outputChainAgainstPrevious)->ArgNames ({ "block" })->Arg (512)->Arg (128)->Arg (64);

// Building the five rooms for a rate (message thread, in prepareToPlay).
void roomPrepare (benchmark::State& state)
{
    dolm::RoomConvolutions rooms;
    rooms.loadImpulseResponses();
    double hostRate = 44100.0;
    for (auto _ : state)
    {
        rooms.prepare (hostRate, 512);
        hostRate = hostRate == 44100.0 ? 48000.0 : 44100.0;
    }
}
BENCHMARK (roomPrepare)->Unit (benchmark::kMillisecond)->Iterations (10);

void outputChainBlockTimes (benchmark::State& state)
{
    PreparedChain c ((int) state.range (0));
    blockTimes (state, c.blockSize, [&] { c.once(); });
}
BENCHMARK (outputChainBlockTimes)->ArgNames ({ "block" })->Arg (64)->Arg (128)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The chain's first blocks after prepare(), as a host's first blocks after prepareToPlay: each
// iteration prepares a fresh chain and times its first 200 blocks; reported are the medians of
// blocks 0, 1 and 2 and of blocks 100..199 over the iterations.
void outputChainFirstBlocks (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    constexpr int blocks = 200;
    std::vector<std::vector<double>> times ((size_t) blocks);
    const auto source = noise (blockSize, 3);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    dolm::PlainValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = dolm::parameterTable[i].defaultValue;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto chain = std::make_unique<dolm::OutputChain>();
        chain->prepare (rate, blockSize, values);
        state.ResumeTiming();
        for (int b = 0; b < blocks; ++b)
        {
            left = source;
            right = source;
            const double start = threadMicroseconds();
            chain->process (left.data(), right.data(), blockSize, values);
            times[(size_t) b].push_back (threadMicroseconds() - start);
        }
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    std::vector<double> later;
    for (int b = 100; b < blocks; ++b)
        later.insert (later.end(), times[(size_t) b].begin(), times[(size_t) b].end());
    state.counters["block0_us"] = medianOf (times[0]);
    state.counters["block1_us"] = medianOf (times[1]);
    state.counters["block2_us"] = medianOf (times[2]);
    state.counters["later_us"] = medianOf (later);
}
BENCHMARK (outputChainFirstBlocks)->ArgNames ({ "block" })->Arg (64)->Arg (128)->Iterations (30)->Unit (benchmark::kMillisecond);
} // namespace
