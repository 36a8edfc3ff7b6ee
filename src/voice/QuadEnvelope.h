#pragma once

// Four envelopes of one sub-voice, evaluated together in one Vec4: lane 0 gain, 1 pitch, 2 vowel,
// 3 dynamics. They share a five-stage structure (attack, decay, sustain, release, end); the gain
// lane is a full ADSR whose end ends the sub-voice, the other three rise 0 -> 1 in their attack,
// hold 1 and fall back to 0 on release.
//
// Threads: a QuadEnvelope belongs to its sub-voice and is used only on the audio thread
// (start/release/deactivate from note handling, step() per rendered sample, setSampleRate() from
// the synthesiser's rate change). Nothing here allocates.

#include "dsp/FastMath.h"
#include "dsp/RepeatedSum.h"
#include "dsp/Vec4.h"
#include "params/ParameterTable.h"
#include "voice/RandomSource.h"

#include <array>

namespace dolm
{
/** The parameter values an envelope start reads, in plain units. Lanes: gain, pitch, vowel,
    dynamics. Values outside the parameters' ranges are limited to them when the envelope starts. */
struct EnvelopeSettings
{
    std::array<float, 4> attack { 0.2f, 0.2f, 0.2f, 0.2f };       // "Gain Attack", "Pitch Attack", ... (0.01..1)
    float gainDecay = 0.3f;                                       // "Gain Decay" (0.01..1)
    float gainSustain = 0.75f;                                    // "Gain Sustain" (0..1)
    float release = 0.2f;                                         // "Envelope Release" (0.01..1)
    std::array<float, 4> attackCurve { 1.0f, 1.0f, 1.0f, 1.0f };  // "... Attack Curve" (0.5..2)
    std::array<float, 4> releaseCurve { 1.0f, 1.0f, 1.0f, 1.0f }; // "... Release Curve" (0.5..2)
    std::array<float, 4> velocityAttack { 0.0f, 0.0f, 0.0f, 0.0f }; // "Velocity Mod Gain Attack", ... (-1..1)
    float velocityRelease = 0.0f;                                 // "Velocity Mod Gain Release" (-1..1)
    float randomness = 0.0f;                                      // "Voice Randomness" (0..1)

    static EnvelopeSettings fromPlainValues (const PlainValues& p) noexcept
    {
        EnvelopeSettings s;
        s.attack = { p[Param::gainAttack], p[Param::pitchAttack], p[Param::vowelAttack], p[Param::dynamicsAttack] };
        s.gainDecay = p[Param::gainDecay];
        s.gainSustain = p[Param::gainSustain];
        s.release = p[Param::envelopeRelease];
        s.attackCurve = { p[Param::gainAttackCurve], p[Param::pitchAttackCurve],
                          p[Param::vowelAttackCurve], p[Param::dynamicsAttackCurve] };
        s.releaseCurve = { p[Param::gainReleaseCurve], p[Param::pitchReleaseCurve],
                           p[Param::vowelReleaseCurve], p[Param::dynamicsReleaseCurve] };
        s.velocityAttack = { p[Param::velocityModGainAttack], p[Param::velocityModPitchAttack],
                             p[Param::velocityModVowelAttack], p[Param::velocityModDynamicsAttack] };
        s.velocityRelease = p[Param::velocityModGainRelease];
        s.randomness = p[Param::voiceRandomness];
        return s;
    }
};

/** The five random draws (each in -1..1) an envelope start consumes: four for the attack times
    (gain, pitch, vowel, dynamics), then one for the release time. */
struct EnvelopeDraws
{
    std::array<float, 4> attack { 0.0f, 0.0f, 0.0f, 0.0f };
    float release = 0.0f;

    static EnvelopeDraws drawFrom (RandomSource& random) noexcept
    {
        EnvelopeDraws d;
        for (auto& r : d.attack)
            r = random.nextBipolar();
        d.release = random.nextBipolar();
        return d;
    }
};

class QuadEnvelope
{
public:
    static constexpr int numStages = 5; // attack, decay, sustain, release, end

