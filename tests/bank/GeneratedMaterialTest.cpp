// Analysis of the singer material the build synthesises (tools/wavegen): it must be complete,
// loadable, ordered by pitch, clean, and sound like the vowels and efforts it claims to be.

#include "SpectrumAnalysis.h"
#include "support/TestSupport.h"

#include "bank/VoiceTypes.h"
#include "bank/WaveletFile.h"

#include "../../tools/wavegen/SingerModel.h"

#include <gtest/gtest.h>

#include <map>

namespace dolm::test
{
namespace
{
using wavegen::Singer;

juce::File builtWaveletFolder()
{
    const auto content = builtContentFolder();
    return content == juce::File() ? juce::File()
                                   : content.getChildFile ("Morvellan/Dolm/appdata/Wavelets");
}

juce::String fileName (Singer singer, int layer, int step)
{
    return juce::String (wavegen::setName (singer)) + "_d" + juce::String (layer) + "_" + juce::String (step) + ".wlt";
}

/** Every generated file, loaded once for the whole suite (gain 1: the raw recording). */
class GeneratedMaterial : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const auto folder = builtWaveletFolder();
        for (auto singer : wavegen::allSingers)
            for (int layer = 1; layer <= wavegen::layerCount; ++layer)
                for (int step = 1; step <= wavegen::stepCount (singer); ++step)
                {
                    WaveletSet set;
                    if (WaveletFile::load (folder.getChildFile (fileName (singer, layer, step)), 1.0f, set) == WaveletFile::LoadResult::ok)
                        files()[fileName (singer, layer, step)] = std::move (set);
                }
    }

    static void TearDownTestSuite() { files().clear(); }

    static std::map<juce::String, WaveletSet>& files()
    {
        static std::map<juce::String, WaveletSet> loaded;
        return loaded;
    }

    static const WaveletSet& file (Singer singer, int layer, int step) { return files()[fileName (singer, layer, step)]; }

    template <typename Fn>
    static void forEachFile (Fn&& fn)
    {
        for (auto singer : wavegen::allSingers)
            for (int layer = 1; layer <= wavegen::layerCount; ++layer)
                for (int step = 1; step <= wavegen::stepCount (singer); ++step)
                    fn (singer, layer, step, file (singer, layer, step));
    }
};
} // namespace

TEST_F (GeneratedMaterial, AllSeventyFiveFilesLoadWithEnoughWavelets)
{
    ASSERT_NE (builtWaveletFolder(), juce::File()) << "the build has not produced the content folder";
    EXPECT_EQ (files().size(), 75u);
    forEachFile ([] (Singer singer, int layer, int step, const WaveletSet& set)
    {
        EXPECT_GE (set.size(), WaveletSet::minimumWavelets) << fileName (singer, layer, step);
        for (const auto& w : set)
            EXPECT_FLOAT_EQ (w.periodLength, (float) w.sampleCount) << fileName (singer, layer, step);
    });
}

TEST_F (GeneratedMaterial, FileFrequenciesFallStrictlyForEveryVoiceType)
{
    const auto folder = builtWaveletFolder();
    for (int type = 0; type < numVoiceTypes; ++type)
    {
        const auto vt = (VoiceType) type;
        const auto layout = voiceTypeLayout (vt);
        for (int layer = 1; layer <= layout.layerCount; ++layer)
        {
            float previous = 1.0e9f;
            for (int p = 0; p < layout.filesPerLayer; ++p)
            {
                WaveletSet set;
                const auto name = waveletFileName (vt, layer, p);
                ASSERT_EQ (WaveletFile::load (folder.getChildFile (name), 1.0f, set), WaveletFile::LoadResult::ok) << name;
                EXPECT_LT (set.getFileFrequency(), previous) << voiceTypeName (vt) << " " << name;
                previous = set.getFileFrequency();
            }
        }
    }
}

