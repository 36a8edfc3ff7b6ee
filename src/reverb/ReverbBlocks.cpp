#include "reverb/ReverbBlocks.h"

namespace dolm
{
void PreDelay4::setDelayImmediately (Vec4 delaySamples) noexcept
{
    taps[0].setDelay (delaySamples, line);
    taps[1].setDelay (delaySamples, line);
    tapGain[activeTap] = Vec4 (1.0f);
    tapGain[1 - activeTap] = Vec4 (0.0f);
    crossfadeRemaining = 0;
}

void PreDelay4::startCrossfade (Vec4 delaySamples) noexcept
{
    activeTap = 1 - activeTap;
    taps[activeTap].setDelay (delaySamples, line);
    tapGain[activeTap] = Vec4 (0.0f);
    crossfadeRemaining = crossfadeLength;
}

void PreDelay4::clear() noexcept
{
    line.clear();
    taps[0].restart (line);
    taps[1].restart (line);
}
} // namespace dolm
