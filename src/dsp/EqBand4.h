#pragma once

// A typed EQ band whose frequency, Q and gain glide over 256 samples, with a bypass that fades
// the band out instead of switching it off abruptly. Used as the reverb's pre- and post-EQ.
//
// Threads: everything here runs on the thread that processes the band (the audio thread once
// the reverb is prepared).

#include "dsp/EqDesign.h"
#include "dsp/LinearRamp.h"

#include <algorithm>

namespace dolm
{
class EqBand4
{
public:
    static constexpr int rampLength = 256;

    EqBand4() noexcept;

    /** The rate the coefficients are designed for; the next processed sample recomputes them. */
    void setSampleRate (float newRate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    void setFrequency (float hz) noexcept { frequency.setTarget (hz, rampLength); }
    void setQ (float newQ) noexcept { q.setTarget (newQ, rampLength); }
    void setGainDecibels (float dB) noexcept;

    /** Changes the band type and recomputes the coefficients at once (and again on the next
        sample). Out-of-range values select "PEAK". */
    void setType (int newType) noexcept;
    EqType getType() const noexcept { return type; }

    /** Switching on turns the band into a peak at its own frequency and Q whose gain slides
        from the band's gain to unity over 256 samples; switching off restores the type's
        response at the next sample. */
    void setBypass (bool shouldBypass) noexcept;
    bool isBypassed() const noexcept { return bypassed; }

    /** Ends every running glide at its target. */
    void jumpToTargets() noexcept;

    /** Clears the filter state (not the settings). */
    void reset() noexcept { filter.reset(); }

    Vec4 process (Vec4 x) noexcept
    {
        if (type != lastType || frequency.isRamping() || q.isRamping() || gain.isRamping() || bypassGain.isRamping())
        {
            computeCoefficients();
            lastType = type;
        }
        return filter.process (x);
    }

    /** Samples until no glide runs and the coefficients are up to date (0 if so already); from
        then on process() is one biquad step, which processSettled() does without the checks. */
    int samplesUntilSettled() const noexcept
    {
        const int glide = std::max (std::max (frequency.getRemaining(), q.getRemaining()),
                                    std::max (gain.getRemaining(), bypassGain.getRemaining()));
        return std::max (glide, type != lastType ? 1 : 0);
    }

    Vec4 processSettled (Vec4 x) noexcept { return filter.process (x); }
    void processSettled (Vec4* samples, int n) noexcept { filter.processBlock (samples, n); }

    /** Two settled bands over their own blocks, side by side (see Biquad4::processSideBySide). */
    static void processSettled (EqBand4& first, Vec4* a, int n, EqBand4& second, Vec4* b, int m) noexcept
    {
        Biquad4::processSideBySide (first.filter, a, n, second.filter, b, m);
    }

    const Biquad4& getFilter() const noexcept { return filter; }
    const LinearRamp<float>& getFrequencyRamp() const noexcept { return frequency; }
    const LinearRamp<float>& getQRamp() const noexcept { return q; }
    const LinearRamp<float>& getGainRamp() const noexcept { return gain; }
    const LinearRamp<float>& getBypassGainRamp() const noexcept { return bypassGain; }

private:
    void computeCoefficients() noexcept;

    static constexpr EqType forceRecompute = static_cast<EqType> (-1);

    Biquad4 filter;
    float sampleRate = 48000.0f;
    LinearRamp<float> frequency { 1000.0f }, q { 0.1f }, gain { 1.0f }, bypassGain { 1.0f };
    EqType type = EqType::peak;
    EqType lastType = EqType::lowPass; // differs from type, so the first sample designs the band
    bool bypassed = false;
};
} // namespace dolm
