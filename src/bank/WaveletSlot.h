#pragma once

#include "bank/WaveletSet.h"

#include <array>

namespace dolm
{
/** Room in the bank and in every voice's slot grid. */
constexpr int maxBankLayers = 16;
constexpr int maxBankPositions = 48;

/** One voice's view of one (position, layer) file, plus the wavelet playback state that only the
    reference slots (position 0, layer 0 and 1) use. The set is the bank's; the slot never owns it. */
struct WaveletSlot
{
    const WaveletSet* set = nullptr; // null for slots beyond the loaded grid
    int count = 0;                   // set->size(), copied for the audio thread
    float fileFrequency = 0.0f;      // the position's file frequency

    // Playback state (reference slots only; see the voice renderer).
    float sampleRate = 44100.0f;
    int countdown = 0;        // cycles left before the next wavelet change
    int dwellLength = 0;      // the countdown's start value for the current pair
    float phaseIncrement = 0.0f;
    float phase = 0.0f;       // 0..1 within the current period
    int currentIndex = 0;     // wavelet being left
    int nextIndex = 0;        // wavelet being approached
    int targetIndex = 0;      // wavelet the vowel position asks for
    bool inCycle = false;     // false right after the phase wrapped

    /** Resets the playback fields for a new rate (indices to the start of the set). */
    void resetPlayback (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        inCycle = false;
        currentIndex = 0; // loaded sets hold at least nine wavelets, so index 1 exists too
        nextIndex = targetIndex = currentIndex + 1;
        countdown = dwellLength = 0;
        phase = phaseIncrement = 0.0f;
    }
};

/** 48 x 16 slots addressed (position, layer), with the grid size in use. The bank's own grid is
    filled by WaveletBank::fillSlotGrid when singer material is loaded (message thread, under the
    synthesiser's lock); afterwards the voices only read its slot records on the audio thread. */
struct WaveletSlotGrid
{
    std::array<WaveletSlot, (size_t) (maxBankPositions * maxBankLayers)> slots {};
    int filesPerLayer = 0;
    int layerCount = 0;

    WaveletSlot& at (int position, int layer) noexcept { return slots[(size_t) (position * maxBankLayers + layer)]; }
    const WaveletSlot& at (int position, int layer) const noexcept { return slots[(size_t) (position * maxBankLayers + layer)]; }

    /** The reference slot of sub-voice k (0 or 1). */
    WaveletSlot& reference (int subVoice) noexcept { return at (0, subVoice); }
};
} // namespace dolm
