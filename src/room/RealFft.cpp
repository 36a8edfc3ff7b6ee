#include "room/RealFft.h"

#include "platform/MemoryArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if JUCE_DSP_USE_STATIC_FFTW
 #include <fftw3.h>
 #include <map>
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
        static std::mutex lock;
        return lock;
    }

    /** The two plans of one size, shared by every transform of that size: a plan runs on any
        arrays of the alignment it was made for, from several threads at once, and making one
        costs far more than running it. */
    struct Plans
    {
        fftwf_plan forward = nullptr, inverse = nullptr;

        ~Plans()
        {
            const std::lock_guard<std::mutex> lock (plannerLock());
            if (forward != nullptr)
                fftwf_destroy_plan (forward);
            if (inverse != nullptr)
                fftwf_destroy_plan (inverse);
        }
    };

    std::shared_ptr<const Plans> plansFor (int n)
    {
        static std::map<int, std::weak_ptr<const Plans>> made; // under the planner lock
        std::shared_ptr<Plans> plans;
        {
            const std::lock_guard<std::mutex> lock (plannerLock());
            if (auto existing = made[n].lock())
                return existing;

            // Planned on aligned buffers: the plans then use aligned vector loads, which holds
            // for every buffer they are later run on (all FloatBuffers, at offsets of 16 floats).
            FloatBuffer samples ((std::size_t) n), bins ((std::size_t) n + 2);
            auto* spectrum = reinterpret_cast<fftwf_complex*> (bins.data());
            plans = std::make_shared<Plans>();
            plans->forward = fftwf_plan_dft_r2c_1d (n, samples.data(), spectrum, FFTW_ESTIMATE);
            plans->inverse = fftwf_plan_dft_c2r_1d (n, spectrum, samples.data(), FFTW_ESTIMATE);
            if (plans->forward != nullptr && plans->inverse != nullptr)
                made[n] = plans;
        }
        // Outside the lock: a failed pair's destructor takes it.
        if (plans->forward == nullptr || plans->inverse == nullptr)
            throw std::bad_alloc();
        return plans;
    }
} // namespace

struct RealFft::Engine
{
    explicit Engine (int n) : plans (plansFor (n)) {}

    void forward (const float* samples, float* bins) noexcept
    {
        // FFTW keeps the input of an out-of-place real-to-complex transform.
        fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (samples), reinterpret_cast<fftwf_complex*> (bins));
    }

    void inverse (float* bins, float* samples) noexcept
    {
        fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (bins), samples);
    }

    const std::shared_ptr<const Plans> plans;
};

const char* RealFft::engineName() noexcept { return "FFTW"; }

#else

struct RealFft::Engine
{
    explicit Engine (int n) : fft (juce::roundToInt (std::log2 (n))), work ((std::size_t) (2 * n)), size (n) {}

    void forward (const float* samples, float* bins) noexcept
    {
        std::copy (samples, samples + size, work.data());
        fft.performRealOnlyForwardTransform (work.data(), true);
        std::copy (work.data(), work.data() + size + 2, bins);
    }

    void inverse (float* bins, float* samples) noexcept
    {
        std::copy (bins, bins + size + 2, work.data());
        std::fill (work.data() + size + 2, work.data() + 2 * size, 0.0f);
        fft.performRealOnlyInverseTransform (work.data());
        const float unscale = (float) size; // the framework divides by N; a power of two, so exact
        for (int i = 0; i < size; ++i)
            samples[i] = work[(std::size_t) i] * unscale;
    }

    juce::dsp::FFT fft;
    FloatBuffer work;
    const int size;
};

const char* RealFft::engineName() noexcept { return "fallback"; }
#endif

RealFft::RealFft (int order) : size (1 << std::clamp (order, 1, 20))
{
    engine = std::make_unique<Engine> (size);
}

RealFft::~RealFft() = default;

void RealFft::forward (const float* samples, float* bins) noexcept { engine->forward (samples, bins); }
void RealFft::inverse (float* bins, float* samples) noexcept { engine->inverse (bins, samples); }
} // namespace dolm
