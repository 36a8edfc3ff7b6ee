// The loudness measurement against the standard's own signals: a 997 Hz sine at full scale in one
// channel, the EBU Tech 3341 programme-loudness cases (steady and gated sines) and a true-peak case
// whose peak falls between the samples.

#include "LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dolm::loudness
{
namespace
{
constexpr double rate = 48000.0;

struct Segment
{
    double seconds;
    double dbfs; // peak level of the sine
};

struct Stereo
{
    std::vector<float> left, right;
};

/** A sine in consecutive segments of different levels, continuous in phase. */
Stereo sine (double frequency, const std::vector<Segment>& segments, bool rightToo, double phase = 0.0)
{
    Stereo s;
    double t = 0.0;
    for (const auto& segment : segments)
    {
        const auto amplitude = std::pow (10.0, segment.dbfs / 20.0);
        const auto n = (size_t) std::lround (segment.seconds * rate);
        for (size_t i = 0; i < n; ++i, t += 1.0)
        {
            const auto v = (float) (amplitude * std::sin (2.0 * M_PI * frequency * t / rate + phase));
            s.left.push_back (v);
            s.right.push_back (rightToo ? v : 0.0f);
        }
    }
    return s;
}

Measurement measure (const Stereo& s)
{
    return measureStereo (s.left.data(), s.right.data(), s.left.size(), rate);
}
} // namespace

TEST (LoudnessMeter, ReadsTheStandardSignalsAtTheirStatedLoudness)
{
    struct Case
    {
        const char* what;
        double frequency;
        std::vector<Segment> segments;
        bool bothChannels;
        double lufs;
    };
    const Case cases[] {
        { "997 Hz at 0 dBFS, one channel", 997.0, { { 20.0, 0.0 } }, false, -3.01 },
        { "3341 case 1: -23 dBFS", 1000.0, { { 20.0, -23.0 } }, true, -23.0 },
        { "3341 case 2: -33 dBFS", 1000.0, { { 20.0, -33.0 } }, true, -33.0 },
        { "3341 case 3: relative gate", 1000.0, { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, true, -23.0 },
        { "3341 case 4: both gates", 1000.0,
          { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, true, -23.0 },
        { "3341 case 5: level steps", 1000.0, { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, true, -23.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (measure (sine (c.frequency, c.segments, c.bothChannels)).integratedLufs, c.lufs, 0.1) << c.what;
}

TEST (LoudnessMeter, TruePeakFindsThePeakBetweenSamples)
{
    // A quarter-rate sine 45 degrees off the sample grid: the samples reach only -9.03 dBFS,
    // the waveform -6.02 dBFS (Tech 3341 allows +0.2 / -0.4 dB).
    const auto between = measure (sine (rate / 4.0, { { 5.0, -6.02 } }, true, M_PI / 4.0));
    EXPECT_NEAR (between.samplePeakDbfs, -9.03, 0.01);
    EXPECT_LE (between.truePeakDbtp, -6.02 + 0.2);
    EXPECT_GE (between.truePeakDbtp, -6.02 - 0.4);

    const auto full = measure (sine (997.0, { { 5.0, 0.0 } }, false));
    EXPECT_NEAR (full.truePeakDbtp, 0.0, 0.2);

    const std::vector<float> silence (48000, 0.0f);
    const auto quiet = measureStereo (silence.data(), silence.data(), silence.size(), rate);
    EXPECT_TRUE (std::isinf (quiet.integratedLufs) && quiet.integratedLufs < 0) << "nothing passes the gate";
    EXPECT_TRUE (std::isinf (quiet.truePeakDbtp) && quiet.truePeakDbtp < 0);
}
} // namespace dolm::loudness
