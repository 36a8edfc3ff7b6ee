// The read-out text of every rule, at the values where formats change.

#include "editor/ValueDisplay.h"
#include "params/ParameterText.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
float normalise (int index, float plain)
{
    const auto& info = parameterTable[(size_t) index];
    return (plain - info.min) / (info.max - info.min);
}

NormalisedValues defaults()
{
    NormalisedValues n {};
    for (int i = 0; i < numParameters; ++i)
        n[(size_t) i] = normalise (i, parameterTable[(size_t) i].defaultValue);
    return n;
}

TEST (ValueDisplay, FormatsEveryRuleAsTheMusicianReadsIt)
{
    struct Case
    {
        int index;
        float plain;
        std::vector<std::pair<int, float>> normalised; // other parameters' normalised values
        int tab;
        const char* expected;
    };
    const Case cases[] = {
        // Envelope segments: time and curve together, whichever of the two is edited; the time
        // by the envelope time law the voices use (0.505 -> 5 * 0.505^2 s).
        { 13, 0.2f, { { 11, 0.5f } }, 0, "Attack: 0.20 s, Curve: 0.0%" },
        { 11, 1.0f, {}, 0, "Attack: 0.20 s, Curve: -33.3%" },
        { 13, 0.2f, {}, 0, "Attack: 0.20 s, Curve: -33.3%" },
        { 17, 2.0f, { { 17, 1.0f }, { 19, 1.0f } }, 0, "Attack: 5.00 s, Curve: 100.0%" },
        { 23, 0.01f, { { 23, 0.0f }, { 21, 0.0f } }, 0, "Attack: 0.00 s, Curve: -100.0%" },
        { 27, 1.0f, { { 27, 0.5f }, { 25, 0.75f } }, 0, "Attack: 1.28 s, Curve: 50.0%" },
        // The shared release time shows with the release curve of the selected tab.
        { 16, 1.0f, { { 16, 1.0f }, { 12, 0.0f }, { 18, 0.25f }, { 26, 0.5f }, { 22, 1.0f } }, 3, "Release: 5.00 s, Curve: 100.0%" },
        { 16, 1.0f, { { 16, 1.0f }, { 12, 0.0f }, { 18, 0.25f }, { 26, 0.5f }, { 22, 1.0f } }, 1, "Release: 5.00 s, Curve: -50.0%" },
        { 22, 1.0f, { { 16, 1.0f }, { 12, 0.0f }, { 18, 0.25f }, { 26, 0.5f }, { 22, 1.0f } }, 2, "Release: 5.00 s, Curve: 0.0%" },
        { 18, 1.0f, { { 16, 1.0f }, { 12, 0.0f }, { 18, 0.25f }, { 26, 0.5f }, { 22, 1.0f } }, -1, "Release: 5.00 s, Curve: -100.0%" },
        // Decibel rule.
        { 53, 0.8f, {}, 0, "-1.94 dB" },
        { 53, 0.0f, {}, 0, "-inf dB" },
        { 51, 1.0f, {}, 0, "0.00 dB" },
        { 52, 3.0f, {}, 0, "0.00 dB" },
        { 52, 0.0f, {}, 0, "-inf dB" },
        { 15, 0.25f, {}, 0, "-12.0 dB" },
        { 15, 0.75f, {}, 0, "-2.50 dB" },
        { 9, 0.5f, { { 9, 1.0f } }, 0, "6.00 dB" },
        { 9, 0.0f, { { 9, 0.0f } }, 0, "0.00 dB" },
        { 9, 0.25f, { { 9, 0.5f } }, 0, "2.50 dB" },
        // Plain units.
        { 3, 0.05f, { { 3, 1.0f } }, 0, "160.0 c" },
        { 4, 1.0f, {}, 0, "1.000 Hz" },
        { 10, 10.0f, {}, 0, "10.000 Hz" },
        { 14, 0.3f, {}, 0, "0.45 s" },
        { 30, 2.0f, { { 30, 2.0f / 24.0f } }, 0, "2" },
        { 30, 24.0f, { { 30, 1.0f } }, 0, "24" },
        { 41, 0.5f, {}, 0, "0.50 s" },
        { 46, 0.5f, {}, 0, "0.0%" },
        { 47, 0.0f, {}, 0, "-100.0%" },
        { 48, 0.5f, {}, 0, "50.0%" },
        { 49, 1.0f, {}, 0, "50.0%" },
        { 59, 0.1f, {}, 0, "10 ms" },
        { 60, 1.0f, {}, 0, "1000 ms" },
        { 59, 0.0316f, {}, 0, "0 ms" },
        // Names of steps; everything else is a percentage of the plain value.
        { 0, 0.1f, {}, 0, "10.0%" },
        { 20, -1.0f, {}, 0, "-100.0%" },
        { 31, 0.25f, {}, 0, "25.0%" },
        { 45, 1.0f, {}, 0, "Panorama" },
    };

    for (const auto& c : cases)
    {
        auto n = defaults();
        for (auto [k, v] : c.normalised)
            n[(size_t) k] = v;
        EXPECT_EQ (formatParameterValue (c.index, c.plain, n, c.tab), juce::String (c.expected))
            << "parameter " << c.index << " at " << c.plain;
    }
}

TEST (ValueDisplay, DecibelsReachDownToMinusOneHundredBeforeMinusInfinity)
{
    // Levels are shown down to -100 dB; only below that (or at 0) does the read-out say -inf.
    struct Case { int index; float plain; const char* expected; };
    const Case cases[] = {
        { 53, 0.00002f, "-94.0 dB" },
        { 53, 0.0000105f, "-99.6 dB" },
        { 53, 0.00001f, "-inf dB" },
        { 53, 0.000009f, "-inf dB" },
        { 52, 0.0003f, "-80.0 dB" },  // Room Level: a third of its plain value
        { 15, 0.001f, "-60.0 dB" },
        { 15, 0.31622776f, "-10.0 dB" }, // exactly -10 dB: one decimal from here down
        { 15, 0.3165f, "-9.99 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatParameterValue (c.index, c.plain, defaults(), 0), juce::String (c.expected))
            << "parameter " << c.index << " at " << c.plain;
}

// A host shows each parameter with the words of the read-out: the read-out is that text, or (for
// the envelope segments, which show a time with its curve) holds it.
TEST (ValueDisplay, ReadsEveryParameterAsTheHostDoes)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        for (const float position : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            auto n = defaults();
            n[(size_t) i] = position;
            const float plain = info.min + position * (info.max - info.min);
            // A release curve shows on the tab of its envelope.
            const int tab = i == Param::pitchReleaseCurve ? 1 : i == Param::dynamicsReleaseCurve ? 2
                          : i == Param::vowelReleaseCurve ? 3 : 0;
            const auto readout = formatParameterValue (i, plain, n, tab);
            const auto hostText = valueToText (i, plain);
            if (hasWideReadout (i))
                EXPECT_TRUE (readout.contains (hostText)) << info.name << ": " << readout << " / " << hostText;
            else
                EXPECT_EQ (readout, hostText) << info.name;
        }
    }
}

TEST (ValueDisplay, EnvelopeTimesAndCurvesGetTheWideReadout)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const bool wide = i >= 11 && i <= 27 && i != 14 && i != 15 && i != 20 && i != 24;
        EXPECT_EQ (hasWideReadout (i), wide) << i;
    }
}
} // namespace
} // namespace dolm
