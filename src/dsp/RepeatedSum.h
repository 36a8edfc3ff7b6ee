#pragma once

// n successive float additions of one increment, in a few operations, to the bit.

#include "dsp/Vec4.h"

namespace dolm
{
/** What `for (k = 0; k < n; ++k) p = p + inc;` leaves in p, lane by lane, to the bit.

    LFO phases and envelope positions move by a fixed increment every sample, and the sound
    depends on every rounding of those sums: the wavelet oscillator's decisions follow the pitch
    to its last bit. Within one binade [2^e, 2^(e+1)) the floats are the whole multiples of
    u = 2^(e-23), so each addition rounds the increment to the same whole number q of u, unless
    inc / u lies exactly halfway between two whole numbers (a tie, rounded to even, which depends
    on p). While the sums stay inside the binade, n additions therefore add exactly n q u, which
    three exact operations form. When any lane would leave its binade, ties, starts below 2^-100,
    steps backwards or is not finite, the additions run one by one. Any thread. */
inline Vec4 repeatedSum (Vec4 p, Vec4 inc, int n) noexcept
{
    if (n > 1)
    {
        // u: the spacing of the floats in p's binade, 2^(e - 23) (p >= 2^-100 keeps it and its
        // inverse normal numbers). m = p / u and r = inc / u only move exponents: exact.
        const Int4 uBits = (bitsOf (p) & Int4 (0x7f800000)) - Int4 (23 << 23);
        const Vec4 u = fromBits (uBits);
        const Vec4 perU = fromBits (Int4 (254 << 23) - uBits); // biased exponents b and 254 - b: 1 / u
        const Vec4 m = p * perU;
        const Vec4 r = inc * perU;
        constexpr float largestStep = 4194304.0f; // 2^22: below it r + 0.5 and r - whole are exact
        const Vec4 whole = toFloat (truncateToInt (min (r, Vec4 (largestStep))));
        const Vec4 fraction = r - whole;
        const Vec4 q = select (fraction > Vec4 (0.5f), whole + Vec4 (1.0f), whole);
        const Vec4 end = m + Vec4 ((float) n) * q; // whole multiples of u; exact while below 2^24

        const Mask4 exact = (p >= Vec4 (0x1p-100f)) & (inc >= Vec4 (0.0f)) & (r < Vec4 (largestStep))
                            & ! (fraction == Vec4 (0.5f)) & (end <= Vec4 (16777215.0f));
        if (allLanes (exact))
            return end * u;
    }
    for (int k = 0; k < n; ++k)
        p = p + inc;
    return p;
}
} // namespace dolm
