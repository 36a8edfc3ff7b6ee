#include "reverb/EarlyReflections.h"

#include <algorithm>
#include <cstring>

namespace dolm
{
void EarlyReflections::allocate (int frames)
{
    length = std::max (1, frames);
    history.assign ((size_t) length * 2, 0.0f);
    writeIndex = 0;
    for (auto& tap : taps)
        place (tap);
}

void EarlyReflections::clear() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    writeIndex = 0;
    for (auto& tap : taps)
        place (tap);
}

void EarlyReflections::setTaps (const Vec4* delaysInSamples, int count) noexcept
{
    tapCount = std::clamp (count, 0, maxTaps);
    for (int j = 0; j < tapCount; ++j)
    {
        taps[j].delay = delaysInSamples[j];
        place (taps[j]);
    }
}

void EarlyReflections::place (Tap& tap) noexcept
{
    // Clamped here, not when set: a reallocation may have shortened the line since.
    tap.delay = min (max (tap.delay, Vec4 (0.0f)), Vec4 ((float) length));
    const Int4 whole = truncateToInt (tap.delay);
    tap.fraction = tap.delay - toFloat (whole);
    tap.oneMinusFraction = Vec4 (1.0f) - tap.fraction;

    alignas (16) float olderLeft[4], olderRight[4];
    alignas (16) int32_t offsets[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        int32_t p = writeIndex - whole[lane];
        if (p < 0)
            p += length;
        offsets[lane] = 8 * p;
        const int32_t older = p == 0 ? length - 1 : p - 1;
        olderLeft[lane] = history[(size_t) (2 * older)];
        olderRight[lane] = history[(size_t) (2 * older + 1)];
    }
    std::memcpy (static_cast<void*> (&tap.offset), offsets, sizeof (offsets));
    tap.previousLeft = Vec4::load (olderLeft);
    tap.previousRight = Vec4::load (olderRight);
}
} // namespace dolm
