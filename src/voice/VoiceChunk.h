#pragma once

#include <cstdint>

namespace dolm
{
/** Per-sample values of one chunk of a sub-voice, in arrays so that the control values can be
    computed four samples at a time: the slow modulation (envelope and LFO lanes), the inputs
    (velocity, pitch), the control values and the wavelet oscillator's read positions.

    Written and read within one chunk of one sub-voice; nothing in it is carried over. */
struct VoiceChunk
{
    static constexpr int size = 128;
    static constexpr int padded = size + 4; // lines are written four samples at a time
    alignas (16) float eGain[padded], ePitch[padded], eVowel[padded], eDynamics[padded];
    alignas (16) float oPitch[padded], oVowel[padded], oDynamics[padded], oGain[padded];
    alignas (16) float velocity[size], pitch[size];
    alignas (16) float ratio[size], gain[size];
    alignas (16) float positionWeight[size], layerWeight[size];
    alignas (16) float readPhase[size], crossfade[size];
    alignas (16) int currentIndex[size], nextIndex[size];
    alignas (16) int32_t split[size]; // packSplit of the position and layer pairs
};
} // namespace dolm
