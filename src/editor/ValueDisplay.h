#pragma once

#include "params/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>

namespace dolm
{
using NormalisedValues = std::array<float, numParameters>;

/** The read-out text for parameter `index` at plain value `plainValue`, in the parameter's
    musical unit. Some rules read other parameters' normalised values (`normalised`): an envelope
    segment always shows its time together with its curve, and the shared release time shows
    with the release curve of `selectedTab` (0 gain, 1 pitch, 2 dynamics, 3 vowel; anything else
    counts as gain). */
juce::String formatParameterValue (int index, float plainValue, const NormalisedValues& normalised, int selectedTab);

/** True for the envelope time and curve parameters, whose read-out is wide enough for both. */
bool hasWideReadout (int index) noexcept;
} // namespace dolm
