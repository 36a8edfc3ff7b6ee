#include "dsp/EqBand4.h"

#include "dsp/RampStep.h"

namespace dolm
{
EqBand4::EqBand4() noexcept = default;

void EqBand4::setSampleRate (float newRate) noexcept
{
    sampleRate = newRate;
    lastType = forceRecompute;
}

void EqBand4::setGainDecibels (float dB) noexcept
{
    gain.setTarget (decibelsToGain (Vec4 (dB))[0], rampLength);
}

void EqBand4::setType (int newType) noexcept
{
    type = (newType >= 0 && newType < numEqTypes) ? static_cast<EqType> (newType) : EqType::peak;
    // lastType keeps its old value, so the next sample designs the band once more.
    computeCoefficients();
}

void EqBand4::setBypass (bool shouldBypass) noexcept
{
    if (shouldBypass == bypassed)
        return;

    bypassed = shouldBypass;
    if (bypassed)
    {
        const float g = gain.getTarget();
        bypassGain.rampFrom (g, 1.0f, (1.0f - g) * 0.00390625f, rampLength);
    }
    else
    {
        bypassGain.reset (1.0f);
    }
    // Neither case necessarily starts a ramp, so ask for a fresh design explicitly.
    lastType = forceRecompute;
}

void EqBand4::jumpToTargets() noexcept
{
    frequency.reset (frequency.getTarget());
    q.reset (q.getTarget());
    gain.reset (gain.getTarget());
    bypassGain.reset (bypassGain.getTarget());
    // The coefficients were designed for a point along the glides: design them for the targets.
    lastType = forceRecompute;
}

void EqBand4::computeCoefficients() noexcept
{
    const float f = nextLanded (frequency);
    const float qValue = nextLanded (q);
    const float g = nextLanded (gain);
    const float bypassG = nextLanded (bypassGain);

    const Vec4 rate (sampleRate);
    if (bypassed)
        filter.setCoefficients (eq::design (EqType::peak, rate, Vec4 (f), Vec4 (qValue), Vec4 (bypassG)));
    else
        filter.setCoefficients (eq::design (type, rate, Vec4 (f), Vec4 (qValue), Vec4 (g)));
}
} // namespace dolm
