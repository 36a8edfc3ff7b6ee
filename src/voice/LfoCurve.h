#pragma once

// LFO shapes. A shape is 16 control points (x = phase position, y = value) defining two
// Catmull-Rom splines: a phase warp through the x points (not wrapping: x[-1] = 0,
// x[16] = x[17] = 1) and a value curve through the y points (wrapping modulo 16).
//
// The four built-in shapes are compiled-in "cwv" resources: 128 bytes, 16 points of two
// little-endian float32 values (x then y).
//
// Everything here is plain data and pure functions, callable on any thread.

#include <array>
#include <cmath>
#include <cstddef>

namespace dolm
{
/** The shape values stored in the plug-in state, in list order. */
enum class LfoShape : int
{
    sine = 0,
    triangle = 1,
    square = 2,
    saw = 3
};

inline constexpr int numLfoShapes = 4;

/** A stored shape value outside 0..3 selects "Sine". */
inline LfoShape lfoShapeFromInt (int value) noexcept
{
    return (value >= 0 && value < numLfoShapes) ? (LfoShape) value : LfoShape::sine;
}

/** "Sine", "Triangle", "Square", "Saw". */
const char* lfoShapeName (LfoShape shape) noexcept;

/** "COSINE_MAXED_cwv", "TRIANGLE_MAXED_cwv", "SQUARE_MAXED_cwv", "SAW_MAXED_cwv". */
const char* lfoShapeResourceName (LfoShape shape) noexcept;

/** The coefficients of one Catmull-Rom segment through q0..q3:
    value(t) = q1 + 0.5 t (c1 + t (c2 + t c3)). */
struct SplineSegment
{
    float q1 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;

    static SplineSegment through (float q0, float q1, float q2, float q3) noexcept
    {
        return { q1, q2 - q0, 2.0f * q0 - 5.0f * q1 + 4.0f * q2 - q3, 3.0f * (q1 - q2) + q3 - q0 };
    }

    float at (float t) const noexcept { return q1 + 0.5f * t * (c1 + t * (c2 + t * c3)); }
};

struct LfoCurve
{
    static constexpr int numPoints = 16;

    std::array<float, numPoints> x {};
    std::array<float, numPoints> y {};

    /** Before any shape is applied: y = 0 at x = k/16 (output 0). */
    static LfoCurve flat() noexcept;

    /** Decodes a 128-byte cwv block. Returns false (and leaves `out` alone) when the size is
        wrong or a value is not finite. */
    static bool fromCwv (const void* data, std::size_t size, LfoCurve& out) noexcept;

    /** The built-in curve of a shape, from the compiled-in resources; flat if the resource is
        missing or unreadable. */
    static LfoCurve forShape (LfoShape shape) noexcept;

    /** Warp segment s (0..15) of the phase-warp spline. */
    SplineSegment warpSegment (int s) const noexcept;

    /** Value segment s (0..15) of the value spline. */
    SplineSegment valueSegment (int s) const noexcept;

    /** The curve's value at phase 0 <= p < 1, evaluated directly from the points (the reference
        the coefficient table reproduces). */
    float evaluate (float phase) const noexcept;

    bool operator== (const LfoCurve& o) const noexcept { return x == o.x && y == o.y; }
    bool operator!= (const LfoCurve& o) const noexcept { return ! (*this == o); }
};

/** Segment index and in-segment position of a phase or warped phase, as both the table lookup and
    the direct evaluation compute them: s = integer part of 16 min(v, 0.9999) (never below 0),
    t = 16 v - integer part of 16 v. */
inline int lfoSegmentIndex (float v) noexcept
{
    const float limited = v > 0.0f ? (v < 0.9999f ? v : 0.9999f) : 0.0f;
    return (int) (16.0f * limited);
}

inline float lfoSegmentPosition (float v) noexcept
{
    const float scaled = 16.0f * v;
    return scaled - std::trunc (scaled);
}
} // namespace dolm
