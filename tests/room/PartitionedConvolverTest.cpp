/*
 * Checks PartitionedConvolver against a direct double-precision convolution of the same decaying
 * noise response, for several response lengths, block limits and call patterns, and checks that
 * clear() leaves nothing behind. The room tests compare RoomConvolutions with JUCE's
 * dsp::Convolution loading the same embedded responses. They also check that preparing again
 * starts silent, takes up responses loaded late, and rebuilds for a new sample rate. Each test
 * builds or loads before it processes.
 */
#include "ChainTestSupport.h"

#include "resources/Resources.h"
#include "room/PartitionedConvolver.h"
#include "room/RoomConvolutions.h"

#include <juce_dsp/juce_dsp.h>

namespace dolm
{
namespace
{
    // Uniform noise in [-0.5, 0.5) from a fixed seed, so the same seed always gives the same
    // samples from run to run.
    std::vector<float> noise (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = d (rng);
        return v;
    }

    /** A decaying noise response, like a room's. */
    std::vector<float> response (int n)
    {
        // Seed 11 keeps the response apart from the inputs, which use seeds 5, 7 and 100 upward;
        // the envelope exp(-3i/n) starts at 1 and ends near 0.05.
        auto r = noise (n, 11);
        for (int i = 0; i < n; ++i)
            r[(size_t) i] *= (float) std::exp (-3.0 * i / n);
        return r;
    }

