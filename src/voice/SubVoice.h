#pragma once

#include "bank/WaveletSlot.h"
#include "dsp/LinearRamp.h"
#include "voice/QuadEnvelope.h"
#include "voice/QuadLfo.h"
#include "voice/SpatialPlacement.h"

namespace dolm
{
/** The slow modulation of a sub-voice between two control points: the envelopes and the LFO
    shapes are evaluated every few samples and followed in straight lines in between. The grid of
    control points starts at the note's first sample (and again at its release), so where the
    host's blocks begin never matters. */
struct ControlInterval
{
    Vec4 envelope;            // gain, pitch, vowel, dynamics at the last rendered sample
    Vec4 envelopeFrom;        // at the sample before the interval's first
    Vec4 envelopeStep;        // change per sample towards envelopeTarget
    Vec4 envelopeTarget;      // value at the interval's last sample
    Vec4 lfo, lfoFrom, lfoStep, lfoTarget; // LFO shapes (before their depths), lanes pitch, vowel, dynamics, gain
    int length = 0;           // samples of the interval
    int left = 0;             // samples of it still to render
    bool endsNote = false;    // the gain envelope ends on the interval's last sample
};

/** One unison layer of a WaveVoice: its own envelopes, LFO phases, pitch and velocity, stereo
    placement and the reference slot that carries its wavelet playback state.

    Plain data owned by the voice; audio thread only. */
struct SubVoice
{
    QuadEnvelope envelope;           // lanes gain, pitch, vowel, dynamics (runs one interval ahead)
    QuadLfo lfo;                     // lanes pitch, vowel, dynamics, gain (runs one interval ahead)
    ControlInterval control;
    LinearRamp<float> pitch;         // Hz, before pitch bend
    LinearRamp<float> velocity;      // 0..1
    PanGains pan;                    // panGainL, panGainR
    WaveletSlot* reference = nullptr; // slot (position 0, layer k) of the voice's grid

    /** Sounding: the envelope runs, or the interval in which it ended is still being rendered. */
    bool isActive() const noexcept { return envelope.isActive() || control.left > 0; }

    /** Note off with tail-off, at the current sample (inside the running interval). */
    void release() noexcept
    {
        if (! envelope.isActive() || envelope.isReleased())
            return;
        const int rendered = control.length - control.left;
        envelope.releaseAfter (rendered);
        lfo.cutAdvanceAfter (rendered);
        control.left = 0; // the next sample starts a new interval, from the release
    }

    /** Silent at once (note off without tail-off, or the layer was dropped). */
    void stop() noexcept
    {
        envelope.deactivate();
        control.left = 0;
        control.endsNote = false;
    }
};
} // namespace dolm
