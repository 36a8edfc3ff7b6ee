#pragma once

#include <cstddef>
#include <vector>

namespace dolm
{
/** Many long-lived buffers carved out of a few large blocks (LargeMemory), for a part of the
    engine that allocates all its buffers together and frees them together: the room
    convolutions' spectra, for one.

    Hundreds of separately allocated buffers cost a page fault per 4 KiB when they are first
    written, a large part of the plug-in's start-up. Out of blocks of 2 MiB or more they can take
    huge pages where the system has them, a handful of faults in all.

    Every buffer is zero-filled, aligned to 64 bytes and lives until release() or the arena's
    end; nothing is freed one by one. Any thread but the audio thread (allocation enters the
    system). */
class MemoryArena
{
public:
    static constexpr std::size_t alignment = 64;
    static constexpr std::size_t blockBytes = std::size_t (2) << 20;

    MemoryArena() = default;
    ~MemoryArena();

    MemoryArena (const MemoryArena&) = delete;
    MemoryArena& operator= (const MemoryArena&) = delete;

    /** Moving hands the blocks over: the buffers stay where they are. */
    MemoryArena (MemoryArena&& other) noexcept;
    MemoryArena& operator= (MemoryArena&& other) noexcept;

    /** `bytes` of zeroed memory (a request of 0 gets a valid, empty buffer). A request larger
        than a block gets a block of its own. Throws std::bad_alloc when the system has no
        memory for it. */
    void* allocate (std::size_t bytes);

    template <typename T>
    T* allocateArray (std::size_t count)
    {
        return static_cast<T*> (allocate (count * sizeof (T)));
    }

    /** Returns every block to the system: all buffers handed out are gone. */
    void release() noexcept;

    /** Bytes taken from the system, and bytes handed out of them. */
    std::size_t getReservedBytes() const noexcept;
    std::size_t getUsedBytes() const noexcept { return used; }

private:
    struct Block
    {
        void* start;
        std::size_t bytes;
    };

    std::vector<Block> blocks;
    char* next = nullptr;  // free space in the newest shared block
    std::size_t left = 0;
    std::size_t used = 0;
};
} // namespace dolm