    /** Energy of (a - b) relative to the energy of b. */
    double relativeError (const std::vector<float>& a, const std::vector<double>& b)
    {
        double e = 0.0, s = 0.0;
        // Only b.size() samples are compared, so a must be at least as long; the result is a power
        // ratio, so the tests' 1e-10 is -100 dB.
        for (size_t i = 0; i < b.size(); ++i)
        {
            e += std::pow (a[i] - b[i], 2);
            s += b[i] * b[i];
        }
        return e / s;
    }
} // namespace

TEST (PartitionedConvolver, MatchesDirectConvolutionForAnyCallPattern)
{
    struct Case
    {
        int responseLength, maximumBlock;
        std::vector<int> partitions;
        int callLength; // 0: random lengths from 1 to 300
    };
    // The expected partitions show the first one equal to the block limit when that is a power of
    // two, 128 for a limit of 100, and capped at 1024 for a limit of 8192; the 30-sample response
    // needs one partition.
    const Case cases[] {
        { 22187, 64, { 64, 256, 1024 }, 64 },
        { 22187, 128, { 128, 512, 2048 }, 0 },
        { 22187, 512, { 512, 2048 }, 512 },
        { 18573, 512, { 512, 2048 }, 37 },
        { 3000, 100, { 128, 512 }, 100 },
        { 30, 64, { 64 }, 0 },
        { 25000, 8192, { 1024, 4096 }, 8192 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.responseLength << " samples, blocks of " << c.maximumBlock);
        const auto h = response (c.responseLength);
        PartitionedConvolver convolver;
        convolver.build (h.data(), (int) h.size(), c.maximumBlock);
        EXPECT_EQ (convolver.getPartitionSizes(), c.partitions);

        const int n = 30000;
        const auto x = noise (n, 5);
        // The reference is y[i] = sum over k of h[k]·x[i−k] in double, with input before sample 0
        // taken as silence.
        std::vector<double> expected ((size_t) n, 0.0);
        for (int k = 0; k < c.responseLength; ++k)
        {
            const double g = h[(size_t) k];
            for (int i = k; i < n; ++i)
                expected[(size_t) i] += g * x[(size_t) (i - k)];
        }

        auto y = x;
        // With callLength 0 each call takes a length from 1 to 300 drawn with a fixed seed, so
        // calls cross partition boundaries in a repeatable pattern; the last call is cut to what
        // remains.
        std::mt19937 rng (3);
        std::uniform_int_distribution<int> lengths (1, 300);
        for (int done = 0; done < n;)
        {
            const int length = std::min (n - done, c.callLength > 0 ? c.callLength : lengths (rng));
            convolver.process (y.data() + done, length);
            done += length;
        }
        EXPECT_LT (relativeError (y, expected), 1e-10);

        // The output must be exactly zero, not merely small: any input, overlap or pending stage
        // output kept from the run above would show here.
        convolver.clear();
        std::vector<float> silence (20000, 0.0f);
        convolver.process (silence.data(), (int) silence.size());
        EXPECT_EQ (*std::max_element (silence.begin(), silence.end()), 0.0f) << "clear() leaves nothing behind";
        EXPECT_EQ (*std::min_element (silence.begin(), silence.end()), 0.0f);
    }
}

// A third stage's period spans sixteen first-stage partitions; with only a few partitions of the
// response its whole period of work is less than one unit per first-stage partition, and its
// input must still be transformed before the next partition of input moves in.
TEST (PartitionedConvolver, ShortLaterStagesMatchDirectConvolution)
{
    struct Case
    {
        int responseLength, maximumBlock;
        std::vector<int> partitions;
    };
    const Case cases[] { { 5000, 64, { 64, 256, 1024 } }, { 11000, 128, { 128, 512, 2048 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.responseLength << " samples, blocks of " << c.maximumBlock);
        const auto h = response (c.responseLength);
        PartitionedConvolver convolver;
        convolver.build (h.data(), (int) h.size(), c.maximumBlock);
        ASSERT_EQ (convolver.getPartitionSizes(), c.partitions);

        const int n = 14000;
        const auto x = noise (n, 7);
        std::vector<double> expected ((size_t) n, 0.0);
        for (int k = 0; k < c.responseLength; ++k)
            for (int i = k; i < n; ++i)
                expected[(size_t) i] += (double) h[(size_t) k] * x[(size_t) (i - k)];

        auto y = x;
        // Full blocks except the last, as a host would call; 14000 − 218 × 64 leaves a final call
        // of 48 samples.
        for (int done = 0; done < n; done += c.maximumBlock)
            convolver.process (y.data() + done, std::min (c.maximumBlock, n - done));
        EXPECT_LT (relativeError (y, expected), 1e-10);
    }
}

// The rooms used to run on the framework's convolution; they must sound as they did, to well
// below what anyone could hear.
TEST (RoomConvolutions, SoundLikeTheFrameworksConvolution)
{
    struct Case
    {
        int room;
        double rate;
        int block;
    };
    for (const auto& c : { Case { 0, 48000.0, 512 }, Case { 2, 48000.0, 64 }, Case { 4, 96000.0, 128 }, Case { 1, 44100.0, 256 } })
    {
        SCOPED_TRACE (testing::Message() << "room " << c.room << " at " << c.rate << " Hz, blocks of " << c.block);
        RoomConvolutions rooms;
        ASSERT_EQ (rooms.loadImpulseResponses(), numRooms);
        rooms.prepare (c.rate, c.block);

        const Resource ir = lookupResource (roomResourceName (c.room));
        juce::dsp::Convolution reference;
        // The reference loads the same embedded response in stereo, untrimmed and normalised, so
        // both sides should hold the same impulse response.
        reference.loadImpulseResponse (ir.data, ir.size, juce::dsp::Convolution::Stereo::yes,
                                       juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
        reference.prepare ({ c.rate, (juce::uint32) c.block, 2 });
        std::vector<float> l ((size_t) c.block), r ((size_t) c.block);
        const auto runReference = [&]
        {
            float* channels[] { l.data(), r.data() };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) c.block);
            reference.process (juce::dsp::ProcessContextReplacing<float> (block));
        };
        // JUCE's Convolution loads a response in the background and installs it during process(),
        // so silent blocks run until its IR size matches the room's, for at most ten seconds.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (reference.getCurrentIRSize() != rooms.getCurrentIRSize (c.room) && juce::Time::getMillisecondCounter() < deadline)
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            runReference();
            juce::Thread::sleep (1);
        }
        ASSERT_EQ (reference.getCurrentIRSize(), rooms.getCurrentIRSize (c.room));
        // At 48 kHz with blocks of 512 this is 9600 / 512 = 18 blocks, by integer division.
        for (int i = 0; i < (int) (0.2 * c.rate) / c.block; ++i) // the reference's fade-in and tail
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            runReference();
        }

