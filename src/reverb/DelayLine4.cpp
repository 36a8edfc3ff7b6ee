#include "reverb/DelayLine4.h"

#include <algorithm>
#include <cstring>

namespace dolm
{
void DelayLine4::allocate (int newLength)
{
    newLength = std::max (1, newLength);
    if (newLength != length || frames != owned.get())
    {
        owned.reset (new Vec4[(size_t) newLength]);
        frames = owned.get();
        length = newLength;
    }
    clear();
}

void DelayLine4::allocate (int newLength, MemoryArena& memory)
{
    length = std::max (1, newLength);
    frames = memory.allocateArray<Vec4> ((size_t) length);
    owned.reset();
    clear();
}

void DelayLine4::clear() noexcept
{
    std::fill (frames, frames + length, Vec4 (0.0f));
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

    alignas (16) int32_t placed[4], older[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        placed[lane] = line.wrap (line.getWriteIndex() - whole[lane]);
        older[lane] = line.wrap (placed[lane] - 1);
    }
    offset = DelayLine4::byteOffsets (placed[0], placed[1], placed[2], placed[3]);
    end = DelayLine4::byteOffsets (length, length, length, length);
    // The frame one sample older than the first read; when the whole delay equals the length
    // that frame has already been overwritten, which only matters for the very first sample.
    previous = line.gather (older);
}
} // namespace dolm
