/*
 * Gives all audio code one four-lane float type, one integer type and one mask type, each wrapping
 * a native register or plain array chosen at compile time. Arithmetic, comparisons, conversions
 * and shuffles are free functions, with one body per branch. Comparisons produce Mask4 lanes of
 * all ones or zero, which select(), anyLane() and allLanes() consume. bitsOf() and fromBits()
 * reinterpret lanes without conversion, so Int4 arithmetic can edit float exponents and mantissas
 * directly. load() and store() need 16-byte-aligned memory; the Unaligned forms and the
 * loadPairs() helper take any address.
 */
#pragma once

// Four-lane single-precision vector used by all audio code: SSE2 on x86-64, NEON on arm64 and a
// plain-array fallback elsewhere. No other file uses intrinsics.
//
// Vec4  - four floats.
// Int4  - four 32-bit integers (used by the polynomial approximations for bit tricks).
// Mask4 - the result of a lane-wise comparison (all bits set where true), for select().

#include <cstdint>
#include <cstring>

// DOLM_VEC4_FORCE_SCALAR selects the plain-array branch on any machine (for checking it; every
// translation unit of a program must agree).
#if defined(DOLM_VEC4_FORCE_SCALAR)
 #define DOLM_VEC4_SCALAR 1
 #include <cmath>
#elif defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 // SSE2 is tested before NEON, so an x86 build never reaches the NEON branch. MSVC has no __SSE2__
 // macro and signals SSE2 with _M_X64 or _M_IX86_FP >= 2 instead.
 #define DOLM_VEC4_SSE2 1
 #include <emmintrin.h>
#elif defined(__ARM_NEON) || defined(__ARM_NEON__) || defined(_M_ARM64)
 // The NEON bodies below use intrinsics that exist only on AArch64, such as vdivq_f32, vuzp1q_f32
 // and vpaddq_f32.
 #define DOLM_VEC4_NEON 1
 #include <arm_neon.h>
#else
 // In this fallback, each operation loops over a plain four-element array, and <cmath> supplies
 // fabs and sqrt.
 #define DOLM_VEC4_SCALAR 1
 #include <cmath>
#endif

namespace dolm
{
struct Vec4;
struct Int4;

#if DOLM_VEC4_SSE2
using Vec4Native = __m128;
using Int4Native = __m128i;
#elif DOLM_VEC4_NEON
using Vec4Native = float32x4_t;
using Int4Native = int32x4_t;
#else
// These structs have the 16-byte size of the registers, so the 16-byte memcpy calls in load,
// store, bitsOf and fromBits move exactly four lanes.
struct Vec4Native { float f[4]; };
struct Int4Native { int32_t i[4]; };
#endif

/** Lane-wise comparison result: all bits set in a lane where the comparison held. */
struct Mask4
{
    // A mask is held as integer lanes in every branch, so the Mask4 operators can reuse the Int4
    // bitwise operators.
    Int4Native m;
};

// alignas(16) keeps arrays and members of Vec4 on 16-byte boundaries in every branch, as the
// aligned load and store need.
struct alignas (16) Vec4
{
    Vec4Native v;

    // Delegates to the broadcast constructor, so a default Vec4 is all zeros.
    Vec4() noexcept : Vec4 (0.0f) {}
    // Implicit, so the intrinsic results in the operator bodies can be returned directly as Vec4.
    Vec4 (Vec4Native native) noexcept : v (native) {}

    /** Broadcast one value into all four lanes. */
    Vec4 (float x) noexcept
    {
       #if DOLM_VEC4_SSE2
        v = _mm_set1_ps (x);
       #elif DOLM_VEC4_NEON
        v = vdupq_n_f32 (x);
       #else
        v = { { x, x, x, x } };
       #endif
    }

    // Lane 0 gets a: _mm_setr_ps takes its arguments in memory order, unlike _mm_set_ps, which
    // reverses them.
    Vec4 (float a, float b, float c, float d) noexcept
    {
       #if DOLM_VEC4_SSE2
        v = _mm_setr_ps (a, b, c, d);
       #else
        // The other branches build the vector through an aligned array, so their lane order also
        // matches memory order.
        alignas (16) const float f[4] { a, b, c, d };
        *this = load (f);
       #endif
    }

