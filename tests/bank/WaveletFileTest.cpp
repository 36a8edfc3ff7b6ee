// The ".wlt" reader: record walk, conversion, file frequency, and safety on any bytes.

#include "WaveletFixtures.h"

#include "bank/WaveletBank.h"
#include "bank/WaveletFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace dolm::test
{
namespace
{
// The gain defaults to 1, so samples pass through unscaled.
WaveletSet parse (const std::string& bytes, float gain = 1.0f)
{
    return WaveletFile::parse (bytes.data(), bytes.size(), gain);
}

/** What every entry must guarantee to the audio thread, whatever the file held. */
void expectSafeToPlay (const WaveletSet& set, const std::string& what)
{
    for (const auto& w : set)
    {
        ASSERT_GE (w.sampleCount, 1) << what;
        ASSERT_NE (w.samples, nullptr) << what;
        EXPECT_GE (w.periodLength, 1.0f) << what;
        EXPECT_LE (w.periodLength, (float) w.sampleCount) << what;
        EXPECT_TRUE (std::isfinite (w.waveletFrequency) && w.waveletFrequency > 0.0f) << what;
        EXPECT_TRUE (std::isfinite (w.referenceFrequency) && w.referenceFrequency > 0.0f) << what;
        // The phases include the largest float below 1, just short of the wrap.
        for (float phase : { 0.0f, 0.25f, 0.5f, 0.999f, std::nextafter (1.0f, 0.0f) })
        {
            const float v = WaveletBank::readWavelet (w, phase);
            // The bound allows 1.0001 because a saturated -32768 divided by 32767 is about
            // 1.00003.
            EXPECT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0001f) << what << " at phase " << phase;
        }
    }
    const float f = set.getFileFrequency();
    // A frequency of 0 is allowed, because files with too few records report none.
    EXPECT_TRUE (std::isfinite (f) && f >= 0.0f) << what;
}
} // namespace

TEST (WaveletFile, ReadsRecordsInOrderWithTheirFields)
{
    auto records = steadyRecords (3, 220.0f);
    records[1].periodLength = 7.5f;
    records[1].waveletFrequency = 221.0f;
    records[2].samples = { 1, 2, 3 };
    records[2].periodLength = 3.0f;

    const auto set = parse (encode (records));
    ASSERT_EQ (set.size(), 3);
    EXPECT_FLOAT_EQ (set[1].periodLength, 7.5f);
    EXPECT_FLOAT_EQ (set[1].waveletFrequency, 221.0f);
    EXPECT_FLOAT_EQ (set[1].referenceFrequency, 220.0f);
    EXPECT_EQ (set[2].sampleCount, 3);
    EXPECT_EQ (set[2].samples[2], 3);
    // Record 0, sample 7 is 1000 + 10 * 0 + 7.
    EXPECT_EQ (set[0].samples[7], 1007);
    // The count is 8 + 8 + 3 = 19.
    EXPECT_EQ (set.getSampleCount(), 19u); // one block for the whole file
    // Record 1's samples start directly after record 0's eight.
    EXPECT_EQ (set[1].samples, set[0].samples + 8);
}

TEST (WaveletFile, IncompleteLastRecordIsIgnored)
{
    const auto bytes = encode (steadyRecords (12, 200.0f));
    // Each record is a 32-byte header followed by eight 16-bit samples.
    const size_t recordSize = 32 + 16;
    // Every cut from 1 to 47 bytes leaves the last record short, whether in its samples or in its
    // header.
    for (size_t cut : { (size_t) 1, (size_t) 2, (size_t) 15, (size_t) 16, (size_t) 17, recordSize - 1 })
    {
        const auto set = parse (bytes.substr (0, bytes.size() - cut));
        EXPECT_EQ (set.size(), 11) << "cut " << cut;
        // Record 10, sample 7 is 1000 + 10 * 10 + 7.
        EXPECT_EQ (set[10].samples[7], 1000 + 100 + 7);
    }
    EXPECT_EQ (parse (bytes + std::string (31, '\0')).size(), 12); // trailing bytes short of a header
}

