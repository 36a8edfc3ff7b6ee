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

    /** processBlock() of two filters: side by side over the first min(n, m) samples, so that
        their feedback chains overlap, then the rest of the longer block. */
    static void processSideBySide (Biquad4& first, Vec4* a, int n, Biquad4& second, Vec4* b, int m) noexcept
    {
        const int both = n < m ? n : m;
        const BiquadCoefficients4 c = first.coefficients, d = second.coefficients;
        Vec4 a1 = first.s1, a2 = first.s2, b1 = second.s1, b2 = second.s2;
        for (int i = 0; i < both; ++i)
        {
            const Vec4 x = a[i];
            const Vec4 y = c.b0 * x + a1;
            a1 = c.b1 * x - c.a1 * y + a2;
            a2 = c.b2 * x - c.a2 * y;
            a[i] = y;

            const Vec4 u = b[i];
            const Vec4 v = d.b0 * u + b1;
            b1 = d.b1 * u - d.a1 * v + b2;
            b2 = d.b2 * u - d.a2 * v;
            b[i] = v;
        }
        first.s1 = a1;
        first.s2 = a2;
        second.s1 = b1;
        second.s2 = b2;
        first.processBlock (a + both, n - both);
        second.processBlock (b + both, m - both);
    }

private:
    BiquadCoefficients4 coefficients;
    Vec4 s1, s2;
};
} // namespace dolm
