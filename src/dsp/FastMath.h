#pragma once

// Four-lane polynomial approximations of sin/cos, exp and log (single-precision Cephes routines).
// Filter and reverb coefficients are computed with these, so their exact values matter: keep the
// constants and the order of operations as they are.

#include "dsp/Vec4.h"

#include <limits>

namespace dolm
{
struct SinCos4
{
    Vec4 sin, cos;
};

inline SinCos4 fastSinCos4 (Vec4 theta) noexcept
{
    const Vec4 x = abs (theta);
    Int4 j = truncateToInt (x * Vec4 (1.27323949f)); // 4 / pi
    j = (j + Int4 (1)) & ~Int4 (1);
    const Vec4 jf = toFloat (j);

    const Vec4 y = ((x - jf * Vec4 (0.78515625f)) - jf * Vec4 (0.000241875648f)) - jf * Vec4 (3.77489506e-8f);
    const Vec4 z = y * y;

    const Vec4 pc = ((Vec4 (2.44331568e-5f) * z - Vec4 (0.00138873165f)) * z + Vec4 (0.0416666456f)) * z * z
                    - Vec4 (0.5f) * z + Vec4 (1.0f);
    const Vec4 ps = ((Vec4 (-0.000195152956f) * z + Vec4 (0.00833216123f)) * z - Vec4 (0.166666552f)) * z * y + y;

    const Int4 zero (0);
    const Mask4 sinUsesCos = ! ((j & Int4 (2)) == zero);
    const Mask4 sinNegate = ! ((j & Int4 (4)) == zero);
    Vec4 s = select (sinUsesCos, pc, ps);
    s = select (sinNegate, -s, s);
    s = select (theta < Vec4 (0.0f), -s, s);

    const Int4 j2 = j - Int4 (2);
    const Mask4 cosUsesCos = ! ((j2 & Int4 (2)) == zero);
    const Mask4 cosNegate = (j2 & Int4 (4)) == zero;
    Vec4 c = select (cosUsesCos, pc, ps);
    c = select (cosNegate, -c, c);

    return { s, c };
}

inline Vec4 fastExp4 (Vec4 xIn) noexcept
{
    const Vec4 x = min (max (xIn, Vec4 (-88.3762589f)), Vec4 (88.3762589f));

    // floor (x * log2(e) + 0.5) as the truncation, minus one where the truncation rounded up.
    const Vec4 fx = x * Vec4 (1.44269502f) + Vec4 (0.5f);
    Vec4 k = toFloat (truncateToInt (fx));
    k = select (k > fx, k - Vec4 (1.0f), k);

    const Vec4 r = x - k * Vec4 (0.693359375f) + k * Vec4 (0.000212194442f);
    const Vec4 r2 = r * r;
    const Vec4 p = (((((Vec4 (0.000198756912f) * r + Vec4 (0.00139819994f)) * r + Vec4 (0.00833345205f)) * r
                      + Vec4 (0.0416657962f)) * r + Vec4 (0.166666657f)) * r + Vec4 (0.5f)) * r2
                   + r + Vec4 (1.0f);

    // 2^k built directly in the exponent field.
    const Int4 exponent = shiftLeft<23> (truncateToInt (k) + Int4 (127));
    return p * fromBits (exponent);
}

/** Natural logarithm; a non-positive (or NaN) argument gives NaN. */
inline Vec4 fastLog4 (Vec4 xIn) noexcept
{
    const Mask4 invalid = ! (xIn > Vec4 (0.0f));
    Vec4 x = max (xIn, fromBits (Int4 (0x00800000))); // smallest normal, keeps the bit tricks valid

    Int4 bits = bitsOf (x);
    Int4 e = shiftRightLogical<23> (bits) - Int4 (126);
    x = fromBits ((bits & Int4 ((int32_t) ~0x7f800000)) | Int4 (0x3f000000)); // mantissa in [0.5, 1)
    Vec4 ef = toFloat (e);

    // Where m < sqrt(1/2): m = 2m - 1 and e -= 1, else m = m - 1.
    const Mask4 small = x < Vec4 (0.707106781186547524f);
    const Vec4 adjust = select (small, x, Vec4 (0.0f));
    x = x - Vec4 (1.0f);
    ef = ef - select (small, Vec4 (1.0f), Vec4 (0.0f));
    x = x + adjust;

    const Vec4 z = x * x;
    Vec4 y = Vec4 (0.070376836f);
    y = y * x + Vec4 (-0.1151461f);
    y = y * x + Vec4 (0.116769984f);
    y = y * x + Vec4 (-0.12420141f);
    y = y * x + Vec4 (0.14249323f);
    y = y * x + Vec4 (-0.16668057f);
    y = y * x + Vec4 (0.20000714f);
    y = y * x + Vec4 (-0.24999994f);
    y = y * x + Vec4 (0.3333333f);
    y = y * x * z;

    y = y + ef * Vec4 (-0.000212194442f);
    y = y - Vec4 (0.5f) * z;
    x = x + y;
    x = x + ef * Vec4 (0.693359375f);

    return select (invalid, Vec4 (std::numeric_limits<float>::quiet_NaN()), x);
}
} // namespace dolm
