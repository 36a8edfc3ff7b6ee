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

TEST_F (GeneratedMaterial, WaveletsMoveLikeASungGlide)
{
    // The stored pitch wanders by tens of cents, each wavelet close to its neighbours, around the
    // step's frequency (the file frequency the loader averages stays on the grid); the level
    // flickers around each vowel's natural level.
    forEachFile ([] (Singer singer, int layer, int step, const WaveletSet& set)
    {
        ASSERT_EQ (set.size(), wavegen::waveletsPerFile) << fileName (singer, layer, step);
        const double f0 = wavegen::stepFrequency (singer, step);
        std::vector<double> cents, levelDb;
        double mean = 0.0;
        for (int i = 0; i < set.size(); ++i)
        {
            const auto& w = set[i];
            EXPECT_EQ (w.referenceFrequency, w.waveletFrequency) << fileName (singer, layer, step);
            cents.push_back (1200.0 * std::log2 (w.waveletFrequency / f0));
            mean += cents.back() / set.size();
            double power = 0.0;
            for (int j = 0; j < w.sampleCount; ++j)
                power += (double) w.samples[j] * w.samples[j] / w.sampleCount;
            levelDb.push_back (10.0 * std::log10 (power + 1.0e-30) - wavegen::vowelLevelDb (wavegen::vowelPositionOfWavelet (i)));
        }

        double variance = 0.0, lagged = 0.0;
        for (size_t i = 0; i < cents.size(); ++i)
        {
            variance += (cents[i] - mean) * (cents[i] - mean);
            if (i > 0)
                lagged += (cents[i] - mean) * (cents[i - 1] - mean);
        }
        const double deviation = std::sqrt (variance / (double) cents.size());
        EXPECT_GE (deviation, 15.0) << fileName (singer, layer, step);
        EXPECT_LE (deviation, 60.0) << fileName (singer, layer, step);
        EXPECT_GE (lagged / variance, 0.3) << fileName (singer, layer, step) << ": neighbours drift together";
        EXPECT_NEAR (1200.0 * std::log2 (set.getFileFrequency() / f0), 0.0, 0.5) << fileName (singer, layer, step);

        double levelMean = 0.0, levelSpread = 0.0;
        for (double db : levelDb)
            levelMean += db / (double) levelDb.size();
        for (double db : levelDb)
            levelSpread += (db - levelMean) * (db - levelMean) / (double) levelDb.size();
        EXPECT_GE (std::sqrt (levelSpread), 0.3) << fileName (singer, layer, step);
        EXPECT_LE (std::sqrt (levelSpread), 1.5) << fileName (singer, layer, step);
    });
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
    // or a little over half the harmonic spacing, whichever is larger (a formant midway between
    // two harmonics is pulled towards one of them). Two formants closer together than one
    // harmonic spacing cannot be told apart by any spectral method, nor can an F2 within an
    // octave of F1 and 15 dB or more below it (a bass "u": F2 no stronger than F1's own skirt
    // there); then a resonance must lie in the region they span.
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
            const double tolerance1 = std::max (0.05 * f1, 0.6 * f0), tolerance2 = std::max (0.05 * f2, 0.6 * f0);
            if (f2 - f1 < f0 || (f2 < 2.0 * f1 && target.levelDb[1] <= -15.0))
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
            for (double above : { 2000.0, 3000.0 })
            {
                auto brightness = [&] (int layer)
                {
                    double sum = 0.0;
                    const auto& set = file (singer, layer, step);
                    for (const auto& w : set)
                        sum += energyAboveDb (harmonicPowers (w), w.waveletFrequency, above);
                    return sum / std::max (1, set.size());
                };
                const double soft = brightness (1), loud = brightness (3);
                EXPECT_GE (loud - soft, 10.0) << wavegen::setName (singer) << " step " << step << " above " << above
                                              << " Hz: soft " << soft << " dB, loud " << loud << " dB";
            }
}

