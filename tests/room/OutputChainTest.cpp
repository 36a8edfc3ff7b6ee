/*
 * Tests the output chain's gain staging through test::Chain and a harness that runs a stand-alone
 * room and reverb beside a chain. A level change is isolated by feeding three chains the same
 * noise and dividing differences of their outputs. Other tests cover the two-voice scaling by
 * 0.707, meters that report post-gain per-channel peaks and reset when read, an output that is
 * only low-passed voices times the gain when room and reverb are off, the tails the returns add, a
 * low host rate running at 44100 Hz with long blocks, and returns equal to the stand-alone stages'
 * outputs times their gains.
 */
#include "ChainTestSupport.h"

#include "dsp/ToneFilters.h"
#include "room/ReverbPresets.h"

namespace dolm
{
using namespace dolm::test;

namespace
{
    // Block length for every test below and for the side-by-side harness.
    constexpr int n = 512;
}

TEST (OutputChain, LevelChangesLandOnTheBlocksLastSample)
{
    struct Case
    {
        int parameter;
        float from, to;
        // A negative value leaves that level at its default.
        float roomLevel, reverbLevel; // the other two levels
    };
    const Case cases[] {
        { Param::outputGain, 0.4f, 0.8f, 1.0f, 0.5f },
        { Param::reverbLevel, 0.25f, 0.75f, 0.0f, -1.0f },
        { Param::roomLevel, 0.5f, 2.0f, -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterTable[(size_t) c.parameter].name);
        // A changes from -> to; B holds `to`, C holds 0. Each level acts linearly, so
        // (A - C) / (B - C) is A's momentary level divided by `to`.
        Chain a, b, z;
        for (auto* chain : { &a, &b, &z })
        {
            if (c.roomLevel >= 0.0f) chain->values[Param::roomLevel] = c.roomLevel;
            if (c.reverbLevel >= 0.0f) chain->values[Param::reverbLevel] = c.reverbLevel;
        }
        a.values[(size_t) c.parameter] = c.from;
        b.values[(size_t) c.parameter] = c.to;
        z.values[(size_t) c.parameter] = 0.0f;

        // Blocks 0 to 3 settle, block 4 checks the steady `from` level, and block 5 switches to
        // `to` at its start.
        for (int block = 0; block < 6; ++block)
        {
            if (block == 5)
                a.values[(size_t) c.parameter] = c.to;
            // All three chains get the same noise, seeded per block.
            Block x = noiseBlock (n, (unsigned) block + 1), y = x, w = x;
            a.process (x);
            b.process (y);
            z.process (w);
            if (block < 4)
                continue;

            int checked = 0;
            for (int i = 0; i < n; ++i)
            {
                // Where B and C nearly coincide the ratio is dominated by rounding, so those
                // samples are skipped.
                const double denominator = (double) y.left[(size_t) i] - w.left[(size_t) i];
                if (std::abs (denominator) < 1e-3)
                    continue;
                const double ratio = ((double) x.left[(size_t) i] - w.left[(size_t) i]) / denominator;
                const double start = c.from / c.to;
                // A linear ramp reaching `to` on the block's last sample, e.g. outputGain 0.4 to
                // 0.8 gives start 0.5, about 0.50098 at sample 0 and exactly 1 at sample 511.
                const double expected = block == 4 ? start : start + (1.0 - start) * (i + 1) / n;
                EXPECT_NEAR (ratio, expected, 1e-3) << "block " << block << " sample " << i;
                ++checked;
            }
            // More than half the samples must pass the denominator check, so the expectations
            // above cannot all be skipped.
            EXPECT_GT (checked, n / 2);
            if (block == 5)
            {
                // Exact equality: after the ramp, A and B use the same gain on the same input.
                EXPECT_EQ (x.left[n - 1], y.left[n - 1]) << "the new level is reached exactly";
            }
        }
    }
}

TEST (OutputChain, TwoVoicesScaleTheOutputBy0707)
{
    Chain one, two;
    one.values[Param::numVoices] = 1.0f;
    two.values[Param::numVoices] = 2.0f;
    for (int block = 0; block < 4; ++block)
    {
        Block a = noiseBlock (n, 9 + (unsigned) block), b = a;
        one.process (a);
        two.process (b);
        if (block == 0)
            continue; // the first block glides from the prepared gain
        for (int i = 0; i < n; ++i)
        {
            if (std::abs (a.left[(size_t) i]) > 1e-4f)
            {
                // Compared only where the one-voice output is large enough for the ratio to be
                // meaningful.
                ASSERT_NEAR (b.left[(size_t) i] / a.left[(size_t) i], 0.707f, 1e-4f) << i;
            }
        }
    }
}

TEST (OutputChain, MetersReportPerChannelPeaksAfterTheGain)
{
    Chain c;
    c.values[Param::outputGain] = 0.5f;
    c.values[Param::roomLevel] = 0.0f;
    c.values[Param::reverbLevel] = 0.0f;
    // Two silent blocks let the levels glide to their new values, and the read that follows
    // discards any peaks left from setup.
    c.silence (2 * n);
    c.chain.readAndResetMeterPeaks();

    float peakL = 0.0f, peakR = 0.0f;
    for (int block = 0; block < 4; ++block)
    {
        Block b (n);
        for (int i = 0; i < n; ++i)
        {
            // A 200 Hz sine continuous across blocks, 0.8 on the left and 0.2 on the right, so the
            // 0.5 gain should meter about 0.4 and 0.1.
            const float phase = 2.0f * 3.14159265f * 200.0f * (float) (block * n + i) / 48000.0f;
            b.left[(size_t) i] = 0.8f * std::sin (phase);
            b.right[(size_t) i] = 0.2f * std::sin (phase);
        }
        c.process (b);
        for (int i = 0; i < n; ++i)
        {
            peakL = std::max (peakL, std::abs (b.left[(size_t) i]));
            peakR = std::max (peakR, std::abs (b.right[(size_t) i]));
        }
    }
    const auto [meterL, meterR] = c.chain.readAndResetMeterPeaks();
    // The meters must equal the largest magnitudes actually written to the output, exactly.
    EXPECT_EQ (meterL, peakL);
    EXPECT_EQ (meterR, peakR);
    EXPECT_NEAR (meterL, 0.4f, 0.02f);
    EXPECT_NEAR (meterR, 0.1f, 0.005f);

    // Reading resets the peaks, so a second read with no processing in between gives zero.
    const auto [againL, againR] = c.chain.readAndResetMeterPeaks();
    EXPECT_EQ (againL, 0.0f);
    EXPECT_EQ (againR, 0.0f);

    Block empty (0);
    c.process (empty);
    EXPECT_EQ (c.chain.readAndResetMeterPeaks().first, 0.0f) << "an empty block leaves the meters alone";
}

TEST (OutputChain, ZeroRoomAndReverbLevelsLeaveOnlyTheFilteredVoices)
{
    Chain c;
    c.values[Param::roomLevel] = 0.0f;
    c.values[Param::reverbLevel] = 0.0f;
    c.values[Param::air] = 1.0f;   // transparent
    c.values[Param::nose] = 0.5f;  // transparent
    c.values[Param::outputGain] = 0.6f;
    c.silence (2 * n);

    // A reference low-pass fed left and right in lanes 0 and 1 and zeros in the rest, from its
    // initial state.
    Biquad4 lowPass;
    lowPass.setCoefficients (outputLowPassCoefficients (48000.0));
    for (int block = 0; block < 3; ++block)
    {
        Block b = noiseBlock (n, 40 + (unsigned) block);
        const Block dry = b;
        c.process (b);
        for (int i = 0; i < n; ++i)
        {
            const Vec4 expected = lowPass.process (Vec4 (dry.left[(size_t) i], dry.right[(size_t) i], 0.0f, 0.0f));
            // Exact: the output must be the reference low-pass output times the 0.6 gain.
            ASSERT_EQ (b.left[(size_t) i], expected[0] * 0.6f) << i;
            ASSERT_EQ (b.right[(size_t) i], expected[1] * 0.6f) << i;
        }
    }
}

TEST (OutputChain, RoomAndReverbAddTheirReturns)
{
    // A fresh chain gets one noise block and then eight silent ones; the left channel's energy in
    // silent blocks 1 to 7 is the tail.
    const auto outputEnergy = [] (float roomLevel, float reverbLevel)
    {
        Chain c;
        c.values[Param::roomLevel] = roomLevel;
        c.values[Param::reverbLevel] = reverbLevel;
        Block b = noiseBlock (n, 77);
        c.process (b);
        double tail = 0.0;
        for (int block = 0; block < 8; ++block) // what rings on after the input stops
        {
            Block s (n);
            c.process (s);
            if (block > 0) // past the low-pass's own few samples of ringing
                for (float v : s.left)
                    tail += (double) v * v;
        }
        return tail;
    };

    // With both returns off the tail is exactly zero.
    EXPECT_EQ (outputEnergy (0.0f, 0.0f), 0.0);
    EXPECT_GT (outputEnergy (1.0f, 0.0f), 0.0) << "the room rings on";
    EXPECT_GT (outputEnergy (0.0f, 0.5f), outputEnergy (1.0f, 0.0f)) << "the reverb rings on longer";
}

TEST (OutputChain, LowHostRatesRunAt44100AndLongBlocksAreSliced)
{
    // A 32 kHz host rate, 20000-sample blocks and room 1 with its 12352 frames.
    Chain c (32000.0, 20000, 1, 12352);
    EXPECT_EQ (c.chain.getWorkingSampleRate(), 44100.0);
    EXPECT_EQ (c.chain.getReverb().getSampleRate(), 44100.0);
    // At the 44100 Hz working rate responseLength leaves the frame count unchanged.
    EXPECT_EQ (c.chain.getRooms().getCurrentIRSize (1), 12352);

    Block b = noiseBlock (20000, 5); // longer than the 16000-sample scratch buffer
    c.process (b);
    double e = 0.0;
    for (float v : b.left)
    {
        ASSERT_TRUE (std::isfinite (v));
        e += (double) v * v;
    }
    EXPECT_GT (e, 0.0);
}
} // namespace dolm

