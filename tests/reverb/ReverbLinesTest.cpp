// The comb lines' fast paths against plain models of what they compute: a lane at a time, one
// sample at a time, positions wrapped by modulo. Short lines make every lane wrap many times
// and at different moments, and the blocks have awkward lengths, so a run boundary falls
// everywhere. The results must agree to the bit.

#include "reverb/ModCombLine4.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace dolm
{
namespace
{
    /** One lane of the modulated comb, written out plainly. */
    struct PlainModComb
    {
        // The lane's circular line; write is where the next input goes, and position is the fixed
        // tap's read point, kept a whole number of samples behind write.
        std::vector<float> line;
        int write = 0, position = 0;
        // previous holds the sample read one step earlier, one sample older than current, so
        // fraction weights the older sample; state is the feedback filter's memory and phase the
        // lane's place in the sine table.
        float fraction = 0, oneMinusFraction = 1, previous = 0, state = 0, phase = 0;

        // Splits the delay into whole and fractional parts, e.g. 17.25 on a 41-sample line gives
        // whole 17, fraction 0.25 and position (41 - 17) % 41 = 24.
        PlainModComb (int length, float delay) : line ((size_t) length, 0.0f)
        {
            const int whole = (int) delay;
            fraction = delay - (float) whole;
            oneMinusFraction = 1.0f - fraction;
            // The modulo keeps position inside the line when whole is 0.
            position = (length - whole) % length;
        }

        // A true modulo for negative indices, which C++ % alone would leave negative, e.g. -3 on a
        // 41-sample line gives (-3 % 41 + 41) % 41 = 38.
        int wrapped (int i) const { return (i % (int) line.size() + (int) line.size()) % (int) line.size(); }

        // One sample of one lane: both taps read before this sample's input is written, so the
        // order of the steps below matters.
        float step (float x, const float* sine, float increment, float depth, const CombFeedback4& f, int lane)
        {
            const float current = line[(size_t) position];
            const float r = oneMinusFraction * current + fraction * previous;
            previous = current;
            // base keeps the fixed tap's point before it advances, so the modulated tap is
            // measured from the same place.
            const int base = position;
            position = wrapped (position + 1);

            // Linear interpolation between table entries index and index + 1, weighted by the
            // fractional part t.
            const int index = (int) phase;
            const float t = phase - (float) index;
            const float lfo = sine[index + 1] * t + sine[index] * (1.0f - t);
            // A single wrap in either direction keeps phase in [0, size), since increments may be
            // negative.
            phase = phase + increment;
            if (phase >= (float) SineTable::size) phase = phase - (float) SineTable::size;
            if (phase < 0.0f) phase = phase + (float) SineTable::size;

            // With a negative md, the (int) cast truncates toward zero, so behind and mf are
            // negative too, e.g. md = -2.3 gives behind -2 and mf -0.3, reading ahead of base.
            const float md = lfo * depth;
            const int behind = (int) md;
            const float mf = md - (float) behind;
            const float y = (1.0f - mf) * line[(size_t) wrapped (base - behind)] + mf * line[(size_t) wrapped (base - behind - 1)];

            // A one-pole filter on the fixed tap feeds back into the line; the lane's output is
            // the modulated tap y.
            state = f.onePlusK[lane] * r - f.k[lane] * state;
            line[(size_t) write] = x + f.gain[lane] * state;
            write = wrapped (write + 1);
            return y;
        }
    };

    // Packs four per-lane values into one Vec4, lane 0 first.
    Vec4 lanes (const std::array<float, 4>& v) { return Vec4 (v[0], v[1], v[2], v[3]); }
} // namespace

// Four plain lanes must reproduce the vector comb exactly, through both its per-sample and its
// block paths.
TEST (ModCombLine4, RunsAsAPlainLaneByLaneModel)
{
    struct Case
    {
        const char* name;
        int length;
        std::array<float, 4> delay, increment, depth;
    };
    // Lengths 41 and 29 make every lane wrap often; the second case runs phases backwards and uses
    // negative depths, the third is long with slow modulation.
    const Case cases[] {
        { "moving tap deep behind", 41, { 17.25f, 3.5f, 40.0f, 0.0f }, { 900.0f, 2100.5f, 333.3f, 5000.0f }, { 30.0f, 12.5f, 38.5f, 2.0f } },
        { "phase running backwards, depth below zero", 29, { 11.75f, 28.0f, 1.5f, 6.25f }, { -700.0f, -1.5f, 250.0f, -3000.0f }, { -0.05f, 3.0f, -0.02f, 27.0f } },
        { "long line, slow modulation", 2400, { 1070.4f, 1089.6f, 1099.2f, 1118.4f }, { 0.26f, 0.27f, 0.28f, 0.29f }, { 215.0f, 216.0f, 216.0f, 215.0f } },
    };

    const SineTable sine;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The comb and the plain model read the same sine table.
        ModCombLine4 comb (sine);
        comb.allocate (c.length);
        comb.setDelay (lanes (c.delay));
        comb.setPhaseIncrement (lanes (c.increment));
        comb.setDepth (lanes (c.depth));
        // Per-lane gains of both signs; onePlusK is 1 + k, i.e. 1 - 0.3 = 0.7.
        comb.feedback.gain = Vec4 (0.7f, -0.6f, 0.9f, 0.5f);
        comb.feedback.k = Vec4 (-0.3f);
        comb.feedback.onePlusK = Vec4 (0.7f);

        std::vector<PlainModComb> plain;
        for (int lane = 0; lane < 4; ++lane)
            plain.emplace_back (c.length, c.delay[(size_t) lane]);
        // The model gets each depth capped at length - 2, e.g. 40 on a 41-sample line becomes 39;
        // negative depths pass unchanged.
        const Vec4 depth = min (lanes (c.depth), Vec4 ((float) (c.length - 2)));

        // Fixed seeds make the signal and the block lengths repeat from run to run.
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
        // Blocks from 1 to 3 * length samples, so a block can be far shorter or longer than the
        // line.
        std::uniform_int_distribution<int> blockLength (1, 3 * c.length);
        int mismatches = 0;
        // 20 * length + 3000 samples in all, e.g. 3820 for the 41-sample line.
        for (int done = 0; done < 20 * c.length + 3000;)
        {
            const int n = blockLength (rng);
            std::vector<Vec4> in ((size_t) n), out ((size_t) n);
            for (auto& x : in)
                x = Vec4 (signal (rng), signal (rng), signal (rng), signal (rng));
            // Even lengths go through processBlock and odd ones sample by sample, so both paths
            // run interleaved on the same comb state.
            if (n % 2 == 0)
                comb.processBlock (in.data(), out.data(), n);
            else
                for (int i = 0; i < n; ++i)
                    out[(size_t) i] = comb.process (in[(size_t) i]);

            for (int i = 0; i < n; ++i)
                for (int lane = 0; lane < 4; ++lane)
                {
                    // The lanes are independent, so each plain lane steps through the block in
                    // order alongside the others.
                    const float expected = plain[(size_t) lane].step (in[(size_t) i][lane], sine.data(), c.increment[(size_t) lane],
                                                                      depth[lane], comb.feedback, lane);
                    // Exact float comparison; mismatches are counted so that one expectation
                    // reports the whole run.
                    mismatches += out[(size_t) i][lane] != expected;
                }
            done += n;
        }
        EXPECT_EQ (mismatches, 0);
    }
}

