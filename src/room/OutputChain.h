#pragma once

// Everything after the voices: the Air/Nose/low-pass tone filters, the room (convolution send
// and return), the algorithmic reverb, the return levels, the output gain and the meter peaks.
// The processor owns one and runs it once per block over its two output channels.
//
// Threads:
//  - constructor, prepare(), setReverbType(), setRoomType(): message thread (prepare() while
//    processing is stopped; the two selections at any time).
//  - process(): audio thread.
//  - getters, readAndResetMeterPeaks(): any thread.

#include "dsp/Biquad4.h"
#include "dsp/LinearRamp.h"
#include "params/ParameterTable.h"
#include "reverb/QuadReverb.h"
#include "room/RoomConvolutions.h"

#include <atomic>
#include <utility>
#include <vector>

namespace dolm
{
class OutputChain
{
public:
    /** Samples per channel of the room/reverb scratch buffer; longer blocks are processed in
        slices of at most this many samples (or the prepared maximum block size, if smaller). */
    static constexpr int wetBufferSize = 16000;

    /** Allocates the scratch buffer, builds the reverb, applies the "Normal" reverb preset with
        a 2 s decay and starts loading the five room responses. */
    OutputChain();

    /** Resets the meters, designs the output low-pass, prepares the reverb and the rooms for
        max(44100, hostRate), then resets the chain (below). */
    void prepare (double hostRate, int maximumBlockSize, const PlainValues& values);

    /** The start of playback: every memory of the chain silenced (tone filters, room and reverb
        tails), the level and gain ramps at the current parameter values without gliding, and the
        reverb settled with its modulation at its first phase, so that what follows depends only
        on the input, the settings and the rate. Allocates nothing, so it may run on the audio
        thread; the caller makes sure process() does not run at the same time. */
    void reset (const PlainValues& values) noexcept;

    /** The host's transport started or jumped. When the output has stayed below silenceLevel
        for quietSeconds (nothing rings that the restart could cut), exactly as reset(), so that
        what follows repeats bit for bit; otherwise the tail rings on and only the reverb's
        modulation restarts, fading over from its old phase (QuadReverb::restartModulation), so
        nothing clicks. Audio thread, between blocks; allocates nothing. */
    void restart (const PlainValues& values) noexcept;

    /** The output has stayed below silenceLevel for quietSeconds (or nothing ran since reset()). */
    bool isQuiet() const noexcept { return quietSamples >= quietWindow; }
    static constexpr float silenceLevel = 1.0e-5f; // -100 dBFS
    /** Longer than anything the chain holds back before it is heard: the longest pre-delay, the
        diffuser and the longest comb delay. */
    static constexpr double quietSeconds = 1.0;

    /** Runs the chain in place over n samples of the two channels. */
    void process (float* left, float* right, int numSamples, const PlainValues& values) noexcept;

    //==============================================================================
    /** Selects and applies a reverb preset (0..5; anything else selects 0). */
    void setReverbType (int index);
    int getReverbType() const noexcept { return reverbType.load (std::memory_order_relaxed); }

    /** Selects the room (0..4; anything else selects 0), used from the next block on. */
    void setRoomType (int index) noexcept;
    int getRoomType() const noexcept { return roomType.load (std::memory_order_relaxed); }

    /** The largest absolute output sample per channel since the last call; resets both. */
    std::pair<float, float> readAndResetMeterPeaks() noexcept;

    double getWorkingSampleRate() const noexcept { return workingRate; }

    QuadReverb& getReverb() noexcept { return reverb; }
    const QuadReverb& getReverb() const noexcept { return reverb; }
    RoomConvolutions& getRooms() noexcept { return rooms; }
    const RoomConvolutions& getRooms() const noexcept { return rooms; }

    /** The ramps' targets, for inspection. */
    float getOutputGainTarget() const noexcept { return outputGainRamp.getTarget(); }

private:
    void processSlice (float* left, float* right, int n, int room, float& peakL, float& peakR) noexcept;
    static void raise (std::atomic<float>& peak, float value) noexcept;

    RoomConvolutions rooms;
    QuadReverb reverb;
    std::vector<float> wetLeft, wetRight;

    std::atomic<int> reverbType { 0 }, roomType { 0 };

    double workingRate = 44100.0;
    int sliceLength = wetBufferSize;
    bool prepared = false;
    int quietSamples = 0, quietWindow = 44100; // audio thread (and reset())

    Biquad4 airShelf, nosePeak, outputLowPass;
    LinearRamp<float> outputGainRamp, roomLevelRamp, reverbLevelRamp;
    std::atomic<float> meterPeakL { 0.0f }, meterPeakR { 0.0f };
};
} // namespace dolm
