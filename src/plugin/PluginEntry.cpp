// The plug-in wrappers (VST3, LV2, Standalone) ask for the processor here.
#include "processor/BramorAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new dolm::BramorAudioProcessor();
}
