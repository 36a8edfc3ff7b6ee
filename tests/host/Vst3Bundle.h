#pragma once

// The VST3 bundle the hosting tests load: the one this build made, or the one the environment
// variable DOLM_TEST_VST3_BUNDLE names (an installed copy, e.g. /usr/lib/vst3/Dolm.vst3, which
// the package check loads).

#include <juce_core/juce_core.h>

namespace dolm::test
{
inline juce::File vst3BundleUnderTest()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("DOLM_TEST_VST3_BUNDLE", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (DOLM_VST3_BUNDLE));
}
} // namespace dolm::test
