/*
 * Checks the parameter table against the host parameters the processor builds, and against the
 * table's text functions. For each row it checks position, ID, name, range, default, unit and
 * discreteness. It also checks the uneven mapping of pitch ADSR weight and that pitch bend range
 * keeps unsnapped values. Finally, values shown as text and text typed in other units or as names
 * must come back to the expected plain value or be refused.
 */
#include "params/ParameterText.h"
#include "processor/BramorAudioProcessor.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (ParameterTable, RowsMatchTheirPositionAndHostParameters)
{
    BramorAudioProcessor processor;
    auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        EXPECT_EQ (info.index, i);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (p, nullptr);
        // An ID is the row's index followed directly by its name with no separator, so row 20
        // gives "20Pitch ADSR Weight", as checked after the loop.
        EXPECT_EQ (p->getParameterID(), juce::String (i) + info.name);
        EXPECT_EQ (p->getName (100), info.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (p->range.start, info.min);
        EXPECT_FLOAT_EQ (p->range.end, info.max);
        EXPECT_EQ (p->range.interval, 0.0f);
        // The default is stored normalised, so it is converted back through the host range before
        // comparing with the table's plain default.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (params[i]->getDefaultValue()), info.defaultValue);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getLabel(), unitOf (i));
        // These two are the only discrete rows. The streamed name identifies the row when the
        // check fails.
        EXPECT_EQ (p->isDiscrete(), i == Param::pitchBendRange || i == Param::spatialType) << info.name;
    }
    // Step counts are 25 for pitch bend range and 3 for spatial type, while number of voices
    // reports the host default.
    EXPECT_EQ (params[Param::pitchBendRange]->getNumSteps(), 25);
    EXPECT_EQ (params[Param::spatialType]->getNumSteps(), 3);
    EXPECT_EQ (params[Param::numVoices]->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());

    EXPECT_EQ (params.getFirst()->getName (100), "Vowel");
    // The last row's ID starts with 64, and IDs were matched to positions above, so the table has
    // 65 rows.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (params.getLast())->getParameterID(), "64Ctrl1 to gain LFO range");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (params[20])->getParameterID(), "20Pitch ADSR Weight");
}

TEST (ParameterTable, PitchAdsrWeightIsAsymmetric)
{
    // Normalised 0.5 gives 0, the lower half spans -0.875 to 0 and the upper half 0 to 3. At 0.75
    // the result is 1.5, halfway up the upper side, so each half is linear on its own scale.
    const std::pair<float, float> cases[] = { { 0.0f, -0.875f }, { 0.5f, 0.0f }, { 0.75f, 1.5f }, { 1.0f, 3.0f } };
    for (auto [normalised, plain] : cases)
        EXPECT_FLOAT_EQ (toPlainValue (Param::pitchAdsrWeight, normalised), plain) << normalised;

    // A plain linear row for contrast: gain attack at 0.5 is 0.01 + 0.5 × 0.99 = 0.505.
    EXPECT_FLOAT_EQ (toPlainValue (Param::gainAttack, 0.5f), 0.01f + 0.5f * 0.99f);
}

TEST (ParameterTable, PitchBendRangeIsNotSnapped)
{
    BramorAudioProcessor processor;
    auto& p = processor.getParameterAt (Param::pitchBendRange);
    // 12.3 is not a whole step, yet get() returns it within 1e-5, so setting a value does not
    // round it. Typed text does round: "7.4" gives 7 in the next test.
    p.setValueNotifyingHost (p.convertTo0to1 (12.3f));
    EXPECT_NEAR (p.get(), 12.3f, 1.0e-5f);
}

