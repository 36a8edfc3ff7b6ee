#pragma once

// A four-lane biquad in transposed direct form II. The lanes are independent channels of one
// vector; the coefficients may differ per lane (all designs in this program use equal lanes).

#include "dsp/Vec4.h"

namespace dolm
{
/** Normalised biquad coefficients (already divided by a0). */
struct BiquadCoefficients4
{
    Vec4 b0 { 1.0f }, b1 { 0.0f }, b2 { 0.0f }, a1 { 0.0f }, a2 { 0.0f };
};

class Biquad4
{
public:
    void setCoefficients (const BiquadCoefficients4& c) noexcept { coefficients = c; }
    const BiquadCoefficients4& getCoefficients() const noexcept { return coefficients; }

    /** Clears the filter state; the coefficients stay. */
    void reset() noexcept { s1 = s2 = Vec4 (0.0f); }

    Vec4 process (Vec4 x) noexcept
    {
        const Vec4 y = coefficients.b0 * x + s1;
        s1 = coefficients.b1 * x - coefficients.a1 * y + s2;
        s2 = coefficients.b2 * x - coefficients.a2 * y;
        return y;
    }

    /** process() over n samples in place, the state in registers meanwhile. */
    void processBlock (Vec4* samples, int n) noexcept
    {
        const BiquadCoefficients4 c = coefficients;
        Vec4 a = s1, b = s2;
        for (int i = 0; i < n; ++i)
        {
            const Vec4 x = samples[i];
            const Vec4 y = c.b0 * x + a;
            a = c.b1 * x - c.a1 * y + b;
            b = c.b2 * x - c.a2 * y;
            samples[i] = y;
        }
        s1 = a;
        s2 = b;
    }

private:
    BiquadCoefficients4 coefficients;
    Vec4 s1, s2;
};
} // namespace dolm
