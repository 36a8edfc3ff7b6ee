// Big tables come from LargeMemory: blocks of every size must arrive zeroed, aligned and writable
// to their last byte (the huge-page path trims its mapping to the block), and go back cleanly.

#include "platform/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace dolm
{
TEST (LargeMemory, BlocksOfEverySizeAreZeroedAlignedAndWritableToTheEnd)
{
    constexpr std::size_t mib = std::size_t (1) << 20;
    for (const std::size_t bytes : { std::size_t (1), std::size_t (4096), 2 * mib - 1, 2 * mib, 2 * mib + 1, 8 * mib })
    {
        SCOPED_TRACE (bytes);
        auto* block = static_cast<unsigned char*> (LargeMemory::allocate (bytes));
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 64, 0u);

        bool zero = true;
        for (std::size_t i = 0; i < bytes; i += 4093)
            zero = zero && block[i] == 0;
        EXPECT_TRUE (zero && block[bytes - 1] == 0);

        std::memset (block, 0xa5, bytes);
        EXPECT_EQ (block[bytes - 1], 0xa5);
        LargeMemory::release (block, bytes);
    }
    LargeMemory::release (nullptr, 0);
}
} // namespace dolm