// What a host shows and what it reads back, for every parameter at a handful of values: the
// value reads as the table's text, and that text typed back lands on a value that reads the same.
TEST (ParameterTable, EveryParameterReadsAsTextAndBack)
{
    BramorAudioProcessor processor;
    for (int i = 0; i < numParameters; ++i)
    {
        auto& parameter = *processor.getParameters()[i];
        const auto& info = parameterTable[(size_t) i];
        // The parameter's own default is added to the fixed points, so every row is also checked
        // at its start value.
        for (const float normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f, parameter.getDefaultValue() })
        {
            // Plain value through the host's linear range from min to max, which is what the
            // table's text function is compared against.
            const float plain = info.min + normalised * (info.max - info.min);
            const auto text = parameter.getText (normalised, 100);
            SCOPED_TRACE (juce::String (info.name) + " at " + juce::String (plain) + ": \"" + text + "\"");
            EXPECT_EQ (text, valueToText (i, plain));

            // Typing the shown text back need only land on a value that shows the same text, not
            // the same normalised value, because the text is rounded.
            const float back = parameter.getValueForText (text);
            EXPECT_EQ (parameter.getText (back, 100), text);
            EXPECT_GE (back, 0.0f);
            EXPECT_LE (back, 1.0f);
        }
    }
}