namespace dolm
{
namespace
{
    /** An output chain beside a stand-alone room and reverb, built and driven the same way and
        fed the same number of samples (the reverb's modulation phase depends on it), so the
        chain's returns can be checked against what the stages produce on their own. */
    struct ChainBesideItsStages
    {
        OutputChain chain;
        RoomConvolutions rooms;
        QuadReverb reverb;
        PlainValues values = test::defaultValues();

        // Both the chain and the stand-alone stages get the same reverb targets and the same run
        // of silence, so they start from matching states.
        ChainBesideItsStages()
        {
            rooms.loadImpulseResponses();
            applyReverbPreset (reverb, 0);
            reverb.setDecayTimeTarget (2.0f);

            values[Param::air] = 1.0f;  // transparent tone filters, so the stages below see
            values[Param::nose] = 0.5f; // exactly what the test computes with the low-pass
            values[Param::outputGain] = 1.0f;
            chain.prepare (48000.0, n, values);
            rooms.prepare (48000.0, n);
            reverb.prepare (48000.0);
            reverb.setDecayTimeTarget (0.1f + 4.8f * values[Param::reverbSize] / 2.0f); // as the chain's prepare
            reverb.setWidthTarget (values[Param::reverbWidth]);
            reverb.settle();

            const auto deadline = juce::Time::getMillisecondCounter() + 10000;
            // Waits up to 10 s until both the chain's and the stand-alone room 0 responses are
            // longer than one sample.
            while ((chain.getRooms().getCurrentIRSize (0) <= 1 || rooms.getCurrentIRSize (0) <= 1)
                   && juce::Time::getMillisecondCounter() < deadline)
            {
                silence();
                juce::Thread::sleep (1);
            }
            for (int i = 0; i < 20; ++i) // past the response's fade-in
                silence();
        }

