#pragma once

#include "voice/RandomSource.h"

namespace dolm
{
/** The end of a voice: breath noise and "Body".

    The breath noise is a second-order Butterworth high-pass at 7 kHz over draws from the voice's
    own generator (seeded from the synthesiser's random source at every note start), added at 1 %
    of the signal's own level. Body is a peaking filter at the note's frequency, -12..+12 dB; its
    coefficients are computed at control points counted from the note's start and followed in
    straight lines in between.

    Each sample hangs on the previous one through the filter states and the generator, so one
    voice alone keeps the processor waiting; processLanes runs up to four voices' filters side by
    side in the lanes of one vector, each lane doing exactly what process() does for its voice.

    Plain state owned by one voice; audio thread only (setSampleRate also from the synthesiser's
    rate change). Nothing here allocates. */
class BreathAndBody
{
public:
    /** The voice's summed layers and its play frequency, per buffer sample. */
    struct Input
    {
        const float* left;
        const float* right;
        const float* frequency; // Hz, read at the control points
    };

    /** One voice's part of processLanes. */
    struct Lane
    {
        BreathAndBody* filters = nullptr;
        Input in {};
        int count = 0;           // samples from the start that sound
        float bodyAmount = 0.5f; // the "Body" parameter, 0..1
        int interval = 16;       // samples between two control points
    };

    static constexpr int maxLanes = 4;

    /** Designs the breath filter for the rate and clears its state. */
    void setSampleRate (double newRate) noexcept;

    /** Note start: new draws for the noise and cleared filters. */
    void startNote (RandomSource& shared) noexcept;

    /** Adds the filtered samples start..start+count-1 into left and right (right may be null).
        bodyAmount: the "Body" parameter (0..1); interval: samples between two control points. */
    void process (Input in, float* left, float* right, int start, int count, float bodyAmount, int interval) noexcept;

    /** process() for up to maxLanes voices (distinct filters) at once: each lane's samples
        start..start+count-1 are added into left and right, lane after lane, so the sums come out
        as if the voices had been processed one after another. */
    static void processLanes (const Lane* lanes, int laneCount, float* left, float* right, int start) noexcept;

private:
    struct BiquadState { float s1 = 0.0f, s2 = 0.0f; };
    struct LaneRun;

    void resetBreathFilter() noexcept;
    void setBodyGain (float bodyAmount) noexcept;
    void beginBodyInterval (float noteFrequency, int interval) noexcept;

    double rate = 44100.0;

    RandomSource breathRandom;
    float breathB0 = 0.0f, breathB1 = 0.0f, breathB2 = 0.0f, breathA1 = 0.0f, breathA2 = 0.0f;
    BiquadState breath;

    struct BodyControl
    {
        float coefficient[4] {}; // b0, b1 (= a1), b2, a2
        float step[4] {};
        int left = 0;
        bool started = false;
    };
    BodyControl bodyControl;
    float bodyGain = 1.0f;
    BiquadState body[2];
};
} // namespace dolm
