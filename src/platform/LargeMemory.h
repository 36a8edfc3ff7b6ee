#pragma once

#include <cstddef>

namespace dolm
{
/** Zero-filled memory for tables and lines of several megabytes that are built on the message
    thread and then only read or written in place by the audio thread.

    Such blocks are filled page by page when they are first written. With ordinary 4 KiB pages an
    8 MiB table costs two thousand page faults, a large part of the plug-in's start-up; where the
    system offers huge pages (Linux), the block asks for them and costs a handful. Elsewhere the
    block is ordinary mapped memory, zeroed by the system as it is first touched.

    Any thread but the audio thread (both calls enter the system). */
namespace LargeMemory
{
    /** A zero-filled block of `bytes` (at least 1), aligned to 64 bytes or more; throws
        std::bad_alloc when the system has no memory for it. */
    void* allocate (std::size_t bytes);

    /** Returns a block from allocate() with the same size. Null does nothing. */
    void release (void* block, std::size_t bytes) noexcept;
} // namespace LargeMemory
} // namespace dolm
