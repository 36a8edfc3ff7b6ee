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
        EXPECT_EQ (p->getParameterID(), juce::String (i) + info.name);
        EXPECT_EQ (p->getName (100), info.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (p->range.start, info.min);
        EXPECT_FLOAT_EQ (p->range.end, info.max);
        EXPECT_EQ (p->range.interval, 0.0f);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (params[i]->getDefaultValue()), info.defaultValue);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->getLabel().isEmpty());
    }

    EXPECT_EQ (params.getFirst()->getName (100), "Vowel");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (params.getLast())->getParameterID(), "64Ctrl1 to gain LFO range");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (params[20])->getParameterID(), "20Pitch ADSR Weight");
}

TEST (ParameterTable, PitchAdsrWeightIsAsymmetric)
{
    const std::pair<float, float> cases[] = { { 0.0f, -0.875f }, { 0.5f, 0.0f }, { 0.75f, 1.5f }, { 1.0f, 3.0f } };
    for (auto [normalised, plain] : cases)
        EXPECT_FLOAT_EQ (toPlainValue (Param::pitchAdsrWeight, normalised), plain) << normalised;

    EXPECT_FLOAT_EQ (toPlainValue (Param::gainAttack, 0.5f), 0.01f + 0.5f * 0.99f);
}

TEST (ParameterTable, PitchBendRangeIsNotSnapped)
{
    BramorAudioProcessor processor;
    auto& p = processor.getParameterAt (Param::pitchBendRange);
    p.setValueNotifyingHost (p.convertTo0to1 (12.3f));
    EXPECT_NEAR (p.get(), 12.3f, 1.0e-5f);
}
} // namespace dolm