    /** From 16-byte-aligned memory. */
    static Vec4 load (const float* p) noexcept
    {
       #if DOLM_VEC4_SSE2
        // _mm_load_ps faults on an address that is not a multiple of 16. vld1q_f32 and memcpy
        // accept any address, so only SSE2 builds enforce the alignment.
        return _mm_load_ps (p);
       #elif DOLM_VEC4_NEON
        return vld1q_f32 (p);
       #else
        Vec4Native n; std::memcpy (n.f, p, 16); return n;
       #endif
    }

    /** From memory of any alignment. */
    static Vec4 loadUnaligned (const float* p) noexcept
    {
       #if DOLM_VEC4_SSE2
        // The non-SSE2 branches reuse load(), whose NEON and scalar forms already accept any
        // alignment.
        return _mm_loadu_ps (p);
       #else
        return load (p);
       #endif
    }

    /** To 16-byte-aligned memory. */
    void store (float* p) const noexcept
    {
       #if DOLM_VEC4_SSE2
        _mm_store_ps (p, v);
       #elif DOLM_VEC4_NEON
        vst1q_f32 (p, v);
       #else
        std::memcpy (p, v.f, 16);
       #endif
    }

    // As with loadUnaligned, only SSE2 needs a separate instruction; the other branches go through
    // store().
    void storeUnaligned (float* p) const noexcept
    {
       #if DOLM_VEC4_SSE2
        _mm_storeu_ps (p, v);
       #else
        store (p);
       #endif
    }

    // Reads through memory rather than a lane intrinsic, so the lane can be a runtime value. lane
    // & 3 keeps any index inside the array: 5 reads lane 1, -1 reads lane 3.
    float operator[] (int lane) const noexcept
    {
        alignas (16) float f[4];
        store (f);
        return f[lane & 3];
    }

    // Returns a copy with one lane replaced and leaves this vector unchanged. The index wraps with
    // & 3 as in operator[].
    Vec4 withLane (int lane, float value) const noexcept
    {
        alignas (16) float f[4];
        store (f);
        f[lane & 3] = value;
        return load (f);
    }

    // The grouping is fixed at (f0 + f1) + (f2 + f3), so the rounding of the sum does not depend
    // on the branch.
    float sum() const noexcept
    {
        alignas (16) float f[4];
        store (f);
        return (f[0] + f[1]) + (f[2] + f[3]);
    }

    // Only declared here, because the binary operators they call are defined after the struct.
    // Their bodies follow the float arithmetic section.
    Vec4& operator+= (Vec4 o) noexcept;
    Vec4& operator-= (Vec4 o) noexcept;
    Vec4& operator*= (Vec4 o) noexcept;
    Vec4& operator/= (Vec4 o) noexcept;
};

// Int4 has no arithmetic members; its operators are free functions in the integer section below.
struct alignas (16) Int4
{
    Int4Native v;

    Int4() noexcept : Int4 (0) {}
    Int4 (Int4Native native) noexcept : v (native) {}
    Int4 (int32_t x) noexcept
    {
       #if DOLM_VEC4_SSE2
        v = _mm_set1_epi32 (x);
       #elif DOLM_VEC4_NEON
        v = vdupq_n_s32 (x);
       #else
        v = { { x, x, x, x } };
       #endif
    }

    /** From memory of any alignment. */
    static Int4 loadUnaligned (const int32_t* p) noexcept
    {
       #if DOLM_VEC4_SSE2
        return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
       #elif DOLM_VEC4_NEON
        return vld1q_s32 (p);
       #else
        Int4Native n; std::memcpy (n.i, p, 16); return n;
       #endif
    }

    /** To memory of any alignment. */
    void storeUnaligned (int32_t* p) const noexcept { std::memcpy (p, &v, 16); }

