// The fuzz build carries no compiled-in resources: the readers under test never look one up (only
// the start-up state does, which is not fuzzed).
#include "resources/Resources.h"

namespace dolm
{
Resource lookupResource (const char*) noexcept
{
    return {};
}
} // namespace dolm
