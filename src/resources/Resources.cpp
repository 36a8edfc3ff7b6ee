#include "resources/Resources.h"

#include <BinaryData.h>

namespace dolm
{
uint32_t resourceNameHash (const char* name) noexcept
{
    uint32_t h = 0;
    if (name != nullptr)
        for (const char* c = name; *c != 0; ++c)
            h = 31u * h + (uint32_t) (int32_t) (signed char) *c;
    return h;
}

Resource lookupResource (const char* name) noexcept
{
    if (name == nullptr || *name == 0)
        return {};

    // The generated table switches on the same 31-multiplier hash; a hash collision with a
    // different name is ruled out by comparing the original file name as well.
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    if (data == nullptr || size <= 0)
        return {};
    return { data, (std::size_t) size };
}
} // namespace dolm
