#pragma once

#include <cstdint>

namespace dolm
{
/** The voices' random source: an xorshift128 generator (shifts 11, 8, 19).

    The synthesiser holds the instance all note starts draw from, so successive notes draw
    successive values; each voice seeds its own breath-noise generator from it when a note starts.
    It is not thread-safe: only the audio thread (note handling and rendering) draws. */
class RandomSource
{
public:
    RandomSource() noexcept = default;

    /** The next raw 32-bit output. */
    uint32_t nextUInt32() noexcept
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ (t ^ (t >> 8));
        return w;
    }

    /** A draw uniform in -1..1 (both ends included), formed from the low 24 bits. */
    float nextBipolar() noexcept
    {
        const uint32_t low = nextUInt32() & 0xffffffu;
        return (float) (2.0 * (double) low / 16777215.0 - 1.0);
    }

    /** Back to the initial state (123456789, 362436069, 521288629, 88675123). */
    void reset() noexcept { *this = RandomSource(); }

    /** Takes a fresh state from four raw draws of `source`, so that a voice can run a generator
        of its own that depends only on where `source` stood when the note started. */
    void seedFrom (RandomSource& source) noexcept
    {
        x = source.nextUInt32();
        y = source.nextUInt32();
        z = source.nextUInt32();
        w = source.nextUInt32();
        if ((x | y | z | w) == 0u) // the one state xorshift never leaves
            *this = RandomSource();
    }

    /** The four state words x, y, z, w (for generators run side by side in vector lanes). */
    void saveState (uint32_t* xyzw) const noexcept
    {
        xyzw[0] = x;
        xyzw[1] = y;
        xyzw[2] = z;
        xyzw[3] = w;
    }

    void restoreState (const uint32_t* xyzw) noexcept
    {
        x = xyzw[0];
        y = xyzw[1];
        z = xyzw[2];
        w = xyzw[3];
    }

private:
    uint32_t x = 123456789u, y = 362436069u, z = 521288629u, w = 88675123u;
};
} // namespace dolm
