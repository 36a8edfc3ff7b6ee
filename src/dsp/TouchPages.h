#pragma once

// Memory that has been allocated but never written is not backed yet: the system maps each page
// on its first write, in a page fault. Large blocks from calloc() (and from malloc() or new
// straight from the system) start out that way, zeroed or not. On the audio thread such a fault
// costs microseconds per page (about 11 us on a virtual machine), so a buffer the audio thread
// writes is touched once where it is made.

#include <cstddef>

namespace dolm
{
/** Writes every page of [data, data + bytes) once, keeping its contents, so that the system maps
    the memory now and not on the audio thread's first write. Message thread (allocation time). */
inline void touchPages (void* data, std::size_t bytes) noexcept
{
    if (data == nullptr || bytes == 0)
        return;

    // The smallest page size in use; on systems with larger pages some pages are written twice.
    constexpr std::size_t step = 4096;
    auto* p = static_cast<volatile unsigned char*> (data);
    for (std::size_t i = 0; i < bytes; i += step)
        p[i] = p[i];
    p[bytes - 1] = p[bytes - 1];
}
} // namespace dolm
