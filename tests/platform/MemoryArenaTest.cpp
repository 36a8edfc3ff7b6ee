// The reverb's lines and the rooms' spectra come out of one MemoryArena each: every buffer must
// be zeroed, aligned and its own (no two overlap, however the requests fall across blocks),
// release() must leave an arena that serves again from nothing, and a move (a singer's sets
// handing their memory to the installed bank) must leave the buffers where they are.

#include "platform/MemoryArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace dolm
{
TEST (MemoryArena, BuffersAreZeroedAlignedAndApartAcrossBlocks)
{
    constexpr std::size_t block = MemoryArena::blockBytes;
    // Small ones, a run that crosses into a second block, one larger than a block (a block of
    // its own) and small ones after it, which still fill the shared block.
    const std::size_t sizes[] = { 0, 1, 63, 64, 4096, 300000, block / 2, block / 2, block + 5, 100, 17 };

    MemoryArena arena;
    std::vector<std::pair<std::uintptr_t, std::size_t>> taken;
    for (const std::size_t bytes : sizes)
    {
        SCOPED_TRACE (bytes);
        auto* p = static_cast<unsigned char*> (arena.allocate (bytes));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % MemoryArena::alignment, 0u);
        EXPECT_TRUE (std::all_of (p, p + bytes, [] (unsigned char b) { return b == 0; }));
        std::memset (p, 0xa5, bytes); // a later buffer that overlapped would not read as zero
        taken.emplace_back (reinterpret_cast<std::uintptr_t> (p), bytes);
    }

    std::sort (taken.begin(), taken.end());
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_LE (taken[i - 1].first + taken[i - 1].second, taken[i].first);

    EXPECT_GE (arena.getUsedBytes(), 2 * (block / 2) + block + 5);
    EXPECT_EQ (arena.getReservedBytes(), 2 * block + (block + 64)); // two shared blocks and the large one

    arena.release();
    EXPECT_EQ (arena.getUsedBytes(), 0u);
    EXPECT_EQ (arena.getReservedBytes(), 0u);
    auto* again = arena.allocateArray<float> (1000);
    EXPECT_TRUE (std::all_of (again, again + 1000, [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (arena.getReservedBytes(), block);
}

TEST (MemoryArena, MovingHandsTheBuffersOver)
{
    MemoryArena staging;
    auto* values = staging.allocateArray<int> (1000);
    values[999] = 42;

    MemoryArena installed;
    installed.allocate (10);
    std::swap (installed, staging);

    EXPECT_EQ (values[999], 42); // still mapped: the blocks moved, not the memory
    EXPECT_EQ (installed.getUsedBytes(), 4032u);
    EXPECT_EQ (staging.getUsedBytes(), 64u);

    MemoryArena moved (std::move (installed));
    EXPECT_EQ (values[999], 42);
    EXPECT_EQ (installed.getReservedBytes(), 0u);
    moved.release();
    EXPECT_EQ (moved.getReservedBytes(), 0u);
}
} // namespace dolm
