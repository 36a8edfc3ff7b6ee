#pragma once

#include "room/OutputChain.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace dolm::test
{
inline PlainValues defaultValues()
{
    PlainValues v {};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = parameterTable[i].defaultValue;
    return v;
}

struct Block
{
    std::vector<float> left, right;
    explicit Block (int n) : left ((size_t) n, 0.0f), right ((size_t) n, 0.0f) {}
    int size() const { return (int) left.size(); }
};

inline Block noiseBlock (int n, unsigned seed, float amplitude = 0.3f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    Block b (n);
    for (int i = 0; i < n; ++i)
    {
        b.left[(size_t) i] = d (rng);
        b.right[(size_t) i] = d (rng);
    }
    return b;
}

/** The length of a room's response once the convolution has resampled it for `rate`. */
inline int responseLength (int frames, double rate)
{
    return rate == 44100.0 ? frames : juce::roundToInt (frames / (44100.0 / rate));
}

/** An output chain, prepared, with the selected room's response installed and faded in. */
struct Chain
{
    OutputChain chain;
    PlainValues values = defaultValues();
    int blockSize;

    explicit Chain (double rate = 48000.0, int maxBlock = 512, int room = 0, int roomFrames = 17064)
        : blockSize (maxBlock)
    {
        chain.setRoomType (room);
        chain.prepare (rate, maxBlock, values);

        // The response is built on the loader thread and swapped in during process(): run
        // silence until it is there, then long enough for the engine's 50 ms crossfade.
        const int expected = responseLength (roomFrames, chain.getWorkingSampleRate());
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (chain.getRooms().getCurrentIRSize (room) != expected && juce::Time::getMillisecondCounter() < deadline)
        {
            silence (maxBlock);
            juce::Thread::sleep (1);
        }
        EXPECT_EQ (chain.getRooms().getCurrentIRSize (room), expected) << "room response never arrived";
        silence ((int) (0.1 * chain.getWorkingSampleRate()));
    }

    void process (Block& b) { chain.process (b.left.data(), b.right.data(), b.size(), values); }

    void silence (int samples)
    {
        for (int done = 0; done < samples; done += blockSize)
        {
            Block b (std::min (blockSize, samples - done));
            process (b);
        }
    }
};
} // namespace dolm::test
