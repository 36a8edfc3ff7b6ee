#pragma once

// For the concurrency tests (run under the thread sanitizer): the audio thread renders while the
// message thread changes settings, as a host and the editor do.

#include "processor/BramorAudioProcessor.h"

#include <atomic>
#include <thread>

namespace dolm::test
{
/** Renders `blocks` blocks of 256 samples on a second thread, `fillBlock (b, midi)` writing block
    `b`'s MIDI, while `change (round)` runs again and again on this thread until they are done.
    Returns how many rounds of changes ran. The processor must be prepared for 256 samples. */
template <typename FillBlock, typename Change>
int renderWhileChanging (BramorAudioProcessor& processor, int blocks, FillBlock fillBlock, Change change)
{
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            fillBlock (b, midi);
            processor.processBlock (buffer, midi);
        }
        done = true;
    });

    int round = 0;
    while (! done)
    {
        change (round++);
        std::this_thread::yield();
    }
    audio.join();
    return round;
}
} // namespace dolm::test
