#include "processor/BramorAudioProcessor.h"

namespace dolm
{
namespace
{
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.millisecondsBeforeSaving = 3000;
    options.ignoreCaseOfKeyNames = false;
    options.commonToAllUsers = false;
    options.doNotSave = false;
    return options;
}
} // namespace

BramorAudioProcessor::BramorAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    settings = std::make_unique<juce::PropertiesFile> (
        settingsFolders.getUserFolder().getChildFile ("Dolm.settings"), settingsOptions());

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withLabel ({})
                              .withCategory (juce::AudioProcessorParameter::genericParameter)
                              .withAutomatable (true)
                              .withMeta (false);
        auto parameter = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { parameterId (i), 1 }, info.name,
            juce::NormalisableRange<float> (info.min, info.max), info.defaultValue, attributes);
        parameters[(size_t) i] = parameter.get();
        addParameter (parameter.release());
        plainValues[(size_t) i] = toPlainValue (i, getNormalisedValue (i));
    }
}

BramorAudioProcessor::~BramorAudioProcessor()
{
    if (settings != nullptr)
        settings->saveIfNeeded();
}

bool BramorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void BramorAudioProcessor::prepareToPlay (double sampleRate, int /*maximumBlockSize*/)
{
    const double rate = juce::jmax (44100.0, sampleRate);
    hostSampleRate = rate;
    preparedRate = rate;
}

void BramorAudioProcessor::refreshPlainValues() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        plainValues[(size_t) i] = toPlainValue (i, getNormalisedValue (i));
}

void BramorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();
    refreshPlainValues();
}

juce::AudioProcessorEditor* BramorAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void BramorAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void BramorAudioProcessor::setStateInformation (const void*, int)
{
}
} // namespace dolm