    // Copies the register to memory to read a lane, with the same & 3 wrap as Vec4.
    int32_t operator[] (int lane) const noexcept
    {
        alignas (16) int32_t i[4];
        std::memcpy (i, &v, 16);
        return i[lane & 3];
    }
};

//==============================================================================
// Float arithmetic.
#if DOLM_VEC4_SSE2
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return _mm_add_ps (a.v, b.v); }
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
inline Vec4 operator/ (Vec4 a, Vec4 b) noexcept { return _mm_div_ps (a.v, b.v); }
// Negation flips only the sign bit by xor with -0.0f, so 0 becomes -0 and NaN payloads are kept.
inline Vec4 operator- (Vec4 a) noexcept { return _mm_xor_ps (a.v, _mm_set1_ps (-0.0f)); }
// When either lane is NaN, or when comparing 0 with -0, minps and maxps return the second operand.
// The scalar branch copies this rule.
inline Vec4 min (Vec4 a, Vec4 b) noexcept { return _mm_min_ps (a.v, b.v); }
inline Vec4 max (Vec4 a, Vec4 b) noexcept { return _mm_max_ps (a.v, b.v); }
// abs clears the sign bit (andnot with -0.0f), so -0 gives +0.
inline Vec4 abs (Vec4 a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }
inline Vec4 sqrt (Vec4 a) noexcept { return _mm_sqrt_ps (a.v); }
// The compare produces float lanes of all ones or zero. The cast reinterprets those bits as
// integers without changing them.
inline Mask4 operator< (Vec4 a, Vec4 b) noexcept { return { _mm_castps_si128 (_mm_cmplt_ps (a.v, b.v)) }; }
inline Mask4 operator<= (Vec4 a, Vec4 b) noexcept { return { _mm_castps_si128 (_mm_cmple_ps (a.v, b.v)) }; }
inline Mask4 operator> (Vec4 a, Vec4 b) noexcept { return { _mm_castps_si128 (_mm_cmpgt_ps (a.v, b.v)) }; }
inline Mask4 operator>= (Vec4 a, Vec4 b) noexcept { return { _mm_castps_si128 (_mm_cmpge_ps (a.v, b.v)) }; }
// With NaN in either lane, == and all four ordered comparisons give a false lane.
inline Mask4 operator== (Vec4 a, Vec4 b) noexcept { return { _mm_castps_si128 (_mm_cmpeq_ps (a.v, b.v)) }; }
// Blends bit by bit: each bit comes from ifTrue where the mask bit is set. All-ones and zero masks
// therefore pick whole lanes.
inline Vec4 select (Mask4 m, Vec4 ifTrue, Vec4 ifFalse) noexcept
{
    const __m128 mask = _mm_castsi128_ps (m.m);
    return _mm_or_ps (_mm_and_ps (mask, ifTrue.v), _mm_andnot_ps (mask, ifFalse.v));
}
#elif DOLM_VEC4_NEON
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return vaddq_f32 (a.v, b.v); }
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept { return vsubq_f32 (a.v, b.v); }
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept { return vmulq_f32 (a.v, b.v); }
inline Vec4 operator/ (Vec4 a, Vec4 b) noexcept { return vdivq_f32 (a.v, b.v); }
inline Vec4 operator- (Vec4 a) noexcept { return vnegq_f32 (a.v); }
inline Vec4 min (Vec4 a, Vec4 b) noexcept { return vminq_f32 (a.v, b.v); }
inline Vec4 max (Vec4 a, Vec4 b) noexcept { return vmaxq_f32 (a.v, b.v); }
inline Vec4 abs (Vec4 a) noexcept { return vabsq_f32 (a.v); }
inline Vec4 sqrt (Vec4 a) noexcept { return vsqrtq_f32 (a.v); }
// The unsigned compare results are reinterpreted as signed for Mask4; the bits are unchanged.
inline Mask4 operator< (Vec4 a, Vec4 b) noexcept { return { vreinterpretq_s32_u32 (vcltq_f32 (a.v, b.v)) }; }
inline Mask4 operator<= (Vec4 a, Vec4 b) noexcept { return { vreinterpretq_s32_u32 (vcleq_f32 (a.v, b.v)) }; }
inline Mask4 operator> (Vec4 a, Vec4 b) noexcept { return { vreinterpretq_s32_u32 (vcgtq_f32 (a.v, b.v)) }; }
inline Mask4 operator>= (Vec4 a, Vec4 b) noexcept { return { vreinterpretq_s32_u32 (vcgeq_f32 (a.v, b.v)) }; }
inline Mask4 operator== (Vec4 a, Vec4 b) noexcept { return { vreinterpretq_s32_u32 (vceqq_f32 (a.v, b.v)) }; }
inline Vec4 select (Mask4 m, Vec4 ifTrue, Vec4 ifFalse) noexcept
{
    // vbslq_f32 selects bit by bit, like the SSE2 and/andnot/or blend.
    return vbslq_f32 (vreinterpretq_u32_s32 (m.m), ifTrue.v, ifFalse.v);
}
#else
namespace detail
{
    // Applies f to each pair of lanes. Unary operations pass a twice and ignore the second
    // argument.
    template <typename F>
    inline Vec4 map (Vec4 a, Vec4 b, F f) noexcept
    {
        Vec4Native r;
        for (int i = 0; i < 4; ++i) r.f[i] = f (a.v.f[i], b.v.f[i]);
        return r;
    }
    template <typename F>
    inline Mask4 compare (Vec4 a, Vec4 b, F f) noexcept
    {
        Mask4 r;
        // Writes -1 (all bits set) or 0, the same pattern the register compares produce.
        for (int i = 0; i < 4; ++i) r.m.i[i] = f (a.v.f[i], b.v.f[i]) ? -1 : 0;
        return r;
    }
} // namespace detail
inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return detail::map (a, b, [] (float x, float y) { return x + y; }); }
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept { return detail::map (a, b, [] (float x, float y) { return x - y; }); }
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept { return detail::map (a, b, [] (float x, float y) { return x * y; }); }
inline Vec4 operator/ (Vec4 a, Vec4 b) noexcept { return detail::map (a, b, [] (float x, float y) { return x / y; }); }
inline Vec4 operator- (Vec4 a) noexcept { return detail::map (a, a, [] (float x, float) { return -x; }); }
// As minps/maxps: where either lane is NaN the second operand is returned.
inline Vec4 min (Vec4 a, Vec4 b) noexcept { return detail::map (a, b, [] (float x, float y) { return x < y ? x : y; }); }
inline Vec4 max (Vec4 a, Vec4 b) noexcept { return detail::map (a, b, [] (float x, float y) { return x > y ? x : y; }); }
inline Vec4 abs (Vec4 a) noexcept { return detail::map (a, a, [] (float x, float) { return std::fabs (x); }); }
inline Vec4 sqrt (Vec4 a) noexcept { return detail::map (a, a, [] (float x, float) { return std::sqrt (x); }); }
inline Mask4 operator< (Vec4 a, Vec4 b) noexcept { return detail::compare (a, b, [] (float x, float y) { return x < y; }); }
inline Mask4 operator<= (Vec4 a, Vec4 b) noexcept { return detail::compare (a, b, [] (float x, float y) { return x <= y; }); }
inline Mask4 operator> (Vec4 a, Vec4 b) noexcept { return detail::compare (a, b, [] (float x, float y) { return x > y; }); }
inline Mask4 operator>= (Vec4 a, Vec4 b) noexcept { return detail::compare (a, b, [] (float x, float y) { return x >= y; }); }
inline Mask4 operator== (Vec4 a, Vec4 b) noexcept { return detail::compare (a, b, [] (float x, float y) { return x == y; }); }
inline Vec4 select (Mask4 m, Vec4 ifTrue, Vec4 ifFalse) noexcept
{
    Vec4Native r;
    // Tests whether a mask lane has any bit set, whereas the register branches blend bit by bit.
    // The two agree on all-ones and zero masks, which every compare here produces.
    for (int i = 0; i < 4; ++i) r.f[i] = m.m.i[i] != 0 ? ifTrue.v.f[i] : ifFalse.v.f[i];
    return r;
}
#endif

