#pragma once

// What some parameters mean in physical units, written once for the engine, the editor's
// read-out, the host's text and the renderer's listing. Pure functions; any thread.

#include <cmath>

namespace dolm
{
/** "Gain Attack", "Gain Decay", "Envelope Release" and the other envelope times (0.01..1) in
    seconds: 5 a^2, the value limited to its range first (NaN counts as the bottom). */
inline float envelopeSeconds (float a) noexcept
{
    const float v = ! (a >= 0.01f) ? 0.01f : (a > 1.0f ? 1.0f : a);
    return 5.0f * v * v;
}

/** The inverse of envelopeSeconds, limited to the range. */
inline float envelopeTimeForSeconds (float seconds) noexcept
{
    const float a = seconds > 0.0f ? std::sqrt (seconds / 5.0f) : 0.0f; // NaN counts as 0
    return a < 0.01f ? 0.01f : (a > 1.0f ? 1.0f : a);
}

/** "Legato Pitch Glide Time" and "Legato Velocity Tween Time" (0..1) in seconds: t^2. */
inline double legatoSeconds (double t) noexcept { return t * t; }
} // namespace dolm
