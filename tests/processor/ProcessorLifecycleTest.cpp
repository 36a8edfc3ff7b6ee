/*
 * Checks the processor's fixed host-facing behaviour. It accepts only a stereo output bus whatever
 * the input, and reports its name, MIDI flags, zero tail and latency, one program and one output
 * bus. It raises a 22050 Hz host rate to a 44100 Hz working rate, reads parameter values once per
 * block, and writes its settings file when destroyed after a change.
 */
#include "processor/BramorAudioProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (ProcessorLifecycle, AcceptsOnlyStereoOutputWhateverTheInput)
{
    BramorAudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set input; Set output; bool ok; };
    const Case cases[] = {
        { Set::disabled(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::create5point1(), Set::stereo(), true },
        { Set::disabled(), Set::mono(), false },
        { Set::disabled(), Set::create5point1(), false },
        { Set::disabled(), Set::quadraphonic(), false },
    };
    for (const auto& c : cases)
    {
        // Each case has one input and one output bus. Any input, disabled or multichannel, is
        // accepted as long as the output is stereo.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.ok)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (ProcessorLifecycle, HostContract)
{
    BramorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Dolm");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // There is no input bus by default, though the layouts above that carry one are accepted.
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorLifecycle, LowHostRatesRunAt44100)
{
    BramorAudioProcessor processor;
    // A 22050 Hz host rate gives a working rate of 44100, while 96000 is kept as it is.
    processor.prepareToPlay (22050.0, 256);
    EXPECT_EQ (processor.getWorkingSampleRate(), 44100.0);
    processor.prepareToPlay (96000.0, 256);
    EXPECT_EQ (processor.getWorkingSampleRate(), 96000.0);
}

TEST (ProcessorLifecycle, ParameterChangeMidBlockIsSeenAtTheNextBlock)
{
    BramorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    auto& vowel = processor.getParameterAt (Param::vowel);
    vowel.setValueNotifyingHost (0.25f);
    processor.processBlock (buffer, midi);
    // getPlainValues returns the snapshot taken at the start of processBlock, not the live
    // parameter value.
    EXPECT_FLOAT_EQ (processor.getPlainValues()[Param::vowel], 0.25f);

    // A host that automates while the block runs: the snapshot keeps the value polled at the top.
    vowel.setValueNotifyingHost (0.75f);
    EXPECT_FLOAT_EQ (processor.getPlainValues()[Param::vowel], 0.25f);
    processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (processor.getPlainValues()[Param::vowel], 0.75f);
}

TEST (ProcessorLifecycle, SettingsFileIsWrittenOnDestructionWhenChanged)
{
    test::TemporaryDataFolders folders;
    // The settings file lives under the temporary user base, so the test never touches a real one.
    const auto settingsFile = folders.userBase().getChildFile ("Morvellan/Dolm/Dolm.settings");
    {
        BramorAudioProcessor processor;
        // Constructing alone must not create the file; only a changed setting makes destruction
        // write it.
        EXPECT_FALSE (settingsFile.exists());
        processor.getSettings().setValue ("Zoom", 1.5);
    }
    ASSERT_TRUE (settingsFile.existsAsFile());

    BramorAudioProcessor reopened;
    EXPECT_DOUBLE_EQ (reopened.getSettings().getDoubleValue ("Zoom"), 1.5);
}
} // namespace dolm