        double error = 0.0, signal = 0.0;
        // About one second of noise, e.g. 48000 / 512 = 93 blocks, each with its own seed.
        for (int block = 0; block < (int) c.rate / c.block; ++block)
        {
            const auto x = noise (c.block, 100 + (unsigned) block);
            std::copy (x.begin(), x.end(), l.begin());
            // The right channel carries −0.5 times the left, so the two channels differ and are
            // checked apart; copies are taken before the reference overwrites l and r in place.
            std::transform (x.begin(), x.end(), r.begin(), [] (float v) { return -0.5f * v; });
            auto ours = l, oursRight = r;
            runReference();
            rooms.process (c.room, ours.data(), oursRight.data(), c.block);
            for (int i = 0; i < c.block; ++i)
            {
                error += std::pow (ours[(size_t) i] - l[(size_t) i], 2) + std::pow (oursRight[(size_t) i] - r[(size_t) i], 2);
                signal += (double) l[(size_t) i] * l[(size_t) i] + (double) r[(size_t) i] * r[(size_t) i];
            }
        }
        // Error energy over both channels must be below −60 dB of the reference's energy, a power
        // ratio under 1e-6.
        EXPECT_LT (10.0 * std::log10 (error / signal), -60.0);
        std::cout << "room " << c.room << ": difference " << 10.0 * std::log10 (error / signal) << " dB\n";
    }
}

// A host prepares again on many occasions; with the same rate and block the rooms are not built
// again but must start as silent as fresh ones, and a new rate must still rebuild them.
TEST (RoomConvolutions, PreparedAgainStartSilentAndFollowNewRatesAndResponses)
{
    constexpr int block = 256;
    // A left impulse at sample 0 and a right one of −0.5 at sample 3 run through 2048 samples; the
    // left output followed by the right is returned, so rooms compare sample for sample.
    const auto impulseThrough = [&] (RoomConvolutions& rooms, int room)
    {
        std::vector<float> l ((size_t) block * 8), r (l.size());
        l[0] = 1.0f;
        r[3] = -0.5f;
        for (int b = 0; b < 8; ++b)
            rooms.process (room, l.data() + b * block, r.data() + b * block, block);
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };

    RoomConvolutions fresh, reused;
    fresh.loadImpulseResponses();
    reused.loadImpulseResponses();
    fresh.prepare (48000.0, block);
    reused.prepare (48000.0, block);

    const auto x = noise (block * 40, 5);
    auto y = x;
    for (int b = 0; b < 40; ++b) // fills every room's memory, and the later stages' pending work
        for (int room = 0; room < numRooms; ++room)
            reused.process (room, y.data() + b * block, y.data() + b * block, block);

    reused.prepare (48000.0, block);
    for (int room = 0; room < numRooms; ++room)
        EXPECT_EQ (impulseThrough (reused, room), impulseThrough (fresh, room)) << "room " << room;

    // Responses loaded after a prepare (the rooms then hold unit impulses) take effect at the
    // next one, at the same rate and block too.
    RoomConvolutions late;
    late.prepare (48000.0, block);
    late.loadImpulseResponses();
    late.prepare (48000.0, block);
    fresh.clear();
    for (int room = 0; room < numRooms; ++room)
        EXPECT_EQ (impulseThrough (late, room), impulseThrough (fresh, room)) << "room " << room;

    const int length48k = reused.getCurrentIRSize (2);
    reused.prepare (96000.0, block);
    // Doubling the rate should about double the response length in samples; 19 / 10 allows slack
    // while staying in integers.
    EXPECT_GT (reused.getCurrentIRSize (2), length48k * 19 / 10);
    fresh.prepare (96000.0, block);
    EXPECT_EQ (impulseThrough (reused, 2), impulseThrough (fresh, 2));
}
} // namespace dolm
