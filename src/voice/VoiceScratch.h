#pragma once

#include "dsp/TouchPages.h"
#include "voice/VoiceChunk.h"

#include <juce_core/juce_core.h>

#include <array>

namespace dolm
{
/** The working memory of a voice's block: the controller ramps per sample, the chunks of its
    layers, and the work lanes into which voices sum their layers (with their play frequency)
    before their breath and Body filters run, up to four voices side by side.

    Nothing in it outlives the block of the voices that write it, and the synthesiser renders its
    voices one after another (four at a time through the filters), so all of its voices share one:
    a block touches the same few kilobytes for every voice, which stay in the cache, instead of a
    set of its own per voice.

    Threads: built on the message thread (by the synthesiser); used on the audio thread by the
    voice that is rendering, under the synthesiser's lock. */
class VoiceScratch
{
public:
    /** The longest block a voice renders (start + count). */
    static constexpr int maxBlockSize = 10000;

    /** Voices whose filters run side by side. */
    static constexpr int lanes = 4;

    VoiceScratch()
    {
        // Each array has a few samples of room after its end: the control values are computed
        // four samples at a time and may read (never use) up to three samples past a block.
        constexpr size_t stride = (size_t) maxBlockSize + 4;
        storage.allocate (stride * arrayCount, true);
        touchPages (storage.get(), stride * arrayCount * sizeof (float)); // mapped here, not on the audio thread
        touchPages (chunks.data(), sizeof (chunks));
        float* next = storage.get();
        for (float** array : { &bendRatio, &ctrl1, &ctrl2 })
        {
            *array = next;
            next += stride;
        }
        for (auto& lane : work)
            for (float** array : { &lane.left, &lane.right, &lane.frequency })
            {
                *array = next;
                next += stride;
            }
    }

    float* bendRatio = nullptr; // pitch-wheel ratio times the pure-intonation offset
    float* ctrl1 = nullptr;
    float* ctrl2 = nullptr;

    /** A voice's layers summed, before breath and Body, and its play frequency, which Body follows. */
    struct WorkLane
    {
        float* left = nullptr;
        float* right = nullptr;
        float* frequency = nullptr;
    };
    std::array<WorkLane, lanes> work;
    std::array<VoiceChunk, 2> chunks; // the voice's two layers render side by side

    /** Bytes held (benchmarks). */
    static constexpr size_t bytes() noexcept
    {
        return ((size_t) maxBlockSize + 4) * arrayCount * sizeof (float) + 2 * sizeof (VoiceChunk);
    }

private:
    static constexpr size_t arrayCount = 3 + 3 * lanes;
    juce::HeapBlock<float> storage;

    JUCE_DECLARE_NON_COPYABLE (VoiceScratch)
};
} // namespace dolm