    QuadEnvelope() noexcept;

    /** Note start: configures times, levels and curves from the settings, the sub-voice velocity
        (0..1) and the draws, and starts the attack. A non-positive rate keeps the previous one. */
    void start (const EnvelopeSettings& settings, float velocity, float rate,
                const EnvelopeDraws& draws) noexcept;

    /** As above, taking the five draws from the shared generator. */
    void start (const EnvelopeSettings& settings, float velocity, float rate,
                RandomSource& random) noexcept
    {
        start (settings, velocity, rate, EnvelopeDraws::drawFrom (random));
    }

    /** One output sample: (gain, pitch, vowel, dynamics). The step on which the gain lane ends
        returns gain 0 and clears isActive(); an inactive envelope returns zeros. */
    Vec4 step() noexcept
    {
        int taken = 0;
        return advance (1, taken);
    }

    /** Control-rate stepping: moves `samples` samples on (fewer when the gain lane ends earlier;
        `taken` tells how many) and returns the value of the last of them, exactly as that many
        step() calls would, with one evaluation of the curves instead of one per sample. Where it
        started is kept for releaseAfter(). */
    inline Vec4 advance (int samples, int& taken) noexcept;

    /** Note off with tail-off: every lane falls from the value it had to 0 over the release time.
        Does nothing when already released or inactive. */
    void release() noexcept;

    /** A release `samples` samples after the start of the last advance(): the envelope first
        returns there, so that the fall starts from the value of that sample. */
    void releaseAfter (int samples) noexcept;

    /** Note off without tail-off, or the sub-voice was dropped. */
    void deactivate() noexcept { motion.active = false; }

    /** New playback rate: the stage increments follow, the stored times are kept. A non-positive
        or non-finite rate is ignored. */
    void setSampleRate (float newRate) noexcept;

    bool isActive() const noexcept { return motion.active; }
    bool isReleased() const noexcept { return motion.released; }

    float getSampleRate() const noexcept { return sampleRate; }
    Vec4 getAttackTimes() const noexcept { return attackTime; }   // seconds, per lane
    Vec4 getDecayTimes() const noexcept { return decayTime; }     // seconds, per lane
    float getReleaseTime() const noexcept { return releaseTime; } // seconds, all lanes
    Vec4 getPosition() const noexcept { return motion.position; } // stage + progress, per lane

private:
    static Vec4 wholePart (Vec4 v) noexcept { return toFloat (truncateToInt (v)); }

    /** Per lane, the entry of `table` for that lane's stage (stages 4 and above read entry 4). */
    static Vec4 forStage (const Vec4* table, Vec4 stage) noexcept
    {
        Vec4 r = table[0];
        r = select (stage >= Vec4 (1.0f), table[1], r);
        r = select (stage >= Vec4 (2.0f), table[2], r);
        r = select (stage >= Vec4 (3.0f), table[3], r);
        r = select (stage >= Vec4 (4.0f), table[4], r);
        return r;
    }

    /** One sample's move of the four positions; false once the gain lane has reached the end. */
    inline bool movePosition() noexcept;

    /** The four values at the current positions. */
    inline Vec4 valueNow() const noexcept;

    void updateIncrements() noexcept;
    void updateCurveIsLinear() noexcept { motion.curveIsLinear = ! anyLane (! (motion.curve == Vec4 (1.0f))); }

    // Stage table. level has one extra entry (a copy of the end level) so that "the next stage's
    // level" exists for every stage.
    Vec4 level[numStages + 1];
    Vec4 stageIncrement[numStages];
    Vec4 stageCurve[numStages];