TEST (WaveletFile, FileFrequencyAveragesAllButTheFirstAndLastFour)
{
    auto records = steadyRecords (12, 0.0f);
    for (int i = 0; i < 12; ++i)
        records[(size_t) i].referenceFrequency = 100.0f + 10.0f * (float) i; // 100 .. 210
    records[0].referenceFrequency = records[11].referenceFrequency = 5000.0f; // outside the mean
    const auto set = parse (encode (records));
    // Dropping 100 .. 130 and 180 .. 210 leaves 140 .. 170, whose mean is 155.
    EXPECT_FLOAT_EQ (set.getFileFrequency(), (140.0f + 150.0f + 160.0f + 170.0f) / 4.0f);

    EXPECT_EQ (parse (encode (steadyRecords (8, 100.0f))).getFileFrequency(), 0.0f); // too few: none
    // With nine records, only record 4 remains after dropping four at each end.
    EXPECT_FLOAT_EQ (parse (encode (steadyRecords (9, 100.0f))).getFileFrequency(), 100.0f);
}

TEST (WaveletFile, ConversionTruncatesAndSaturates)
{
    struct Case { int16_t in; float gain; int16_t out; };
    // The product is saturated to int16 and truncated toward zero. For example, 20000 * 2.7 =
    // 54000 gives 32767, ±1001 * 0.6 = ±600.6 gives ±600, and 3 * 0.5 = 1.5 gives 1.
    const Case cases[] = {
        { 20000, 2.7f, 32767 },  { -20000, 2.7f, -32768 }, { 1001, 0.6f, 600 }, { -1001, 0.6f, -600 },
        { 32767, 1.0f, 32767 },  { -32768, 1.0f, -32768 }, { 12345, 1.0f, 12345 }, { 3, 0.5f, 1 },
    };
    for (const auto& c : cases)
    {
        int16_t in[9], out[9];
        std::fill (in, in + 9, c.in); // more than eight, so both the wide and the tail path run
        WaveletFile::convertSamples (in, out, 9, c.gain);
        for (int16_t v : out)
            EXPECT_EQ (v, c.out) << c.in << " x " << c.gain;
    }
}

TEST (WaveletFile, MalformedRecordsAreRepairedOrEndTheWalk)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case damages only record 5 of ten.
    auto with = [] (auto change)
    {
        auto records = steadyRecords (10, 200.0f);
        change (records[5]);
        return encode (records);
    };

    struct Case { const char* what; std::string bytes; int wavelets; };
    // A bad sample count ends the walk after the five good records before it. A zero count, bad
    // periods and bad frequencies are repaired in place, so all ten records remain.
    const Case cases[] = {
        { "empty", {}, 0 },
        { "header only", std::string (31, '\x7f'), 0 },
        { "negative count", with ([] (auto& r) { r.declaredCount = -1; }), 5 },
        { "most negative count", with ([] (auto& r) { r.declaredCount = std::numeric_limits<int32_t>::min(); }), 5 },
        { "huge count", with ([] (auto& r) { r.declaredCount = std::numeric_limits<int32_t>::max(); }), 5 },
        { "count past the end", with ([] (auto& r) { r.declaredCount = 1000; }), 5 },
        { "zero count", with ([] (auto& r) { r.samples.clear(); }), 10 },
        { "NaN period", with ([nan] (auto& r) { r.periodLength = nan; }), 10 },
        { "infinite period", with ([inf] (auto& r) { r.periodLength = inf; }), 10 },
        { "negative period", with ([] (auto& r) { r.periodLength = -8.0f; }), 10 },
        { "zero period", with ([] (auto& r) { r.periodLength = 0.0f; }), 10 },
        { "tiny period", with ([] (auto& r) { r.periodLength = 1.0e-30f; }), 10 },
        { "period beyond the samples", with ([] (auto& r) { r.periodLength = 9.5f; }), 10 },
        { "huge period", with ([] (auto& r) { r.periodLength = 3.0e38f; }), 10 },
        { "NaN frequencies", with ([nan] (auto& r) { r.waveletFrequency = r.referenceFrequency = nan; }), 10 },
        { "negative frequencies", with ([] (auto& r) { r.waveletFrequency = r.referenceFrequency = -200.0f; }), 10 },
        { "infinite frequency", with ([inf] (auto& r) { r.referenceFrequency = inf; }), 10 },
        { "huge frequency", with ([] (auto& r) { r.referenceFrequency = 3.0e38f; }), 10 },
        { "denormal frequency", with ([] (auto& r) { r.waveletFrequency = 1.0e-40f; }), 10 },
    };

    for (const auto& c : cases)
    {
        const auto set = parse (c.bytes);
        EXPECT_EQ (set.size(), c.wavelets) << c.what;
        expectSafeToPlay (set, c.what);
    }

    // Repairs keep the record's place on the vowel axis and a plausible value.
    const auto nanPeriod = parse (with ([nan] (auto& r) { r.periodLength = nan; })); 
    // The NaN period is repaired to the record's eight samples.
    EXPECT_FLOAT_EQ (nanPeriod[5].periodLength, 8.0f);
    const auto longPeriod = parse (with ([] (auto& r) { r.periodLength = 9.5f; }));
    // A period of 9.5 exceeds the eight samples, so it is held to 8.
    EXPECT_FLOAT_EQ (longPeriod[5].periodLength, 8.0f);
    const auto nanFrequency = parse (with ([nan] (auto& r) { r.waveletFrequency = r.referenceFrequency = nan; }));
    EXPECT_FLOAT_EQ (nanFrequency[5].waveletFrequency, 200.0f);
    // Record 5 is one of the two middle records (4 and 5) that the file frequency averages, so its
    // repaired 200 Hz keeps the mean at 200.
    EXPECT_FLOAT_EQ (nanFrequency.getFileFrequency(), 200.0f);
    const auto empty = parse (with ([] (auto& r) { r.samples.clear(); }));
    // The empty record becomes a single zero sample.
    EXPECT_EQ (empty[5].sampleCount, 1);
    EXPECT_EQ (empty[5].samples[0], 0);
    // Record 6's first sample, 1000 + 60, shows that the walk resumed at the right offset after
    // the empty record.
    EXPECT_EQ (empty[6].samples[0], 1060);
}