// The compound assignments are built on the binary operators, so each branch gives them the same
// lanes as a + b and the others.
inline Vec4& Vec4::operator+= (Vec4 o) noexcept { return *this = *this + o; }
inline Vec4& Vec4::operator-= (Vec4 o) noexcept { return *this = *this - o; }
inline Vec4& Vec4::operator*= (Vec4 o) noexcept { return *this = *this * o; }
inline Vec4& Vec4::operator/= (Vec4 o) noexcept { return *this = *this / o; }

//==============================================================================
// Integer lanes and conversions (for the polynomial approximations).
#if DOLM_VEC4_SSE2
inline Int4 truncateToInt (Vec4 a) noexcept { return _mm_cvttps_epi32 (a.v); }
// Integers above 2^24 round to the nearest float: 16777217 becomes 16777216.
inline Vec4 toFloat (Int4 a) noexcept { return _mm_cvtepi32_ps (a.v); }
// Integer add and subtract wrap modulo 2^32 in every branch.
inline Int4 operator+ (Int4 a, Int4 b) noexcept { return _mm_add_epi32 (a.v, b.v); }
inline Int4 operator- (Int4 a, Int4 b) noexcept { return _mm_sub_epi32 (a.v, b.v); }
inline Int4 operator& (Int4 a, Int4 b) noexcept { return _mm_and_si128 (a.v, b.v); }
// SSE2 has no integer NOT instruction, so xor with all ones stands in for it.
inline Int4 operator~ (Int4 a) noexcept { return _mm_xor_si128 (a.v, _mm_set1_epi32 (-1)); }
inline Int4 operator^ (Int4 a, Int4 b) noexcept { return _mm_xor_si128 (a.v, b.v); }
// Integer == compares bit patterns. Applied through bitsOf, it tells 0 from -0 and matches a NaN
// with an identical NaN, unlike float ==.
inline Mask4 operator== (Int4 a, Int4 b) noexcept { return { _mm_cmpeq_epi32 (a.v, b.v) }; }
// The shift count is a template argument because the immediate-shift intrinsics (slli/srli,
// vshlq_n/vshrq_n) need a constant.
template <int bits> inline Int4 shiftLeft (Int4 a) noexcept { return _mm_slli_epi32 (a.v, bits); }
template <int bits> inline Int4 shiftRightLogical (Int4 a) noexcept { return _mm_srli_epi32 (a.v, bits); }
// Reinterprets each lane's 32 bits without conversion: 1.0f becomes 0x3f800000.
inline Int4 bitsOf (Vec4 a) noexcept { return _mm_castps_si128 (a.v); }
inline Vec4 fromBits (Int4 a) noexcept { return _mm_castsi128_ps (a.v); }
#elif DOLM_VEC4_NEON
// Truncates toward zero like cvttps2dq. Out-of-range lanes saturate to INT32_MIN or INT32_MAX, and
// NaN gives 0, where SSE2 gives INT32_MIN in both cases.
inline Int4 truncateToInt (Vec4 a) noexcept { return vcvtq_s32_f32 (a.v); }
inline Vec4 toFloat (Int4 a) noexcept { return vcvtq_f32_s32 (a.v); }
inline Int4 operator+ (Int4 a, Int4 b) noexcept { return vaddq_s32 (a.v, b.v); }
inline Int4 operator- (Int4 a, Int4 b) noexcept { return vsubq_s32 (a.v, b.v); }
inline Int4 operator& (Int4 a, Int4 b) noexcept { return vandq_s32 (a.v, b.v); }
inline Int4 operator~ (Int4 a) noexcept { return vmvnq_s32 (a.v); }
inline Int4 operator^ (Int4 a, Int4 b) noexcept { return veorq_s32 (a.v, b.v); }
inline Mask4 operator== (Int4 a, Int4 b) noexcept { return { vreinterpretq_s32_u32 (vceqq_s32 (a.v, b.v)) }; }
template <int bits> inline Int4 shiftLeft (Int4 a) noexcept { return vshlq_n_s32 (a.v, bits); }
template <int bits> inline Int4 shiftRightLogical (Int4 a) noexcept
{
    // A logical shift needs unsigned lanes: reinterpret as unsigned, shift in zeros from the top,
    // then reinterpret back.
    return vreinterpretq_s32_u32 (vshrq_n_u32 (vreinterpretq_u32_s32 (a.v), bits));
}
inline Int4 bitsOf (Vec4 a) noexcept { return vreinterpretq_s32_f32 (a.v); }
inline Vec4 fromBits (Int4 a) noexcept { return vreinterpretq_f32_s32 (a.v); }
#else
namespace detail
{
    template <typename F>
    inline Int4 mapInt (Int4 a, Int4 b, F f) noexcept
    {
        Int4Native r;
        for (int i = 0; i < 4; ++i) r.i[i] = f (a.v.i[i], b.v.i[i]);
        return r;
    }
} // namespace detail
inline Int4 truncateToInt (Vec4 a) noexcept
{
    Int4Native r;
    // As cvttps2dq: NaN and out-of-range lanes give INT32_MIN (a plain cast would be undefined).
    for (int i = 0; i < 4; ++i)
    {
        const float f = a.v.f[i];
        // Every comparison with NaN is false, so NaN and values at or beyond ±2^31 fail the test.
        // -2^31 itself also fails, but INT32_MIN is its correct result anyway.
        r.i[i] = (f > -2147483648.0f && f < 2147483648.0f) ? (int32_t) f : INT32_MIN;
    }
    return r;
}
inline Vec4 toFloat (Int4 a) noexcept
{
    Vec4Native r;
    for (int i = 0; i < 4; ++i) r.f[i] = (float) a.v.i[i];
    return r;
}
// Adds and subtracts through uint32_t, because signed overflow would be undefined. INT32_MAX + 1
// wraps to INT32_MIN, as in the register branches.
inline Int4 operator+ (Int4 a, Int4 b) noexcept { return detail::mapInt (a, b, [] (int32_t x, int32_t y) { return (int32_t) ((uint32_t) x + (uint32_t) y); }); }
inline Int4 operator- (Int4 a, Int4 b) noexcept { return detail::mapInt (a, b, [] (int32_t x, int32_t y) { return (int32_t) ((uint32_t) x - (uint32_t) y); }); }
inline Int4 operator& (Int4 a, Int4 b) noexcept { return detail::mapInt (a, b, [] (int32_t x, int32_t y) { return x & y; }); }
inline Int4 operator~ (Int4 a) noexcept { return detail::mapInt (a, a, [] (int32_t x, int32_t) { return ~x; }); }
inline Int4 operator^ (Int4 a, Int4 b) noexcept { return detail::mapInt (a, b, [] (int32_t x, int32_t y) { return x ^ y; }); }
inline Mask4 operator== (Int4 a, Int4 b) noexcept
{
    Mask4 r;
    for (int i = 0; i < 4; ++i) r.m.i[i] = a.v.i[i] == b.v.i[i] ? -1 : 0;
    return r;
}
// Shifts through uint32_t, so shifting a negative value left is defined and a right shift brings
// in zeros.
template <int bits> inline Int4 shiftLeft (Int4 a) noexcept { return detail::mapInt (a, a, [] (int32_t x, int32_t) { return (int32_t) ((uint32_t) x << bits); }); }
template <int bits> inline Int4 shiftRightLogical (Int4 a) noexcept { return detail::mapInt (a, a, [] (int32_t x, int32_t) { return (int32_t) ((uint32_t) x >> bits); }); }
// memcpy is the defined way to reinterpret float bits in C++; a pointer cast would break strict
// aliasing.
inline Int4 bitsOf (Vec4 a) noexcept { Int4Native r; std::memcpy (r.i, a.v.f, 16); return r; }
inline Vec4 fromBits (Int4 a) noexcept { Vec4Native r; std::memcpy (r.f, a.v.i, 16); return r; }
#endif