TEST_F (GeneratedMaterial, LoudVoicesReachAcrossTheWholeBand)
{
    // The five vowels' long-term spectrum (band powers summed) relative to its strongest band:
    // resonances and breath carry on above the formants. And at every vowel no cliff: from the
    // band of F5 up to 10 kHz no band lies more than 10 dB (30 dB per octave) below the one
    // under it. Steps across each range, low enough for harmonics to fill the bands.
    struct Floor { double hz, db; };
    const Floor floors[] = { { 5000.0, -40.0 }, { 8000.0, -50.0 } };
    const std::map<Singer, std::vector<int>> steps { { Singer::female, { 1, 3, 5, 7 } }, { Singer::male, { 1, 5, 9, 13 } } };

    for (const auto& [singer, list] : steps)
        for (int step : list)
        {
            const auto& set = file (singer, 3, step);
            ASSERT_EQ (set.size(), wavegen::waveletsPerFile) << fileName (singer, 3, step);
            const double f0 = wavegen::stepFrequency (singer, step);

            std::vector<double> sum (thirdOctaveCentres().size(), 0.0);
            for (int vowel = 0; vowel < wavegen::vowelCount; ++vowel)
            {
                const auto& w = set[wavegen::waveletOfAnchor (vowel)];
                const auto bands = thirdOctavePowers (harmonicPowers (w), w.waveletFrequency);
                for (size_t b = 0; b < sum.size(); ++b)
                    sum[b] += bands[b];

                const auto db = relativeToStrongestDb (bands);
                const double f5 = wavegen::vowelFormants (singer, wavegen::anchorPosition (vowel), f0).frequency[4];
                for (size_t b = thirdOctaveBand (f5); b + 1 < db.size(); ++b)
                    EXPECT_GE (db[b + 1] - db[b], -10.0) << fileName (singer, 3, step) << " vowel " << wavegen::vowelPath[(size_t) vowel]
                                                         << ": " << thirdOctaveCentres()[b] << " Hz " << db[b] << " dB, next " << db[b + 1] << " dB";
            }

            const auto ltas = relativeToStrongestDb (sum);
            for (const auto& floor : floors)
                EXPECT_GE (ltas[thirdOctaveBand (floor.hz)], floor.db) << fileName (singer, 3, step) << " at " << floor.hz << " Hz";
        }
}

TEST_F (GeneratedMaterial, LoudFormantsStandAtTheirLevels)
{
    // The harmonic nearest each formant, relative to the one nearest F1, within 4 dB of the
    // formant's level. A formant whose nearest harmonic is also a lower formant's cannot be heard
    // apart from it and is left out.
    int checked = 0;
    for (auto singer : wavegen::allSingers)
        for (int step = 1; step <= wavegen::stepCount (singer); ++step)
        {
            const double f0 = wavegen::stepFrequency (singer, step);
            const auto& set = file (singer, 3, step);
            if (f0 > 300.0 || set.size() != wavegen::waveletsPerFile)
                continue;

            for (int vowel = 0; vowel < wavegen::vowelCount; ++vowel)
            {
                const auto& w = set[wavegen::waveletOfAnchor (vowel)];
                const auto powers = harmonicPowers (w);
                const auto target = wavegen::vowelFormants (singer, wavegen::anchorPosition (vowel), f0);
                // The wavelet's harmonics lie at its own (wandering) frequency.
                auto nearest = [&] (double hz) { return std::clamp ((int) std::lround (hz / w.waveletFrequency), 1, (int) powers.size() - 1); };
                auto levelDb = [&] (int h) { return 10.0 * std::log10 (powers[(size_t) h] + 1.0e-30); };

                const int first = nearest (target.frequency[0]);
                for (size_t k = 1, previous = (size_t) first; k < 5; ++k)
                {
                    const int h = nearest (target.frequency[k]);
                    if ((size_t) h == previous)
                        continue;
                    previous = (size_t) h;
                    EXPECT_NEAR (levelDb (h) - levelDb (first), target.levelDb[k], 4.0)
                        << fileName (singer, 3, step) << " vowel " << wavegen::vowelPath[(size_t) vowel] << " F" << k + 1;
                    ++checked;
                }
            }
        }
    EXPECT_GT (checked, 100);
}
} // namespace dolm::test
