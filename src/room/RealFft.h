#pragma once

// Real-signal transforms of the room convolution: N samples to the N/2 + 1 bins of their
// spectrum, interleaved (re, im), and back. Out of place, on 64-byte aligned buffers
// (FloatBuffer), so the transforms can run on their vector code paths.
//
// With FFTW bound at link time the transforms are FFTW plans made in the constructor, on
// aligned buffers. Otherwise they run on the framework's FFT.
//
// Threads: the constructor and destructor plan and free (message thread, serialised among
// themselves). forward() and inverse() may run on any thread, several instances at once.

#include <cstddef>
#include <memory>

namespace dolm
{
class MemoryArena;

/** Zeroed floats, aligned to 64 bytes, written when allocated (so the system maps them now). */
class FloatBuffer
{
public:
    FloatBuffer() = default;
    explicit FloatBuffer (std::size_t count);

    /** Floats out of `arena`, which must outlive the buffer (or keep its memory as long). */
    FloatBuffer (std::size_t count, MemoryArena& arena);

    float* data() noexcept { return values.get(); }
    const float* data() const noexcept { return values.get(); }
    std::size_t size() const noexcept { return count; }
    float& operator[] (std::size_t i) noexcept { return values[i]; }
    float operator[] (std::size_t i) const noexcept { return values[i]; }
    float* begin() noexcept { return values.get(); }
    float* end() noexcept { return values.get() + count; }

    void clear() noexcept;

    static constexpr std::size_t alignment = 64;

private:
    struct Free
    {
        bool owned; // false for a slice of an arena
        void operator() (float* p) const noexcept;
    };
    std::unique_ptr<float[], Free> values { nullptr, Free { true } };
    std::size_t count = 0;
};

class RealFft
{
public:
    /** Plans the transforms of 2^order points (order 1..20). */
    explicit RealFft (int order);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    /** `samples` (N floats) to `bins` (N + 2 floats: re, im of bins 0 .. N/2). Both 64-byte
        aligned and apart; `samples` is left as it was. */
    void forward (const float* samples, float* bins) noexcept;

    /** `bins` (N + 2 floats) back to `samples` (N floats), unscaled: the result is N times the
        signal whose spectrum `bins` holds. Both 64-byte aligned and apart; `bins` is
        overwritten. */
    void inverse (float* bins, float* samples) noexcept;

    /** "FFTW" or "fallback" (the framework's FFT): what this build's transforms run on. */
    static const char* engineName() noexcept;

private:
    struct Engine;
    std::unique_ptr<Engine> engine;
    const int size;
};
} // namespace dolm
