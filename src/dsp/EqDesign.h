#pragma once

// Coefficient formulas of the EQ family (Butterworth high- and low-pass, cookbook shelves and
// peak). Every trigonometric and exponential term comes from the four-lane approximations in
// FastMath.h, so the designs are cheap enough to recompute on every sample while a band glides.
// Each coefficient is divided by a0 (not multiplied by its inverse), so that a 0 dB shelf or
// peak comes out as an exact identity.

#include "dsp/Biquad4.h"
#include "dsp/FastMath.h"

namespace dolm
{
/** The band types of the reverb's EQs, in the order of their option lists. */
enum class EqType : int
{
    highPass = 0, // "HIGH_PASS"
    lowShelf,     // "LOW SHELF"
    peak,         // "PEAK"
    highShelf,    // "HIGH SHELF"
    lowPass       // "LOW PASS"
};

inline constexpr int numEqTypes = 5;

/** dB to linear amplitude, the way every gain of the output chain is converted. */
inline Vec4 decibelsToGain (Vec4 dB) noexcept { return fastExp4 (dB * Vec4 (0.115129255f)); }

namespace eq
{
    inline Vec4 sqrtTwo() noexcept { return sqrt (Vec4 (2.0f)); }

    /** Butterworth-style high-pass from the half angle t = pi f / fs. */
    inline BiquadCoefficients4 highPass (Vec4 halfAngle) noexcept
    {
        const auto sc = fastSinCos4 (halfAngle);
        const Vec4 k = sc.sin / sc.cos;
        const Vec4 k2 = k * k;
        const Vec4 r2 = sqrtTwo();
        const Vec4 n = Vec4 (1.0f) / (Vec4 (1.0f) + r2 * k + k2);
        return { n, Vec4 (-2.0f) * n, n, Vec4 (2.0f) * (k2 - Vec4 (1.0f)) * n, (Vec4 (1.0f) - r2 * k + k2) * n };
    }

    /** Second-order low-pass from the half angle; twoZeta is sqrt(2) for Butterworth (1/Q). */
    inline BiquadCoefficients4 lowPass (Vec4 halfAngle, Vec4 twoZeta) noexcept
    {
        const auto sc = fastSinCos4 (halfAngle);
        const Vec4 k = sc.cos / sc.sin;
        const Vec4 k2 = k * k;
        const Vec4 n = Vec4 (1.0f) / (Vec4 (1.0f) + twoZeta * k + k2);
        return { n, Vec4 (2.0f) * n, n, Vec4 (2.0f) * (Vec4 (1.0f) - k2) * n, (Vec4 (1.0f) - twoZeta * k + k2) * n };
    }

    /** Cookbook low shelf at angle w0 = 2 pi f / fs; linearGain is the amplitude ratio G. */
    inline BiquadCoefficients4 lowShelf (Vec4 angle, Vec4 q, Vec4 linearGain) noexcept
    {
        const auto sc = fastSinCos4 (angle);
        const Vec4 a = sqrt (linearGain);
        const Vec4 one (1.0f), two (2.0f);
        const Vec4 c = sc.cos;
        const Vec4 r = sqrt (a) * sc.sin / q;
        const Vec4 ap1 = a + one, am1 = a - one;
        const Vec4 a0 = ap1 + am1 * c + r;
        return { a * (ap1 - am1 * c + r) / a0,
                 two * a * (am1 - ap1 * c) / a0,
                 a * (ap1 - am1 * c - r) / a0,
                 Vec4 (-2.0f) * (am1 + ap1 * c) / a0,
                 (ap1 + am1 * c - r) / a0 };
    }

    /** Cookbook peaking filter. */
    inline BiquadCoefficients4 peak (Vec4 angle, Vec4 q, Vec4 linearGain) noexcept
    {
        const auto sc = fastSinCos4 (angle);
        const Vec4 a = sqrt (linearGain);
        const Vec4 one (1.0f);
        const Vec4 alpha = sc.sin / (Vec4 (2.0f) * q);
        const Vec4 a0 = one + alpha / a;
        const Vec4 b1 = Vec4 (-2.0f) * sc.cos / a0;
        return { (one + alpha * a) / a0, b1, (one - alpha * a) / a0, b1, (one - alpha / a) / a0 };
    }

    /** Cookbook high shelf. */
    inline BiquadCoefficients4 highShelf (Vec4 angle, Vec4 q, Vec4 linearGain) noexcept
    {
        const auto sc = fastSinCos4 (angle);
        const Vec4 a = sqrt (linearGain);
        const Vec4 one (1.0f), two (2.0f);
        const Vec4 c = sc.cos;
        const Vec4 r = sqrt (a) * sc.sin / q;
        const Vec4 ap1 = a + one, am1 = a - one;
        const Vec4 a0 = ap1 - am1 * c + r;
        return { a * (ap1 + am1 * c + r) / a0,
                 Vec4 (-2.0f) * a * (am1 + ap1 * c) / a0,
                 a * (ap1 + am1 * c - r) / a0,
                 two * (am1 - ap1 * c) / a0,
                 (ap1 - am1 * c - r) / a0 };
    }

    /** The formula of an EQ type at frequency (Hz), Q and linear gain for a sample rate.
        High- and low-pass ignore Q and gain. */
    inline BiquadCoefficients4 design (EqType type, Vec4 sampleRate, Vec4 frequency, Vec4 q, Vec4 linearGain) noexcept
    {
        const Vec4 halfAngle = Vec4 (3.14159265f) * frequency / sampleRate;
        const Vec4 angle = halfAngle + halfAngle;

        switch (type)
        {
            case EqType::highPass:  return highPass (halfAngle);
            case EqType::lowShelf:  return lowShelf (angle, q, linearGain);
            case EqType::highShelf: return highShelf (angle, q, linearGain);
            case EqType::lowPass:   return lowPass (halfAngle, sqrtTwo());
            case EqType::peak:      break;
        }
        return peak (angle, q, linearGain);
    }
} // namespace eq
} // namespace dolm
