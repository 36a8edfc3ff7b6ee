// Loads the built VST3 bundle the way a host does and exercises it through the VST3 interface.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace dolm
{
namespace
{
class Vst3Host : public ::testing::Test
{
protected:
    test::TemporaryDataFolders folders;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    void SetUp() override
    {
        const juce::File bundle (DOLM_VST3_BUNDLE);
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};
} // namespace

TEST_F (Vst3Host, DescribesAnInstrument)
{
    EXPECT_EQ (description.name, "Dolm");
    EXPECT_EQ (description.manufacturerName, "Morvellan");
    EXPECT_EQ (description.version, "1.0.5");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Vst3Host, ExposesTheAutomatableParameters)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // The wrapper adds a host bypass parameter and, for the controller emulation, MIDI-CC
    // parameters that are not automatable; neither is ours.
    juce::StringArray automatable;
    for (auto* p : instance->getParameters())
        if (p->isAutomatable() && p != instance->getBypassParameter())
            automatable.add (p->getName (100));

    ASSERT_EQ (automatable.size(), 65);
    EXPECT_EQ (automatable[0], "Vowel");
    EXPECT_EQ (automatable[20], "Pitch ADSR Weight");
    EXPECT_EQ (automatable[64], "Ctrl1 to gain LFO range");
}

TEST_F (Vst3Host, RendersBlocksOfSeveralSizesWithoutNaN)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 1024);

    int notes = 0;
    for (int blockSize : { 1, 31, 64, 512, 1024, 1000, 7 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < 20; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 55 + notes++ % 12, (juce::uint8) 100), 0);
            if (b == 10)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            buffer.clear();
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << blockSize;
        }
    }
    instance->releaseResources();
}
} // namespace dolm
