#include "voice/QuadEnvelope.h"

#include "params/ParameterLaws.h"

#include <cmath>

namespace dolm
{
namespace
{
    /** Limits v to lo..hi; NaN becomes lo. */
    float limited (float v, float lo, float hi) noexcept
    {
        if (! (v >= lo))
            return lo;
        return v > hi ? hi : v;
    }

    /** Velocity scaling of a time: a positive amount shortens it for loud notes, a negative one
        for soft notes, down to 0.001 of the time at full effect. */
    float velocityFactor (float amount, float velocity) noexcept
    {
        const float m = limited (amount, -1.0f, 1.0f);
        return 1.0f - 0.999f * std::abs (m) * (m >= 0.0f ? velocity : 1.0f - velocity);
    }

    /** Randomisation only lengthens a time, by up to 35 %. */
    float randomFactor (float randomness, float draw) noexcept
    {
        return 1.0f + 0.35f * randomness * std::abs (limited (draw, -1.0f, 1.0f));
    }
} // namespace

QuadEnvelope::QuadEnvelope() noexcept
{
    // Until the first start: a table with the shape of a typical envelope. Start overwrites the
    // attack and release curves, sustain and release levels and the attack, decay and release
    // increments; the decay curve (0.5), sustain increment (0) and end level (0) stay for ever.
    const float levels[] = { 0.0f, 1.0f, 0.2f, 0.2f, 0.0f, 0.0f };
    const float increments[] = { 1.0f / 6.0f, 0.1f, 0.0f, 0.02f, 0.0f };
    const float curves[] = { 1.0f, 0.5f, 1.0f, 0.7f, 1.0f };
    for (int s = 0; s <= numStages; ++s)
        level[s] = Vec4 (levels[s]);
    for (int s = 0; s < numStages; ++s)
    {
        stageIncrement[s] = Vec4 (increments[s]);
        stageCurve[s] = Vec4 (curves[s]);
    }
    motion.increment = stageIncrement[0];
    motion.curve = stageCurve[0];
    updateCurveIsLinear();
    motion.fromLevel = level[0];
    motion.toLevel = level[1];
    atAdvanceStart = motion;
}

void QuadEnvelope::start (const EnvelopeSettings& s, float velocity, float newSampleRate,
                          const EnvelopeDraws& draws) noexcept
{
    const float v = limited (velocity, 0.0f, 1.0f);
    const float r = limited (s.randomness, 0.0f, 1.0f);

    alignas (16) float attack[4], attackC[4], releaseC[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        attack[lane] = envelopeSeconds (s.attack[(size_t) lane])
                       * randomFactor (r, draws.attack[(size_t) lane])
                       * velocityFactor (s.velocityAttack[(size_t) lane], v);
        attackC[lane] = limited (s.attackCurve[(size_t) lane], 0.5f, 2.0f);
        releaseC[lane] = limited (s.releaseCurve[(size_t) lane], 0.5f, 2.0f);
    }
    attackTime = Vec4::load (attack);
    decayTime = Vec4 (envelopeSeconds (s.gainDecay), 0.1f, 0.1f, 0.1f);
    releaseTime = envelopeSeconds (s.release) * randomFactor (r, draws.release)
                  * velocityFactor (s.velocityRelease, v);

    const Vec4 sustain (limited (s.gainSustain, 0.0f, 1.0f), 1.0f, 1.0f, 1.0f);
    level[2] = sustain;
    level[3] = sustain;
    stageCurve[0] = Vec4::load (attackC);
    stageCurve[3] = Vec4::load (releaseC);

    if (newSampleRate > 0.0f && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
    updateIncrements();

    motion = Motion {};
    motion.active = true;
    motion.position = Vec4 (0.0f);
    motion.last = level[0];
    motion.increment = stageIncrement[0];
    motion.curve = stageCurve[0];
    updateCurveIsLinear();
    motion.fromLevel = level[0];
    motion.toLevel = level[1];
    atAdvanceStart = motion;
}

void QuadEnvelope::release() noexcept
{
    auto& m = motion;
    if (! m.active || m.released)
        return;

    if (! m.lastIsCurrent)
        m.last = valueNow();

    m.released = true;
    m.position = Vec4 ((float) (numStages - 2));
    m.increment = stageIncrement[3];
    m.curve = stageCurve[3];
    updateCurveIsLinear();
}

void QuadEnvelope::releaseAfter (int samples) noexcept
{
    if (! motion.active || motion.released)
        return;

    motion = atAdvanceStart;
    for (int i = 0; i < samples; ++i)
        if (! movePosition())
            break; // cannot happen: the gain lane had not ended by then
    if (samples > 0)
        motion.lastIsCurrent = false;
    release();
}

void QuadEnvelope::setSampleRate (float newRate) noexcept
{
    if (! (newRate > 0.0f) || ! std::isfinite (newRate))
        return;
    sampleRate = newRate;
    updateIncrements();
}

void QuadEnvelope::updateIncrements() noexcept
{
    const Vec4 rate (sampleRate);
    stageIncrement[0] = Vec4 (1.0f) / (rate * attackTime);
    stageIncrement[1] = Vec4 (1.0f) / (rate * decayTime);
    stageIncrement[3] = Vec4 (1.0f / (sampleRate * releaseTime));
}
} // namespace dolm