// No branch defines a native OR, so it is built by De Morgan's law: ~(~a & ~b) equals a | b.
inline Int4 operator| (Int4 a, Int4 b) noexcept { return ~(~a & ~b); }
// Mask logic goes through Int4, so all-ones and zero lanes stay all-ones and zero, as select()
// needs.
inline Mask4 operator& (Mask4 a, Mask4 b) noexcept { return { (Int4 (a.m) & Int4 (b.m)).v }; }
inline Mask4 operator| (Mask4 a, Mask4 b) noexcept { return { (Int4 (a.m) | Int4 (b.m)).v }; }
// ! flips every bit, turning -1 into 0 and 0 into -1.
inline Mask4 operator! (Mask4 a) noexcept { return { (~Int4 (a.m)).v }; }

/** True when the comparison held in any lane. */
inline bool anyLane (Mask4 m) noexcept
{
    alignas (16) int32_t i[4];
    std::memcpy (i, &m.m, 16);
    // Any set bit in any lane counts, so this also works for masks that are not all ones.
    return (i[0] | i[1] | i[2] | i[3]) != 0;
}

/** True when the comparison held in all four lanes. */
inline bool allLanes (Mask4 m) noexcept
{
    alignas (16) int32_t i[4];
    std::memcpy (i, &m.m, 16);
    // Needs all 32 bits set in every lane: a lane holding 1 instead of -1 makes the result false.
    return (i[0] & i[1] & i[2] & i[3]) == -1;
}

