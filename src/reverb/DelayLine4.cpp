#include "reverb/DelayLine4.h"

#include <algorithm>

namespace dolm
{
void DelayLine4::allocate (int newLength)
{
    newLength = std::max (1, newLength);
    if (newLength != length)
    {
        frames.reset (new Vec4[(size_t) newLength]);
        length = newLength;
    }
    clear();
}

void DelayLine4::clear() noexcept
{
    std::fill (frames.get(), frames.get() + length, Vec4 (0.0f));
    writeIndex = 0;
}

void FixedTap4::setDelay (Vec4 delaySamples, const DelayLine4& line) noexcept
{
    const int32_t length = line.getLength();
    delay = min (max (delaySamples, Vec4 (0.0f)), Vec4 ((float) length));

    const Int4 whole = truncateToInt (delay);
    const Vec4 wholeF = toFloat (whole);
    fraction = delay - wholeF;
    oneMinusFraction = Vec4 (1.0f) - fraction;
    wholeIsZero = wholeF == Vec4 (0.0f);

    alignas (16) int32_t older[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        position[lane] = line.wrap (line.getWriteIndex() - whole[lane]);
        older[lane] = line.wrap (position[lane] - 1);
    }
    // The frame one sample older than the first read; when the whole delay equals the length
    // that frame has already been overwritten, which only matters for the very first sample.
    previous = line.gather (older);
}
} // namespace dolm
