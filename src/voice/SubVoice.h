#pragma once

#include "bank/WaveletSlot.h"
#include "dsp/LinearRamp.h"
#include "voice/QuadEnvelope.h"
#include "voice/QuadLfo.h"
#include "voice/SpatialPlacement.h"

namespace dolm
{
/** One unison layer of a WaveVoice: its own envelopes, LFO phases, pitch and velocity, stereo
    placement and the reference slot that carries its wavelet playback state.

    Plain data owned by the voice; audio thread only. */
struct SubVoice
{
    QuadEnvelope envelope;           // lanes gain, pitch, vowel, dynamics
    QuadLfo lfo;                     // lanes pitch, vowel, dynamics, gain
    LinearRamp<float> pitch;         // Hz, before pitch bend
    LinearRamp<float> velocity;      // 0..1
    PanGains pan;                    // panGainL, panGainR
    WaveletSlot* reference = nullptr; // slot (position 0, layer k) of the voice's grid

    bool isActive() const noexcept { return envelope.isActive(); }
};
} // namespace dolm
