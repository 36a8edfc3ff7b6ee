#pragma once

#include "params/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace dolm
{
/** One host parameter of the parameter table: the table's name, range and default, registered
    continuous (interval 0, so no stored value is ever snapped), with the table's unit, its text
    both ways, and whole steps for the integer-valued rows, which the engine rounds anyway.

    Threads: as its base; the text calls come from the host's or the editor's threads. */
class TableParameter : public juce::AudioParameterFloat
{
public:
    explicit TableParameter (int tableIndex)
        : juce::AudioParameterFloat (
              juce::ParameterID { parameterId (tableIndex), 1 }, parameterTable[(size_t) tableIndex].name,
              juce::NormalisableRange<float> (parameterTable[(size_t) tableIndex].min, parameterTable[(size_t) tableIndex].max),
              parameterTable[(size_t) tableIndex].defaultValue,
              juce::AudioParameterFloatAttributes()
                  .withLabel (unitOf (tableIndex))
                  .withCategory (juce::AudioProcessorParameter::genericParameter)
                  .withAutomatable (true)
                  .withMeta (false)
                  .withStringFromValueFunction ([tableIndex] (float plain, int maximumLength) {
                      const auto text = valueToText (tableIndex, plain);
                      return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                  })
                  .withValueFromStringFunction ([tableIndex] (const juce::String& text) {
                      return textToValue (tableIndex, text).value_or (parameterTable[(size_t) tableIndex].defaultValue);
                  })),
          index (tableIndex)
    {
    }

    int getTableIndex() const noexcept { return index; }

    bool isDiscrete() const override { return parameterTable[(size_t) index].steps() > 0; }

    int getNumSteps() const override
    {
        const int steps = parameterTable[(size_t) index].steps();
        return steps > 0 ? steps : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    /** Text that reads as no value of this parameter leaves it where it is. */
    float getValueForText (const juce::String& text) const override
    {
        return convertTo0to1 (textToValue (index, text).value_or (get()));
    }

private:
    const int index;
};
} // namespace dolm
