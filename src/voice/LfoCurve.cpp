/*
 * Looks up shape names and resources, decodes a cwv block into a curve, and builds the Catmull-Rom
 * segments that both the table and direct evaluation use. The phase first passes through a warp
 * segment; the warped phase then picks and evaluates a value segment.
 */
#include "voice/LfoCurve.h"

#include "resources/Resources.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dolm
{
const char* lfoShapeName (LfoShape shape) noexcept
{
    switch (shape)
    {
        case LfoShape::triangle: return "Triangle";
        case LfoShape::square: return "Square";
        case LfoShape::saw: return "Saw";
        // Sine breaks out so that it and any value outside the enum share the final return.
        case LfoShape::sine: break;
    }
    return "Sine";
}

const char* lfoShapeResourceName (LfoShape shape) noexcept
{
    switch (shape)
    {
        case LfoShape::triangle: return "TRIANGLE_MAXED_cwv";
        case LfoShape::square: return "SQUARE_MAXED_cwv";
        case LfoShape::saw: return "SAW_MAXED_cwv";
        case LfoShape::sine: break;
    }
    return "COSINE_MAXED_cwv";
}

LfoCurve LfoCurve::flat() noexcept
{
    LfoCurve c;
    for (int k = 0; k < numPoints; ++k)
    {
        // Points sit evenly spaced; k = 4 gives x = 0.25.
        c.x[(size_t) k] = (float) k / (float) numPoints;
        c.y[(size_t) k] = 0.0f;
    }
    return c;
}

bool LfoCurve::fromCwv (const void* data, std::size_t size, LfoCurve& out) noexcept
{
    // 16 points × 2 floats × 4 bytes = 128.
    constexpr std::size_t expectedSize = (std::size_t) numPoints * 2 * sizeof (float);
    if (data == nullptr || size != expectedSize)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    auto readFloat = [bytes] (std::size_t offset)
    {
        // Bytes are assembled as little-endian whatever the host's byte order.
        const uint32_t bits = (uint32_t) bytes[offset] | ((uint32_t) bytes[offset + 1] << 8)
                              | ((uint32_t) bytes[offset + 2] << 16) | ((uint32_t) bytes[offset + 3] << 24);
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    };

    LfoCurve c;
    for (std::size_t k = 0; k < (std::size_t) numPoints; ++k)
    {
        // Point k's x is at offset 8k and its y at 8k + 4; k = 2 reads bytes 16 and 20.
        c.x[k] = readFloat (8 * k);
        c.y[k] = readFloat (8 * k + 4);
        if (! std::isfinite (c.x[k]) || ! std::isfinite (c.y[k]))
            return false;
    }
    // Written only after every point passed the finiteness check.
    out = c;
    return true;
}

LfoCurve LfoCurve::forShape (LfoShape shape) noexcept
{
    const Resource r = lookupResource (lfoShapeResourceName (shape));
    // Starting flat means a missing or unreadable resource leaves the flat curve.
    LfoCurve c = flat();
    fromCwv (r.data, r.size, c);
    return c;
}

SplineSegment LfoCurve::warpSegment (int s) const noexcept
{
    // The warp does not wrap: it starts at 0 and ends at 1.
    auto point = [this] (int i) { return i < 0 ? 0.0f : (i >= numPoints ? 1.0f : x[(size_t) i]); };
    return SplineSegment::through (point (s - 1), point (s), point (s + 1), point (s + 2));
}

SplineSegment LfoCurve::valueSegment (int s) const noexcept
{
    // The index wraps with & 15, so s = 0 takes y[15] as q0 and s = 15 takes y[0] and y[1].
    auto point = [this] (int i) { return y[(size_t) (i & (numPoints - 1))]; };
    return SplineSegment::through (point (s - 1), point (s), point (s + 1), point (s + 2));
}

float LfoCurve::evaluate (float phase) const noexcept
{
    if (! std::isfinite (phase))
        return 0.0f;

    const float warped = warpSegment (lfoSegmentIndex (phase)).at (lfoSegmentPosition (phase));
    if (! std::isfinite (warped))
        return 0.0f;
    return valueSegment (lfoSegmentIndex (warped)).at (lfoSegmentPosition (warped));
}
} // namespace dolm