// Running several combs side by side must add exactly what processing them one after another adds.
TEST (CombLine4, SideBySideSoundsAsCombsOneAfterAnother)
{
    // Lines of different lengths (the reverb's are equal; nothing may rely on it), delays up to
    // the whole line, damping and feedback per comb.
    const int lengths[] { 37, 53, 19, 64, 41 };
    // Delays include 0 and the full line (37.0 on the 37-sample line).
    const float delays[][4] { { 36.5f, 2.25f, 18.0f, 37.0f }, { 1.0f, 52.75f, 30.5f, 9.0f }, { 0.0f, 18.5f, 7.25f, 12.0f },
                              { 63.5f, 40.0f, 1.75f, 22.5f }, { 20.0f, 33.25f, 40.5f, 5.5f } };

    for (int count = 1; count <= 5; ++count)
    {
        SCOPED_TRACE (testing::Message() << count << " combs");
        std::vector<CombLine4> together ((size_t) count), alone ((size_t) count);
        // Both sets get identical configuration, so they can differ only in how they are run.
        for (auto* set : { &together, &alone })
            for (int j = 0; j < count; ++j)
            {
                auto& comb = (*set)[(size_t) j];
                comb.allocate (lengths[j]);
                comb.setDelay (Vec4 (delays[j][0], delays[j][1], delays[j][2], delays[j][3]));
                comb.feedback.gain = Vec4 (0.8f - 0.1f * (float) j);
                comb.feedback.k = Vec4 (-0.2f - 0.05f * (float) j);
                comb.feedback.onePlusK = Vec4 (1.0f) + comb.feedback.k;
            }

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
        std::uniform_int_distribution<int> blockLength (1, 150);
        bool same = true;
        for (int block = 0; block < 60; ++block)
        {
            const int n = blockLength (rng);
            std::vector<Vec4> in ((size_t) n), sumTogether ((size_t) n), sumAlone;
            for (int i = 0; i < n; ++i)
            {
                in[(size_t) i] = Vec4 (signal (rng), signal (rng), signal (rng), signal (rng));
                // The sums start random, so processing must add to them rather than overwrite
                // them.
                sumTogether[(size_t) i] = Vec4 (signal (rng));
            }
            sumAlone = sumTogether;

            CombLine4::processAddingSideBySide (together.data(), count, in.data(), sumTogether.data(), n);
            // Each comb takes the whole block before the next one, accumulating comb 0 first;
            // float addition is order-dependent, so the exact match also covers the order of the
            // sums.
            for (auto& comb : alone)
                for (int i = 0; i < n; ++i)
                    sumAlone[(size_t) i] += comb.process (in[(size_t) i]);

            for (int i = 0; i < n; ++i)
                for (int lane = 0; lane < 4; ++lane)
                    same = same && sumTogether[(size_t) i][lane] == sumAlone[(size_t) i][lane];
        }
        EXPECT_TRUE (same);
    }
}
} // namespace dolm
