#pragma once

#include "platform/DataFolders.h"
#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace dolm
{
/** The plug-in's audio processor: owns the parameters, the data folders, the singer material,
    the voices and the effect chain.

    Threads: construction, destruction, prepareToPlay and state calls run on the message (or the
    host's set-up) thread; processBlock runs on the audio thread only.

    Members are declared in construction order; destruction runs in reverse. */
class BramorAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster
{
public:
    BramorAudioProcessor();
    ~BramorAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Dolm"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void memoryWarningReceived() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The host parameter at a table index. */
    juce::AudioParameterFloat& getParameterAt (int index) const noexcept { return *parameters[(size_t) index]; }

    /** The host parameter's current normalised value (thread-safe read). */
    float getNormalisedValue (int index) const noexcept
    {
        return static_cast<const juce::AudioProcessorParameter&> (*parameters[(size_t) index]).getValue();
    }

    /** The plain-value snapshot taken at the top of the last block (audio thread). */
    const PlainValues& getPlainValues() const noexcept { return plainValues; }

    /** The rate every stage runs at: max(44100, the last prepared host rate). */
    double getWorkingSampleRate() const noexcept { return hostSampleRate; }

    const DataFolders& getDataFolders() const noexcept { return waveletFolders; }
    juce::PropertiesFile& getSettings() noexcept { return *settings; }

    /** The editor's selected envelope tab; survives closing the editor, not saved with the state. */
    int selectedEnvelopeTab = 0;

private:
    void refreshPlainValues() noexcept;

    // 1. Data folders used by the singer-material loader.
    DataFolders waveletFolders { "Dolm", "group.morvellan.dolm" };

    // 8. Settings file (editor preferences such as the zoom).
    DataFolders settingsFolders { "Dolm" };
    std::unique_ptr<juce::PropertiesFile> settings;

    // 9. Host parameters (owned by the base's parameter list) and the plain snapshot.
    std::array<juce::AudioParameterFloat*, numParameters> parameters {};
    PlainValues plainValues {};

    // 11. Processor-level settings and block state.
    double hostSampleRate = 44100.0;
    double preparedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BramorAudioProcessor)
};
} // namespace dolm