TEST_F (GeneratedMaterial, NoOffsetNoClippingAndRoomForTheLoaderGain)
{
    forEachFile ([] (Singer singer, int layer, int step, const WaveletSet& set)
    {
        const double headroom = 32767.0 / wavegen::largestLoaderGain (singer, step);
        for (const auto& w : set)
        {
            double sum = 0.0;
            int peak = 0;
            for (int j = 0; j < w.sampleCount; ++j)
            {
                sum += w.samples[j];
                peak = std::max (peak, std::abs ((int) w.samples[j]));
            }
            EXPECT_LT (std::abs (sum / w.sampleCount), 0.001 * 32767.0) << fileName (singer, layer, step);
            EXPECT_LT (peak, 32767) << fileName (singer, layer, step);
            EXPECT_LE (peak, headroom) << fileName (singer, layer, step);
        }
    });
}

TEST_F (GeneratedMaterial, VowelAnchorsHaveTheirFormants)
{
    // Linear prediction sees a formant only as precisely as the harmonics sample it: within 5 %
    // or half the harmonic spacing, whichever is larger. Two formants closer together than one
    // harmonic spacing cannot be told apart by any spectral method; then a resonance must lie
    // in the region they span.
    int checked = 0, anchors = 0;
    forEachFile ([&] (Singer singer, int layer, int step, const WaveletSet& set)
    {
        const double f0 = wavegen::stepFrequency (singer, step);
        if (f0 > 300.0 || set.size() != wavegen::waveletsPerFile)
            return;

        for (int vowel = 0; vowel < wavegen::vowelCount; ++vowel)
        {
            ++anchors;
            const auto& w = set[wavegen::waveletOfAnchor (vowel)];
            const auto target = wavegen::vowelFormants (singer, wavegen::anchorPosition (vowel), f0);
            const auto poles = lpcResonances (harmonicPowers (w), w.waveletFrequency);
            const auto where = fileName (singer, layer, step) + " vowel " + wavegen::vowelPath[(size_t) vowel];

            std::vector<bool> used (poles.size(), false);
            auto nearestUnused = [&] (double wanted)
            {
                int best = -1;
                for (size_t i = 0; i < poles.size(); ++i)
                    if (! used[i] && poles[i].bandwidth < 600.0
                        && (best < 0 || std::abs (poles[i].frequency - wanted) < std::abs (poles[(size_t) best].frequency - wanted)))
                        best = (int) i;
                if (best >= 0)
                    used[(size_t) best] = true;
                return best < 0 ? 0.0 : poles[(size_t) best].frequency;
            };

            const double f1 = target.frequency[0], f2 = target.frequency[1];
            const double tolerance1 = std::max (0.05 * f1, f0 / 2.0), tolerance2 = std::max (0.05 * f2, f0 / 2.0);
            if (f2 - f1 < f0)
            {
                const double found = nearestUnused (0.5 * (f1 + f2));
                EXPECT_GE (found, f1 - tolerance1) << where << " F1-F2";
                EXPECT_LE (found, f2 + tolerance2) << where << " F1-F2";
                continue;
            }
            EXPECT_NEAR (nearestUnused (f1), f1, tolerance1) << where << " F1";
            EXPECT_NEAR (nearestUnused (f2), f2, tolerance2) << where << " F2";
            ++checked;
        }
    });
    EXPECT_GE (checked, anchors * 85 / 100) << "most anchors are checked formant by formant";
}

TEST_F (GeneratedMaterial, LoudLayerIsBrighterThanSoftLayer)
{
    for (auto singer : wavegen::allSingers)
        for (int step = 1; step <= wavegen::stepCount (singer); ++step)
        {
            auto brightness = [&] (int layer)
            {
                double sum = 0.0;
                const auto& set = file (singer, layer, step);
                for (const auto& w : set)
                    sum += energyAboveDb (harmonicPowers (w), w.waveletFrequency, 2000.0);
                return sum / std::max (1, set.size());
            };
            const double soft = brightness (1), loud = brightness (3);
            EXPECT_GE (loud - soft, 10.0) << wavegen::setName (singer) << " step " << step
                                          << ": soft " << soft << " dB, loud " << loud << " dB";
        }
}
} // namespace dolm::test
