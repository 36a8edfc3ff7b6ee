#pragma once

// The three network configurations ("Type One", "Type Two", "Type Three"), in seconds. Each
// vector holds four taps of different lengths, one per lane.

#include <array>
#include <cstddef>

namespace dolm
{
struct ReverbTypeConfig
{
    using Lanes = std::array<float, 4>;
    static constexpr int maxErTaps = 5;
    static constexpr int maxCombs = 5;

    int erTapCount = 0;
    std::array<Lanes, maxErTaps> erDelay {};
    std::array<Lanes, maxErTaps> erGain {};
    std::array<Lanes, maxErTaps> erWidthDb {};
    Lanes allpass1Delay {}, allpass1Coefficient {};
    int combCount = 0;
    std::array<Lanes, maxCombs> combDelayLeft {}, combDelayRight {};
    float outScale = 0.1f;
    Lanes modDelay {};
};

inline constexpr int numReverbConfigurations = 3;

/** The configuration at index 0..2 (other indices give "Type One"). */
const ReverbTypeConfig& reverbConfiguration (int index) noexcept;
} // namespace dolm