    /** Everything that moves while the envelope runs. */
    struct Motion
    {
        Vec4 position;   // integer part = stage, fraction = progress within it
        Vec4 last;       // value before the release began
        Vec4 increment;  // of the current stage, per lane
        Vec4 curve;      // of the current stage, per lane
        Vec4 fromLevel;  // level of the current stage, per lane
        Vec4 toLevel;    // level of the stage after it, per lane
        bool curveIsLinear = false; // every lane's current curve is exactly 1 (no power needed)
        bool lastIsCurrent = true;  // `last` holds the value at `position` (not moved since)
        bool released = false;
        bool active = false;
    };
    Motion motion;
    Motion atAdvanceStart; // for releaseAfter()

    Vec4 attackTime { 0.2f };
    Vec4 decayTime { 0.1f };
    float releaseTime = 0.2f;
    float sampleRate = 44100.0f;
};

//==============================================================================
inline bool QuadEnvelope::movePosition() noexcept
{
    auto& m = motion;
    const Vec4 oldStage = wholePart (m.position);
    Vec4 pos = m.position + m.increment;
    // A stage shorter than one sample must not skip the one after it: enter that at its start.
    pos = select (pos >= oldStage + Vec4 (2.0f), oldStage + Vec4 (1.0f), pos);
    m.position = pos;

    const Vec4 stage = wholePart (pos);
    const Mask4 enteredStage = stage > oldStage;
    if (anyLane (enteredStage)) // rare: once per stage and lane
    {
        m.increment = select (enteredStage, forStage (stageIncrement, stage), m.increment);
        m.curve = select (enteredStage, forStage (stageCurve, stage), m.curve);
        updateCurveIsLinear();
        m.fromLevel = select (enteredStage, forStage (level, stage), m.fromLevel);
        m.toLevel = select (enteredStage, forStage (level + 1, stage), m.toLevel);
    }
    return pos[0] < (float) (numStages - 1);
}

inline Vec4 QuadEnvelope::valueNow() const noexcept
{
    const auto& m = motion;
    const Vec4 stage = wholePart (m.position);
    const Vec4 t = m.position - stage + Vec4 (0.0001f); // keeps the logarithm defined at a stage start
    Vec4 shape = t; // t^curve; curves of exactly 1 (the usual attack, sustain and release) need no power
    if (! m.curveIsLinear)
        shape = fastExp4 (min (max (m.curve * fastLog4 (t), Vec4 (-88.376f)), Vec4 (88.376f)));

    if (m.released)
    {
        // Lanes that reached the end stage rest at the end level.
        return select (stage >= Vec4 ((float) (numStages - 1)), level[numStages - 1],
                       m.last + shape * (level[numStages - 1] - m.last));
    }
    return m.fromLevel + shape * (m.toLevel - m.fromLevel);
}

inline Vec4 QuadEnvelope::advance (int samples, int& taken) noexcept
{
    taken = 0;
    if (! motion.active)
        return Vec4 (0.0f);

    atAdvanceStart = motion;
    bool sounding = true;

    // Inside a stage (the usual case) the positions move in one step; a sample at a time only
    // where some lane reaches its next stage.
    const Vec4 room = wholePart (motion.position) + Vec4 (1.0f) - motion.position;
    if (samples > 1 && ! anyLane (motion.increment * Vec4 ((float) (samples + 1)) >= room))
    {
        // The positions a sample-by-sample run would reach, to the bit, so that every interval
        // length rounds alike. In the sustain every lane rests, and the sums would leave the
        // positions as they are.
        if (! allLanes (motion.increment == Vec4 (0.0f)))
            motion.position = repeatedSum (motion.position, motion.increment, samples);
        taken = samples;
    }
    while (taken < samples && sounding)
    {
        sounding = movePosition();
        ++taken;
    }

    Vec4 value = valueNow();
    if (! motion.released)
        motion.last = value;
    motion.lastIsCurrent = true;

    if (! sounding)
    {
        motion.active = false;
        value = value.withLane (0, 0.0f);
    }
    return value;
}
} // namespace dolm