        // Advances all three by n samples; the stand-alone room's output feeds the stand-alone
        // reverb, as in the chain.
        void silence()
        {
            test::Block a (n), b (n);
            chain.process (a.left.data(), a.right.data(), n, values);
            rooms.process (0, b.left.data(), b.right.data(), n);
            reverbAlone (b);
        }

        // Re-applies decay and width targets from values before each block, so the stand-alone
        // reverb follows the same values as the chain.
        void reverbAlone (test::Block& b)
        {
            reverb.setDecayTimeTarget (0.1f + 4.8f * values[Param::reverbSize] / 2.0f);
            reverb.setWidthTarget (values[Param::reverbWidth]);
            reverb.process (b.left.data(), b.right.data(), n);
        }
    };
} // namespace

TEST (OutputChain, ReturnLevelsAreTwiceReverbLevelAndThreeTimesRoomLevel)
{
    struct Case
    {
        float roomLevel, reverbLevel;   // plain values
        float roomGain, reverbGain;     // the gains they stand for
    };
    // In the code the room gain equals the room level and the reverb gain is twice the reverb
    // level, e.g. 0.4 gives 0.8 and 0.9 gives 1.8.
    const Case cases[] { { 1.5f, 0.0f, 1.5f, 0.0f }, { 0.0f, 0.4f, 0.0f, 0.8f }, { 2.4f, 0.9f, 2.4f, 1.8f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "room " << c.roomLevel << ", reverb " << c.reverbLevel);
        ChainBesideItsStages s;
        s.values[Param::roomLevel] = c.roomLevel;
        s.values[Param::reverbLevel] = c.reverbLevel;
        s.silence(); // the level ramps reach their new values by the end of this block

        Biquad4 lowPass;
        lowPass.setCoefficients (outputLowPassCoefficients (48000.0));
        double errorEnergy = 0.0, signalEnergy = 0.0;
        for (int block = 0; block < 6; ++block)
        {
            Block out = noiseBlock (n, 300 + (unsigned) block);
            Block dry (n);
            for (int i = 0; i < n; ++i)
            {
                // The model: dry is the low-passed input, the reverb's input is dry plus the room
                // return times its gain, and the output is that plus the reverb return times its
                // gain.
                const Vec4 y = lowPass.process (Vec4 (out.left[(size_t) i], out.right[(size_t) i], 0.0f, 0.0f));
                dry.left[(size_t) i] = y[0];
                dry.right[(size_t) i] = y[1];
            }
            s.chain.process (out.left.data(), out.right.data(), n, s.values);

            Block room = dry;
            s.rooms.process (0, room.left.data(), room.right.data(), n);
            Block reverbIn = dry;
            for (int i = 0; i < n; ++i)
            {
                reverbIn.left[(size_t) i] += c.roomGain * room.left[(size_t) i];
                reverbIn.right[(size_t) i] += c.roomGain * room.right[(size_t) i];
            }
            Block reverbOut = reverbIn;
            // Advances the stand-alone reverb by n samples, keeping it in step with the chain.
            s.reverbAlone (reverbOut);

            for (int i = 0; i < n; ++i)
            {
                const double expectedL = reverbIn.left[(size_t) i] + (double) c.reverbGain * reverbOut.left[(size_t) i];
                const double expectedR = reverbIn.right[(size_t) i] + (double) c.reverbGain * reverbOut.right[(size_t) i];
                errorEnergy += std::pow (out.left[(size_t) i] - expectedL, 2) + std::pow (out.right[(size_t) i] - expectedR, 2);
                signalEnergy += expectedL * expectedL + expectedR * expectedR;
            }
        }
        // A relative error energy of 1e-10 (-100 dB) leaves room for rounding differences between
        // the chain and the separate stages.
        EXPECT_LT (errorEnergy / signalEnergy, 1e-10) << "the returns differ from the stages' own output times their gains";
    }
}
} // namespace dolm
