#include "platform/LargeMemory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace dolm::LargeMemory
{
namespace
{
#if defined(__linux__)
    // Transparent huge pages on x86-64 and most arm64 kernels. A block aligned to them starts
    // on a page boundary, so each 2 MiB of it can be one page.
    constexpr std::size_t hugePage = std::size_t (2) << 20;
#endif

    std::size_t mappedSize (std::size_t bytes) noexcept
    {
#if defined(__linux__)
        if (bytes >= hugePage)
            return (bytes + hugePage - 1) / hugePage * hugePage;
#endif
        return bytes > 0 ? bytes : 1;
    }
} // namespace

void* allocate (std::size_t bytes)
{
    const std::size_t size = mappedSize (bytes);
#if defined(__linux__)
    if (size >= hugePage)
    {
        // Map one huge page more than needed, keep the aligned part and give back the rest.
        const std::size_t mapped = size + hugePage;
        void* raw = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t> (raw);
        const auto aligned = (start + hugePage - 1) / hugePage * hugePage;
        if (aligned > start)
            munmap (raw, aligned - start);
        if (const std::size_t tail = start + mapped - (aligned + size); tail > 0)
            munmap (reinterpret_cast<void*> (aligned + size), tail);
        auto* block = reinterpret_cast<void*> (aligned);
        madvise (block, size, MADV_HUGEPAGE); // only advice: ordinary pages work too
        return block;
    }
#endif
    void* block = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void release (void* block, std::size_t bytes) noexcept
{
    if (block != nullptr)
        munmap (block, mappedSize (bytes));
}
} // namespace dolm::LargeMemory
