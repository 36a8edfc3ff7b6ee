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

    Vec4 process (Vec4 x) noexcept { return step (coefficients, x, s1, s2); }

    /** process() over n samples in place, the state in registers meanwhile. */
    void processBlock (Vec4* samples, int n) noexcept
    {
        const BiquadCoefficients4 c = coefficients;
        Vec4 a = s1, b = s2;
        for (int i = 0; i < n; ++i)
            samples[i] = step (c, samples[i], a, b);
        s1 = a;
        s2 = b;
    }

    /** processBlock() of two filters: side by side over the first min(n, m) samples, so that
        their feedback chains overlap, then the rest of the longer block. */
    static void processSideBySide (Biquad4& first, Vec4* a, int n, Biquad4& second, Vec4* b, int m) noexcept
    {
        const int both = n < m ? n : m;
        const BiquadCoefficients4 c = first.coefficients, d = second.coefficients;
        Vec4 a1 = first.s1, a2 = first.s2, b1 = second.s1, b2 = second.s2;
        for (int i = 0; i < both; ++i)
        {
            a[i] = step (c, a[i], a1, a2);
            b[i] = step (d, b[i], b1, b2);
        }
        first.s1 = a1;
        first.s2 = a2;
        second.s1 = b1;
        second.s2 = b2;
        first.processBlock (a + both, n - both);
        second.processBlock (b + both, m - both);
    }

private:
    /** One sample through the filter with states s1, s2 (transposed direct form II). */
    static Vec4 step (const BiquadCoefficients4& c, Vec4 x, Vec4& s1, Vec4& s2) noexcept
    {
        const Vec4 y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    BiquadCoefficients4 coefficients;
    Vec4 s1, s2;
};
} // namespace dolm