TEST (WaveletFile, RandomBytesNeverBreakTheReader)
{
    // The fixed seed makes every trial reproducible.
    std::mt19937 random (20240607);
    const auto valid = encode (steadyRecords (12, 300.0f));
    for (int trial = 0; trial < 3000; ++trial)
    {
        std::string bytes;
        if (trial % 2 == 0)
        {
            // A valid file with some bytes flipped (headers included) and a random length.
            bytes = valid.substr (0, random() % (valid.size() + 1));
            // Up to seven flips may hit headers as well as samples.
            for (int flips = (int) (random() % 8); flips > 0 && ! bytes.empty(); --flips)
                bytes[random() % bytes.size()] = (char) random();
        }
        else
        {
            bytes.resize (random() % 400);
            for (auto& b : bytes)
                b = (char) random();
        }
        // A gain of 2.7 drives most converted samples into saturation.
        expectSafeToPlay (parse (bytes, 2.7f), "trial " + std::to_string (trial));
        // The test stops at the first failing trial rather than repeat it for up to 3000 trials.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST (WaveletFile, LoadReportsWhatIsWrongWithTheFile)
{
    WaveletFolder folder;
    folder.write ("good.wlt", encode (steadyRecords (9, 100.0f)));
    folder.write ("short.wlt", encode (steadyRecords (8, 100.0f)));
    // A directory carrying the file's name cannot be read as data.
    folder.wavelets().getChildFile ("folder.wlt").createDirectory();

    WaveletSet set;
    EXPECT_EQ (WaveletFile::load (folder.wavelets().getChildFile ("good.wlt"), 1.0f, set), WaveletFile::LoadResult::ok);
    EXPECT_EQ (set.size(), 9);
    // Eight records parse, but the load still reports that the file has too few wavelets.
    EXPECT_EQ (WaveletFile::load (folder.wavelets().getChildFile ("short.wlt"), 1.0f, set), WaveletFile::LoadResult::tooFewWavelets);
    EXPECT_EQ (WaveletFile::load (folder.wavelets().getChildFile ("none.wlt"), 1.0f, set), WaveletFile::LoadResult::missing);
    EXPECT_EQ (WaveletFile::load (folder.wavelets().getChildFile ("folder.wlt"), 1.0f, set), WaveletFile::LoadResult::unreadable);
    EXPECT_EQ (set.size(), 9); // failed loads leave the result alone
}
} // namespace dolm::test