TEST (ParameterTable, TypedTextInOtherUnitsAndNames)
{
    struct Case { int index; const char* typed; float plain; };
    // Gain attack is 5 × plain² seconds, so "250 ms", "0.25 s" and a bare "0.25" all give
    // sqrt(0.25 / 5) ≈ 0.2236, and "9 s" clamps to 1. Output gain is linear, so "-6 dB" gives
    // 10^(-6/20) ≈ 0.501187. Glide time is plain² seconds, so "250 ms" gives 0.5.
    const Case cases[] = {
        { Param::gainAttack, "250 ms", std::sqrt (0.25f / 5.0f) },
        { Param::gainAttack, "0.25 s", std::sqrt (0.25f / 5.0f) },
        { Param::gainAttack, "0.25", std::sqrt (0.25f / 5.0f) },
        { Param::gainAttack, "9 s", 1.0f },         // limited to the range
        { Param::envelopeRelease, "0 s", 0.01f },
        { Param::outputGain, "-6 dB", 0.501187f },
        { Param::outputGain, "-6", 0.501187f },
        { Param::outputGain, "-inf", 0.0f },
        { Param::outputGain, "+3 dB", 1.0f },
        { Param::roomLevel, "-6.02 dB", 3.0f * std::pow (10.0f, -6.02f / 20.0f) },
        { Param::gainLfoRange, "6 dB", 0.498813f },
        { Param::spatialType, "Panorama", 1.0f },
        { Param::spatialType, "dubbing PAN", 2.0f },
        { Param::spatialType, "0", 0.0f },
        { Param::pitchBendRange, "7.4", 7.0f },
        { Param::air, "50%", 0.5f },
        { Param::air, "50", 0.5f },
        { Param::body, "-100 %", 0.0f },
        { Param::reverbSize, "50%", 1.0f },
        { Param::pitchLfoRate, "2.5 Hz", 2.5f },
        { Param::pitchLfoRange, "80 c", 0.025f },
        { Param::legatoPitchGlideTime, "250 ms", 0.5f },
        { Param::legatoPitchGlideTime, "0.25 s", 0.5f },
        { Param::ctrl1Attack, "500 ms", 0.5f },
        { Param::gainAttackCurve, "0%", 1.25f },
    };
    for (const auto& c : cases)
    {
        // textToValue returns a plain value or nothing. A bare number is read in the row's display
        // unit.
        const auto value = textToValue (c.index, c.typed);
        ASSERT_TRUE (value.has_value()) << c.typed;
        EXPECT_NEAR (*value, c.plain, 1.0e-5f) << parameterTable[(size_t) c.index].name << " typed " << c.typed;
    }

    // Text that is no value of the parameter: nothing, and the host parameter stays where it is.
    for (const auto& [index, typed] : std::vector<std::pair<int, const char*>> {
             { Param::gainAttack, "" }, { Param::gainAttack, "fast" }, { Param::gainAttack, "3 dB" },
             { Param::outputGain, "5 s" }, { Param::spatialType, "Stereo" }, { Param::air, "nan" }, { Param::vowel, "1e999" } })
        EXPECT_FALSE (textToValue (index, typed).has_value()) << typed;

    BramorAudioProcessor processor;
    auto& gain = *processor.getParameters()[Param::outputGain];
    // Through the host, unreadable text returns the current normalised value, so a bad entry
    // leaves the parameter where it is.
    EXPECT_FLOAT_EQ (gain.getValueForText ("rubbish"), gain.getValue());
    // Output gain reads with two decimals and its unit, so "-6 dB" comes back as "-6.00 dB".
    EXPECT_EQ (gain.getText (gain.getValueForText ("-6 dB"), 100), "-6.00 dB");
}
// Levels typed in decibels, as a host's text field or the editor takes them: the gain parameters
// land on that gain (their range is linear in gain), the gain LFO on a dip of that depth whether
// it is typed as a cut ("-6 dB") or a depth ("6 dB"); each reads back as the level typed.
TEST (ParameterTable, TypedDecibelsGiveThatGainOrDepth)
{
    struct Case { int index; const char* typed; float plain; const char* reads; };
    const auto gain = [] (double db) { return (float) std::pow (10.0, db / 20.0); };
    const auto dip = [] (double db) { return 1.0f - (float) std::pow (10.0, -db / 20.0); }; // LFO at its bottom: 1 - range
    // The gain LFO ignores the sign: "-3" and "3" both give the dip 1 - 10^(-3/20) ≈ 0.292. Room
    // level counts decibels down from 3, so "-9.54" gives about 3 × 0.333 ≈ 1.0. Readings show two
    // decimals below 10 dB and one from 10 dB on.
    const Case cases[] = {
        { Param::outputGain, "-6 dB", gain (-6.0), "-6.00 dB" },
        { Param::outputGain, "-12", gain (-12.0), "-12.0 dB" },
        { Param::outputGain, "0 dB", 1.0f, "0.00 dB" },
        { Param::gainSustain, "-3 dB", gain (-3.0), "-3.00 dB" },
        { Param::gainSustain, "-40dB", gain (-40.0), "-40.0 dB" },
        { Param::reverbLevel, " -20 DB ", gain (-20.0), "-20.0 dB" },
        { Param::reverbLevel, "+2 dB", 1.0f, "0.00 dB" }, // above the top
        { Param::roomLevel, "-9.54", 3.0f * gain (-9.54), "-9.54 dB" },
        { Param::roomLevel, "-1.5 dB", 3.0f * gain (-1.5), "-1.50 dB" },
        { Param::gainLfoRange, "-6 dB", dip (6.0), "6.00 dB" },
        { Param::gainLfoRange, "-3 dB", dip (3.0), "3.00 dB" },
        { Param::gainLfoRange, "-3", dip (3.0), "3.00 dB" },
        { Param::gainLfoRange, "3", dip (3.0), "3.00 dB" },
        { Param::gainLfoRange, "-1.5dB", dip (1.5), "1.50 dB" },
        { Param::gainLfoRange, "+4.5 dB", dip (4.5), "4.50 dB" },
        { Param::gainLfoRange, "-9 dB", 0.5f, "6.00 dB" }, // deeper than the deepest dip
    };

    BramorAudioProcessor processor;
    for (const auto& c : cases)
    {
        auto& parameter = *processor.getParameters()[c.index];
        SCOPED_TRACE (juce::String (parameterTable[(size_t) c.index].name) + " typed \"" + c.typed + "\"");
        // Text goes through the host's conversion to a normalised value, which is then mapped back
        // to plain with the processor's own range for comparison.
        const float normalised = parameter.getValueForText (c.typed);
        EXPECT_NEAR (processor.getParameterAt (c.index).convertFrom0to1 (normalised), c.plain, 1.0e-5f);
        EXPECT_EQ (parameter.getText (normalised, 100), juce::String (c.reads));
    }
}
} // namespace dolm
