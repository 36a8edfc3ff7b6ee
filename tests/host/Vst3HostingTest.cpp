// Loads the built VST3 bundle the way a host does and exercises it through the VST3 interface.

#include "host/Vst3Bundle.h"
#include "params/ParameterText.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace dolm
{
namespace
{
// SetUp checks that the bundle is a directory, as a VST3 bundle is, and that it describes exactly
// one plug-in.
class Vst3Host : public ::testing::Test
{
protected:
    // The hosted plug-in runs in this process and finds its singer material here.
    test::SyntheticSingerFolders folders;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    void SetUp() override
    {
        const auto bundle = test::vst3BundleUnderTest();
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
// Plays 100 blocks of 480 samples, one second at 48 kHz: two notes start in block 2 at offsets 17
// and 200, and all notes stop at block 60, 0.6 s in.
juce::AudioBuffer<float> renderPhrase (juce::AudioPluginInstance& instance)
{
    // enableAllBuses makes the stereo output bus active before preparing.
    instance.enableAllBuses();
    instance.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> out (2, 480 * 100);
    juce::AudioBuffer<float> block (2, 480);
    for (int b = 0; b < 100; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 2)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 17);
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80), 200);
        }
        if (b == 60)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        // The block is cleared before each call because the plug-in has no inputs and writes its
        // output into the same buffer.
        block.clear();
        instance.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, b * 480, block, ch, 0, 480);
    }
    // Releasing leaves the instance free to be prepared again by a later call.
    instance.releaseResources();
    return out;
}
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
    // The wrapper's bypass and the non-automatable MIDI-CC parameters are filtered out, which
    // leaves the plug-in's own list in order.
    for (auto* p : instance->getParameters())
        if (p->isAutomatable() && p != instance->getBypassParameter())
            automatable.add (p->getName (100));

    // With 65 parameters, index 64 is the last one.
    ASSERT_EQ (automatable.size(), 65);
    EXPECT_EQ (automatable[0], "Vowel");
    EXPECT_EQ (automatable[20], "Pitch ADSR Weight");
    EXPECT_EQ (automatable[64], "Ctrl1 to gain LFO range");
}

TEST_F (Vst3Host, ParametersReadInTheirOwnWords)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // operator[] on a missing name inserts a null pointer, which the ASSERT below then catches.
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* p : instance->getParameters())
        byName[p->getName (100)] = p;
    for (int i = 0; i < numParameters; ++i)
    {
        auto* p = byName[parameterTable[(size_t) i].name];
        ASSERT_NE (p, nullptr) << parameterTable[(size_t) i].name;
        EXPECT_EQ (p->getLabel(), unitOf (i)) << p->getName (100);
        // A parameter counts as discrete exactly when the table gives it a positive number of
        // steps.
        EXPECT_EQ (p->isDiscrete(), parameterTable[(size_t) i].steps() > 0) << p->getName (100);
    }

    auto& attack = *byName["Gain Attack"];
    EXPECT_EQ (attack.getLabel(), "s");
    EXPECT_EQ (attack.getText (attack.getDefaultValue(), 100), "0.20 s");

    auto& gain = *byName["Output Gain"];
    EXPECT_EQ (gain.getLabel(), "dB");
    EXPECT_EQ (gain.getText (gain.getDefaultValue(), 100), "-1.94 dB");
    gain.setValueNotifyingHost (gain.getValueForText ("-6 dB"));
    EXPECT_EQ (gain.getText (gain.getValue(), 100), "-6.00 dB");
    // The normalised value after setting -6 dB is the linear amplitude 10^(-6/20) ≈ 0.501.
    EXPECT_NEAR (gain.getValue(), std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);

    auto& spatial = *byName["Spatial Type"];
    // Three steps map the normalised values 0, 0.5 and 1 onto the three spatial types.
    EXPECT_EQ (spatial.getNumSteps(), 3);
    EXPECT_EQ (spatial.getText (0.0f, 100), "Random pan");
    EXPECT_EQ (spatial.getText (0.5f, 100), "Panorama");
    EXPECT_EQ (spatial.getText (1.0f, 100), "Dubbing pan");
    EXPECT_FLOAT_EQ (spatial.getValueForText ("Dubbing pan"), 1.0f);

    EXPECT_EQ (byName["Pitch Bend Range"]->getNumSteps(), 25);
    EXPECT_FALSE (byName["Num Voices"]->isDiscrete());
}

TEST_F (Vst3Host, RendersBlocksOfSeveralSizesWithoutNaN)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 1024);

    int notes = 0;
    // Sizes include 1, the odd values 7, 31 and 1000, and 1024, the maximum the instance was
    // prepared for; none is larger, and the instance is not prepared again between sizes.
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

namespace dolm
{
TEST_F (Vst3Host, StateMovesBetweenInstancesAndTheyRenderAlike)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    auto& firstParams = first->getParameters();
    // A fixed seed gives the same 65 normalised values on every run.
    juce::Random random (11);
    for (int i = 0; i < 65; ++i)
        firstParams[i]->setValueNotifyingHost (random.nextFloat());

    // Reproducible audio: no random offsets, and no room (its response is installed on a
    // background thread at a moment the test does not control).
    // (normalised values, as a host sets them)
    firstParams[42]->setValueNotifyingHost (0.0f); // "Voice Randomness"
    firstParams[52]->setValueNotifyingHost (0.0f); // "Room Level"
    firstParams[53]->setValueNotifyingHost (0.8f); // "Output Gain"

    juce::MemoryBlock state;
    first->getStateInformation (state);
    // At least 300 bytes are expected, which an empty or near-empty state would not reach.
    ASSERT_GE (state.getSize(), 300u);
    second->setStateInformation (state.getData(), (int) state.getSize());

    auto& secondParams = second->getParameters();
    // Every parameter must arrive in the second instance within 1e-6 of the first.
    for (int i = 0; i < 65; ++i)
        EXPECT_NEAR (secondParams[i]->getValue(), firstParams[i]->getValue(), 1.0e-6f) << firstParams[i]->getName (100);

    const auto a = renderPhrase (*first);
    const auto b = renderPhrase (*second);
    // The phrase must be audible, so matching samples cannot mean two silent renders.
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 1.0e-3f);
    // Samples must be exactly equal, and ASSERT stops at the first mismatch rather than report
    // each of the 96000 samples.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}
} // namespace dolm
