#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dolm
{
/** The synthesiser's one sound: every note on every channel is sung. */
class WaveSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};
} // namespace dolm
