/*
 * Provides the 64-byte-aligned float storage and the real-signal transforms the convolution runs
 * on. FloatBuffer either owns memory from aligned_alloc, which its Free deleter releases, or holds
 * a slice of a MemoryArena, which it never frees. RealFft clamps its order, builds exactly one
 * Engine chosen at compile time and passes every forward() and inverse() call to it. The FFTW
 * engine makes both plans once, on aligned scratch buffers under a shared lock. The framework
 * engine copies through its own work buffer and rescales the inverse so both engines give the same
 * unscaled result.
 */
#include "room/RealFft.h"

#include "platform/MemoryArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if JUCE_DSP_USE_STATIC_FFTW
 #include <fftw3.h>
 #include <mutex>
#else
 #include <juce_dsp/juce_dsp.h>
#endif

namespace dolm
{
FloatBuffer::FloatBuffer (std::size_t n) : count (n)
{
    if (n == 0)
        return;

    // aligned_alloc wants a whole number of alignments.
    const std::size_t bytes = (n * sizeof (float) + alignment - 1) / alignment * alignment;
    auto* p = static_cast<float*> (std::aligned_alloc (alignment, bytes));
    if (p == nullptr)
        throw std::bad_alloc();
    values.reset (p);
    clear();
}

// The Free { false } deleter leaves the arena's memory alone; a count of zero gives a null
// pointer, which clear() then skips.
FloatBuffer::FloatBuffer (std::size_t n, MemoryArena& arena)
    : values (n > 0 ? arena.allocateArray<float> (n) : nullptr, Free { false }), count (n)
{
    clear();
}

void FloatBuffer::Free::operator() (float* p) const noexcept
{
    if (owned)
        std::free (p);
}

void FloatBuffer::clear() noexcept
{
    if (count > 0)
        std::memset (values.get(), 0, count * sizeof (float));
}

#if JUCE_DSP_USE_STATIC_FFTW
namespace
{
    /** FFTW's planner is not thread-safe: every plan is made and destroyed under this lock. */
    std::mutex& plannerLock()
    {
        // A function-local static is built on first use, and C++ makes that first construction
        // thread-safe, so every Engine shares one mutex.
        static std::mutex lock;
        return lock;
    }
} // namespace

struct RealFft::Engine
{
    explicit Engine (int n)
    {
        // Planned on aligned buffers: the plans then use aligned vector loads, which holds for
        // every buffer they are later run on (all FloatBuffers, at offsets of 16 floats).
        FloatBuffer samples ((std::size_t) n), bins ((std::size_t) n + 2);
        // With n + 2 floats, bins holds n / 2 + 1 (re, im) pairs, the layout fftwf_complex
        // expects.
        auto* spectrum = reinterpret_cast<fftwf_complex*> (bins.data());
        const std::lock_guard<std::mutex> lock (plannerLock());
        forwardPlan = fftwf_plan_dft_r2c_1d (n, samples.data(), spectrum, FFTW_ESTIMATE);
        inversePlan = fftwf_plan_dft_c2r_1d (n, spectrum, samples.data(), FFTW_ESTIMATE);
        // A failed plan is reported as an allocation failure, so RealFft's constructor throws and
        // no Engine is left half built.
        if (forwardPlan == nullptr || inversePlan == nullptr)
            throw std::bad_alloc();
    }

    ~Engine()
    {
        const std::lock_guard<std::mutex> lock (plannerLock());
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (inversePlan);
    }

    void forward (const float* samples, float* bins) noexcept
    {
        // FFTW keeps the input of an out-of-place real-to-complex transform.
        fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (samples), reinterpret_cast<fftwf_complex*> (bins));
    }

    void inverse (float* bins, float* samples) noexcept
    {
        fftwf_execute_dft_c2r (inversePlan, reinterpret_cast<fftwf_complex*> (bins), samples);
    }

    fftwf_plan forwardPlan = nullptr, inversePlan = nullptr;
};

const char* RealFft::engineName() noexcept { return "FFTW"; }

#else

struct RealFft::Engine
{
    // n arrives as a power of two from RealFft, so the rounded log2 is exact; work holds 2n floats
    // because the framework's real-only transform works in place on an array twice the transform
    // size.
    explicit Engine (int n) : fft (juce::roundToInt (std::log2 (n))), work ((std::size_t) (2 * n)), size (n) {}

    void forward (const float* samples, float* bins) noexcept
    {
        std::copy (samples, samples + size, work.data());
        // Passing true asks only for the non-negative frequencies, so the first size + 2 floats
        // hold bins 0 .. size / 2 interleaved.
        fft.performRealOnlyForwardTransform (work.data(), true);
        std::copy (work.data(), work.data() + size + 2, bins);
    }

    void inverse (float* bins, float* samples) noexcept
    {
        std::copy (bins, bins + size + 2, work.data());
        // Everything past the given bins is zeroed, so values left over from an earlier forward()
        // never reach the inverse.
        std::fill (work.data() + size + 2, work.data() + 2 * size, 0.0f);
        fft.performRealOnlyInverseTransform (work.data());
        const float unscale = (float) size; // the framework divides by N; a power of two, so exact
        // Multiplying by size undoes the framework's division, e.g. for size 128 every sample is
        // scaled by 128, which matches FFTW's unscaled inverse.
        for (int i = 0; i < size; ++i)
            samples[i] = work[(std::size_t) i] * unscale;
    }

    juce::dsp::FFT fft;
    FloatBuffer work;
    const int size;
};

const char* RealFft::engineName() noexcept { return "fallback"; }
#endif

// The order is clamped to 1 .. 20, e.g. order 0 gives size 2 and order 25 gives 1 << 20, so size
// is always a power of two.
RealFft::RealFft (int order) : size (1 << std::clamp (order, 1, 20))
{
    engine = std::make_unique<Engine> (size);
}

RealFft::~RealFft() = default;

void RealFft::forward (const float* samples, float* bins) noexcept { engine->forward (samples, bins); }
void RealFft::inverse (float* bins, float* samples) noexcept { engine->inverse (bins, samples); }
} // namespace dolm
