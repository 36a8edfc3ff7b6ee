/*
 * Hands out 64-byte-aligned buffers carved from 2 MiB blocks taken from LargeMemory, and records
 * each block with its size so that release() can return it. A request is rounded up and taken from
 * the newest shared block, or from a fresh block when it does not fit. A request larger than a
 * block gets a block of its own.
 */
#include "platform/MemoryArena.h"

#include "platform/LargeMemory.h"

#include <utility>

namespace dolm
{
MemoryArena::~MemoryArena() { release(); }

MemoryArena::MemoryArena (MemoryArena&& other) noexcept
    : blocks (std::move (other.blocks)), next (std::exchange (other.next, nullptr)),
      left (std::exchange (other.left, 0)), used (std::exchange (other.used, 0))
{
    // Clearing the moved-from vector leaves the source arena with nothing to release in its
    // destructor.
    other.blocks.clear();
}

MemoryArena& MemoryArena::operator= (MemoryArena&& other) noexcept
{
    // Without this check, a self-move would release the blocks and then take over the empty list.
    if (this != &other)
    {
        release();
        blocks = std::move (other.blocks);
        other.blocks.clear();
        next = std::exchange (other.next, nullptr);
        left = std::exchange (other.left, 0);
        used = std::exchange (other.used, 0);
    }
    return *this;
}

void* MemoryArena::allocate (std::size_t bytes)
{
    // The request is rounded up to the alignment, for example 100 bytes to 128; 0 stays 0, so that
    // buffer shares its address with the next one.
    const std::size_t size = (bytes + alignment - 1) / alignment * alignment;
    // Reserving first means push_back cannot throw once a block has been mapped, so a mapped block
    // is never left unrecorded.
    blocks.reserve (blocks.size() + 1); // a failure here leaves nothing half recorded

    if (size > blockBytes)
    {
        // Larger than a block: a block of its own, so the shared one keeps its free space.
        void* own = LargeMemory::allocate (size);
        blocks.push_back ({ own, size });
        used += size;
        return own;
    }

    // When a request does not fit, the rest of the old block is abandoned. With 100 KiB left, a
    // 200 KiB request opens a fresh block. The null check also opens the first block for a request
    // of 0.
    if (size > left || next == nullptr)
    {
        void* fresh = LargeMemory::allocate (blockBytes);
        blocks.push_back ({ fresh, blockBytes });
        next = static_cast<char*> (fresh);
        left = blockBytes;
    }

    void* result = next;
    next += size;
    left -= size;
    used += size;
    return result;
}

void MemoryArena::release() noexcept
{
    // Each block goes back with the size it was allocated with, as LargeMemory::release requires.
    for (const auto& block : blocks)
        LargeMemory::release (block.start, block.bytes);
    blocks.clear();
    next = nullptr;
    left = 0;
    used = 0;
}

std::size_t MemoryArena::getReservedBytes() const noexcept
{
    std::size_t total = 0;
    for (const auto& block : blocks)
        total += block.bytes;
    return total;
}
} // namespace dolm