inline Int4 selectInt (Mask4 m, Int4 ifTrue, Int4 ifFalse) noexcept
{
    // Passes integer lanes through the float select. Select only blends or copies lanes, so the
    // integer bits come out as they went in.
    return bitsOf (select (m, fromBits (ifTrue), fromBits (ifFalse)));
}

/** Rows to columns: on return a holds the first lane of each of a, b, c, d (as they were), b the
    second, and so on. */
inline void transpose (Vec4& a, Vec4& b, Vec4& c, Vec4& d) noexcept
{
   #if DOLM_VEC4_SSE2
    // The macro rewrites its four arguments in place.
    _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
   #else
    // Row k holds the old vector k, and new vector j is column j: with a = {1,2,3,4}, b =
    // {5,6,7,8}, c = {9,10,11,12} and d = {13,14,15,16}, a becomes {1,5,9,13}.
    alignas (16) float m[4][4];
    a.store (m[0]);
    b.store (m[1]);
    c.store (m[2]);
    d.store (m[3]);
    a = Vec4 (m[0][0], m[1][0], m[2][0], m[3][0]);
    b = Vec4 (m[0][1], m[1][1], m[2][1], m[3][1]);
    c = Vec4 (m[0][2], m[1][2], m[2][2], m[3][2]);
    d = Vec4 (m[0][3], m[1][3], m[2][3], m[3][3]);
   #endif
}

