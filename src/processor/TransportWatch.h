#pragma once

// Tells when the host's transport starts or jumps, from the play head's position at the top of
// every block: the processor then starts what runs on by itself again, so that an export that
// starts at a given position sounds the same whatever played before it.
//
// Threads: audio thread only (processBlock); forget() also while processing is stopped
// (prepareToPlay). Allocates nothing.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace dolm
{
class TransportWatch
{
public:
    /** Reads the position of the block about to be processed (`numSamples` long). True when the
        transport plays and either did not play in the previous block or does not start where
        the previous block's position plus its length said (a jump, a loop's return). A host
        without a play head, or one that gives no position, never restarts anything; neither
        does a stopped transport. */
    bool startsOrJumps (juce::AudioPlayHead* playHead, int numSamples) noexcept
    {
        const auto position = playHead != nullptr ? playHead->getPosition() : juce::nullopt;
        if (! position.hasValue())
        {
            forget();
            return false;
        }

        const bool playing = position->getIsPlaying();
        const auto time = position->getTimeInSamples();
        const bool jumped = time.hasValue() && hasExpectedTime && *time != expectedTime;
        const bool restart = playing && (! wasPlaying || jumped);

        wasPlaying = playing;
        hasExpectedTime = time.hasValue();
        expectedTime = hasExpectedTime ? *time + numSamples : 0;
        return restart;
    }

    /** As before the first block: the next block that plays counts as a start. */
    void forget() noexcept
    {
        wasPlaying = false;
        hasExpectedTime = false;
        expectedTime = 0;
    }

private:
    bool wasPlaying = false;
    bool hasExpectedTime = false;
    int64_t expectedTime = 0;
};
} // namespace dolm
