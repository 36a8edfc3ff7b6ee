#pragma once

#include "dsp/LinearRamp.h"

namespace dolm
{
/** The ramp's next value, landing exactly on the target at the ramp's last sample (the summed
    steps may miss it by a rounding error, which would otherwise stay in derived coefficients
    and gains that are only recomputed while the ramp moves). */
template <typename Value>
inline Value nextLanded (LinearRamp<Value>& ramp) noexcept
{
    const Value v = ramp.next();
    return ramp.isRamping() ? v : ramp.getTarget();
}
} // namespace dolm