//==============================================================================
/** Two neighbouring floats from each of four places: first = {p0[0], p1[0], p2[0], p3[0]},
    second = {p0[1], p1[1], p2[1], p3[1]}. Any alignment. */
inline void loadPairs (const float* p0, const float* p1, const float* p2, const float* p3, Vec4& first, Vec4& second) noexcept
{
   #if DOLM_VEC4_SSE2
    // movlps / movhps: 8-byte loads with no alignment requirement.
    const __m128 a = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p0)),
                                   reinterpret_cast<const __m64*> (p1));
    const __m128 b = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p2)),
                                   reinterpret_cast<const __m64*> (p3));
    // _MM_SHUFFLE lists lanes from high to low, so (2,0,2,0) takes lanes 0 and 2 of a, then lanes
    // 0 and 2 of b. Since a = {p0[0], p0[1], p1[0], p1[1]}, first receives p0[0], p1[0], p2[0],
    // p3[0].
    first = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
   #elif DOLM_VEC4_NEON
    const float32x4_t a = vcombine_f32 (vld1_f32 (p0), vld1_f32 (p1));
    const float32x4_t b = vcombine_f32 (vld1_f32 (p2), vld1_f32 (p3));
    // vuzp1q takes the even lanes of a followed by b, and vuzp2q the odd lanes.
    first = vuzp1q_f32 (a, b);
    second = vuzp2q_f32 (a, b);
   #else
    first = Vec4 (p0[0], p1[0], p2[0], p3[0]);
    second = Vec4 (p0[1], p1[1], p2[1], p3[1]);
   #endif
}

//==============================================================================
/** Pairs such as complex numbers (re, im) stored one after another: from a = {a0, a1, a2, a3}
    and b = {b0, b1, b2, b3}, even = {a0, a2, b0, b2} and odd = {a1, a3, b1, b3}. */
inline void deinterleave (Vec4 a, Vec4 b, Vec4& even, Vec4& odd) noexcept
{
   #if DOLM_VEC4_SSE2
    // The same even/odd shuffle as in loadPairs, applied to two registers instead of memory.
    even = _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0));
    odd = _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1));
   #elif DOLM_VEC4_NEON
    even = vuzp1q_f32 (a.v, b.v);
    odd = vuzp2q_f32 (a.v, b.v);
   #else
    even = Vec4 (a.v.f[0], a.v.f[2], b.v.f[0], b.v.f[2]);
    odd = Vec4 (a.v.f[1], a.v.f[3], b.v.f[1], b.v.f[3]);
   #endif
}

