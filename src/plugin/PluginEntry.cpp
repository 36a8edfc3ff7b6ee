// The plug-in wrappers (VST3, LV2, Standalone) ask for the processor here. The plug-in is where
// the processor meets its editor: the processor library knows nothing of the editor, so the
// processor created for a host is a thin subclass whose createEditor opens the real window.
#include "editor/BramorAudioProcessorEditor.h"
#include "processor/BramorAudioProcessor.h"

namespace
{
class DolmPluginProcessor final : public dolm::BramorAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override
    {
        return new dolm::BramorAudioProcessorEditor (*this);
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DolmPluginProcessor();
}