/** The reverse of deinterleave(): low = {e0, o0, e1, o1}, high = {e2, o2, e3, o3}. */
inline void interleave (Vec4 even, Vec4 odd, Vec4& low, Vec4& high) noexcept
{
   #if DOLM_VEC4_SSE2
    // unpacklo interleaves the low halves of even and odd; unpackhi interleaves the high halves.
    low = _mm_unpacklo_ps (even.v, odd.v);
    high = _mm_unpackhi_ps (even.v, odd.v);
   #elif DOLM_VEC4_NEON
    low = vzip1q_f32 (even.v, odd.v);
    high = vzip2q_f32 (even.v, odd.v);
   #else
    low = Vec4 (even.v.f[0], odd.v.f[0], even.v.f[1], odd.v.f[1]);
    high = Vec4 (even.v.f[2], odd.v.f[2], even.v.f[3], odd.v.f[3]);
   #endif
}

//==============================================================================
// Lane shuffles for stereo pairs spread over two lanes each ({l, l, r, r}).
#if DOLM_VEC4_SSE2
/** {v0, v0, v2, v2} */
inline Vec4 duplicateEvenLanes (Vec4 v) noexcept { return _mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (2, 2, 0, 0)); }
/** Lane `lane` in all four lanes. */
template <int lane> inline Vec4 broadcastLane (Vec4 v) noexcept { return _mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (lane, lane, lane, lane)); }
/** {sum(a), sum(a), sum(b), sum(b)} */
inline Vec4 pairSums (Vec4 a, Vec4 b) noexcept
{
    // p = {a0+a2, a1+a3, b0+b2, b1+b3}. Adding p to its pair-swapped copy puts (a0+a2)+(a1+a3) in
    // lanes 0 and 1 and the b sum in lanes 2 and 3.
    const __m128 p = _mm_add_ps (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 1, 0)), _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 2, 3, 2)));
    return _mm_add_ps (p, _mm_shuffle_ps (p, p, _MM_SHUFFLE (2, 3, 0, 1)));
}
#elif DOLM_VEC4_NEON
// Transposing v with itself gives {v0, v0, v2, v2}.
inline Vec4 duplicateEvenLanes (Vec4 v) noexcept { return vtrn1q_f32 (v.v, v.v); }
// vdupq_laneq_f32 needs the lane as a constant, hence the template parameter.
template <int lane> inline Vec4 broadcastLane (Vec4 v) noexcept { return vdupq_laneq_f32 (v.v, lane); }
// Adds in the grouping (a0+a1)+(a2+a3), so the rounding can differ from the (a0+a2)+(a1+a3) used
// by SSE2 and the scalar branch.
inline Vec4 pairSums (Vec4 a, Vec4 b) noexcept
{
    const float32x4_t p = vpaddq_f32 (a.v, b.v);        // {a0+a1, a2+a3, b0+b1, b2+b3}
    const float32x4_t s = vpaddq_f32 (p, p);            // {sa, sb, sa, sb}
    return vzip1q_f32 (s, s);                           // {sa, sa, sb, sb}
}
#else
inline Vec4 duplicateEvenLanes (Vec4 v) noexcept { return Vec4 (v.v.f[0], v.v.f[0], v.v.f[2], v.v.f[2]); }
// lane indexes the array directly, so only 0 to 3 are valid.
template <int lane> inline Vec4 broadcastLane (Vec4 v) noexcept { return Vec4 (v.v.f[lane]); }
inline Vec4 pairSums (Vec4 a, Vec4 b) noexcept
{
    // Uses the same grouping as the SSE2 body, (x0+x2)+(x1+x3), so these two branches round alike.
    const float sa = (a.v.f[0] + a.v.f[2]) + (a.v.f[1] + a.v.f[3]);
    const float sb = (b.v.f[0] + b.v.f[2]) + (b.v.f[1] + b.v.f[3]);
    return Vec4 (sa, sa, sb, sb);
}
#endif
} // namespace dolm
