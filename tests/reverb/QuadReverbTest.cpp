#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <complex>
#include <iostream>

namespace dolm
{
using namespace dolm::test;

namespace
{
    constexpr double rate = 48000.0;

    /** A prepared reverb whose glides have finished, with `settings` in force. */
    struct Reverb
    {
        QuadReverb reverb;

        explicit Reverb (const ReverbSettings& settings = plainSettings(), double hostRate = rate)
        {
            reverb.applySettings (settings);
            reverb.setDecayTimeTarget (1.0f);
            reverb.prepare (hostRate);
            runSilence (reverb, 8192);
        }

        void change (const ReverbSettings& settings, int silence = 8192)
        {
            reverb.applySettings (settings);
            runSilence (reverb, silence);
        }

        /** The response to a unit impulse on the left input. */
        Stereo leftImpulse (int length)
        {
            Stereo s (length);
            s.left[0] = 1.0f;
            run (reverb, s);
            return s;
        }
    };

    int samples (double seconds) { return (int) std::lround (seconds * rate); }
} // namespace

TEST (QuadReverb, WidthOneKeepsTheSidesApartWidthZeroMakesThemEqual)
{
    Reverb r;
    const auto wide = r.leftImpulse (samples (0.5));
    EXPECT_GT (energy (wide.left), 1e-3);
    EXPECT_EQ (energy (wide.right), 0.0) << "a left-only input stays on the left";

    auto narrowSettings = plainSettings();
    narrowSettings.width = 0.0f;
    r.change (narrowSettings, samples (1.0));
    const auto narrow = r.leftImpulse (samples (0.5));
    EXPECT_GT (energy (narrow.left), 1e-3);
    for (int i = 0; i < narrow.size(); ++i)
        ASSERT_EQ (narrow.left[(size_t) i], narrow.right[(size_t) i]) << i;
}

TEST (QuadReverb, EarlyLateMixSelectsEarlyReflectionsOrTheLateField)
{
    const int preDelay = samples (0.005);

    auto early = plainSettings();
    early.erLateMix = 0.0f;
    Reverb e (early);
    const auto er = e.leftImpulse (samples (0.5));
    // The first reflection tap (4.3 ms) is there, and nothing follows the last one (79.7 ms).
    EXPECT_GT (std::abs (er.left[(size_t) (preDelay + samples (0.0043))]), 0.1f);
    EXPECT_EQ (energy (er.left, preDelay + samples (0.0797) + 2), 0.0);

    auto late = plainSettings();
    late.erLateMix = 1.0f;
    late.diffusion = 0.0f;
    Reverb l (late);
    const auto lf = l.leftImpulse (samples (0.5));
    // Nothing before the shortest comb (the modulated one, 22.3 ms), then a dense tail.
    EXPECT_EQ (energy (lf.left, 0, preDelay + samples (0.0223) - 2), 0.0);
    EXPECT_GT (energy (lf.left, samples (0.1), samples (0.5)), 1e-4);
}

TEST (QuadReverb, DiffusionChoosesWhatFeedsTheCombs)
{
    const int preDelay = samples (0.005);
    const auto lateOnset = [&] (float diffusion)
    {
        auto s = plainSettings();
        s.erLateMix = 1.0f;
        s.diffusion = diffusion;
        s.modDepth = 0.0f; // the moving tap then sits on the fixed one
        Reverb r (s);
        return onset (r.leftImpulse (samples (0.2)).left);
    };

    // Diffusion 0: the pre-EQ signal enters the combs directly; the first late sound is the
    // modulated comb's 22.3 ms. Diffusion 1: only the diffused early reflections enter, which
    // start with the first tap at 4.3 ms.
    EXPECT_NEAR (lateOnset (0.0f), preDelay + samples (0.0223), 2);
    EXPECT_NEAR (lateOnset (1.0f), preDelay + samples (0.0043 + 0.0223), 2);

    for (float diffusion : { 0.0f, 1.0f })
    {
        auto s = plainSettings();
        s.diffusion = diffusion;
        Reverb r (s);
        const auto out = r.leftImpulse (samples (0.05));
        EXPECT_GT (std::abs (out.left[(size_t) (preDelay + samples (0.0043))]), 0.05f)
            << "early reflections reach the return directly at diffusion " << diffusion;
    }
}

TEST (QuadReverb, ConfigurationChangeClearsTheTailAtTheNextBlock)
{
    for (int target : { 1, 2 })
    {
        SCOPED_TRACE (target);
        Reverb r;
        auto burst = noiseBurst (samples (0.2), 0.5f);
        run (r.reverb, burst);

        auto s = plainSettings();
        s.configuration = target;
        r.reverb.applySettings (s);
        Stereo after (4096);
        run (r.reverb, after);
        EXPECT_EQ (r.reverb.getAppliedConfiguration(), target);
        EXPECT_EQ (energy (after.left) + energy (after.right), 0.0);
    }

    Reverb unchanged;
    auto burst = noiseBurst (samples (0.2), 0.5f);
    run (unchanged.reverb, burst);
    Stereo after (4096);
    run (unchanged.reverb, after);
    EXPECT_GT (energy (after.left), 1e-3) << "without a change the tail goes on";
}

TEST (QuadReverb, PreDelayChangesCrossfadeAndQueue)
{
    Reverb r;
    const auto& pd = r.reverb.getPreDelay();
    const auto tapSamples = [&] (int tap) { return pd.getTapDelay (tap)[0]; };
    const float ms = (float) rate / 1000.0f;

    auto s = plainSettings();
    s.preDelayMs = 20.0f;
    r.reverb.applySettings (s);
    runSilence (r.reverb, 1000, 1000);
    ASSERT_TRUE (pd.isCrossfading());
    const int first = pd.getActiveTap();
    EXPECT_FLOAT_EQ (tapSamples (first), 20.0f * ms);
    EXPECT_FLOAT_EQ (tapSamples (1 - first), 5.0f * ms);
    EXPECT_FLOAT_EQ (pd.getTapGain (first)[0], 1000.0f / 4096.0f);
    EXPECT_FLOAT_EQ (pd.getTapGain (1 - first)[0], 3096.0f / 4096.0f);

    // A second change during the fade waits for it.
    s.preDelayMs = 40.0f;
    r.reverb.applySettings (s);
    runSilence (r.reverb, 3096, 1000);
    EXPECT_FALSE (pd.isCrossfading());
    EXPECT_EQ (pd.getActiveTap(), first);
    EXPECT_FLOAT_EQ (pd.getTapGain (first)[0], 1.0f);
    EXPECT_FLOAT_EQ (pd.getTapGain (1 - first)[0], 0.0f);

    runSilence (r.reverb, 1);
    EXPECT_TRUE (pd.isCrossfading());
    EXPECT_EQ (pd.getActiveTap(), 1 - first);
    EXPECT_FLOAT_EQ (tapSamples (1 - first), 40.0f * ms);
}

TEST (QuadReverb, PreDelayFromZeroNeverReadsStaleAudio)
{
    auto s = plainSettings();
    s.preDelayMs = 0.0f;
    s.erLateMix = 0.0f;
    Reverb r (s);
    // Old audio in the pre-delay line, then silence long enough to clear the network.
    auto burst = noiseBurst (samples (0.1), 1.0f);
    run (r.reverb, burst);
    runSilence (r.reverb, samples (0.3));

    // Fading from 0 ms to 100 ms: the outgoing 0 ms tap must pass the (silent) input, not the
    // line's oldest frames.
    s.preDelayMs = 100.0f;
    r.reverb.applySettings (s);
    Stereo out (4096);
    run (r.reverb, out);
    EXPECT_EQ (energy (out.left) + energy (out.right), 0.0);
}

TEST (QuadReverb, ZeroDecayActsAsOneMillisecond)
{
    Reverb zero, tiny;
    zero.reverb.setDecayTimeTarget (0.0f);
    tiny.reverb.setDecayTimeTarget (0.001f);
    runSilence (zero.reverb, 512);
    runSilence (tiny.reverb, 512);
    auto a = noiseBurst (samples (0.3), 0.5f);
    auto b = a;
    run (zero.reverb, a);
    run (tiny.reverb, b);
    for (int i = 0; i < a.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (a.left[(size_t) i]));
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << i;
    }
}

TEST (QuadReverb, DecayTimeSetsTheMeasuredReverberationTime)
{
    // The "Normal" preset's network, heard through its late field only (its early reflections
    // carry most of the energy of the first 80 ms and would dominate the start of the decay
    // curve); decay times as "Reverb Size" 0.1, 0.25 and 0.5 give them.
    ReverbSettings normal;
    normal.preDelayMs = 3.3333f;
    normal.preEq = { 718.51f, 0.72821f, 2.7077f, 3, false };
    normal.postEq = { 3670.2f, 1.0423f, -2.4615f, 3, false };
    normal.dampingHz = 15361.0f;
    normal.diffusion = 0.8325f;
    normal.width = 0.86837f;
    normal.modRateHz = 0.21981f;
    normal.modDepth = 0.300375f;
    normal.configuration = 1;
    normal.erLateMix = 1.0f;

    for (float size : { 0.1f, 0.25f, 0.5f })
    {
        const float decay = 0.1f + 4.8f * size;
        SCOPED_TRACE (decay);
        Reverb r (normal);
        r.reverb.setDecayTimeTarget (decay);
        runSilence (r.reverb, 1024);

        const auto out = r.leftImpulse (samples (1.3 * decay + 0.1));
        std::vector<double> mono (out.left.size());
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = (double) out.left[i] + out.right[i];
        EXPECT_NEAR (schroederT60 (mono, rate), decay, 0.2 * decay);
    }
}

namespace
{
    /** Decay rate in dB per second of `x` around `hz` (two cascaded band-passes, Q 4), from a
        line through the energies of 40 ms windows between `from` and `to` seconds. */
    double bandDecayRate (const std::vector<float>& x, double hz, double from, double to)
    {
        const double w0 = 2.0 * 3.14159265358979 * hz / rate, alpha = std::sin (w0) / 8.0;
        const double a0 = 1.0 + alpha, b0 = alpha / a0, a1 = -2.0 * std::cos (w0) / a0, a2 = (1.0 - alpha) / a0;
        std::vector<double> y (x.begin(), x.end());
        for (int pass = 0; pass < 2; ++pass)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (auto& v : y)
            {
                const double out = b0 * v - b0 * x2 - a1 * y1 - a2 * y2;
                x2 = x1; x1 = v; y2 = y1; y1 = out;
                v = out;
            }
        }

        const int window = samples (0.04);
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int count = 0;
        for (int start = samples (from); start + window <= samples (to); start += window)
        {
            double e = 0.0;
            for (int i = start; i < start + window; ++i)
                e += y[(size_t) i] * y[(size_t) i];
            const double t = (start + 0.5 * window) / rate, level = 10.0 * std::log10 (e);
            sx += t; sy += level; sxx += t * t; sxy += t * level;
            ++count;
        }
        return -(count * sxy - sx * sy) / (count * sxx - sx * sx);
    }
} // namespace

TEST (QuadReverb, DampingSetsHowMuchFasterTheHighsDecay)
{
    // The damping low-pass loses 3 dB per trip round a comb at the damping frequency and little
    // an octave and a half lower. The late tail is carried by the longest combs (about 0.2 s
    // per trip), so there the highs fall 10 to 19 dB per second faster than the lows; with the
    // filter an octave off they would fall under 8 or over 23 dB per second faster.
    for (float damping : { 2000.0f, 4000.0f })
    {
        SCOPED_TRACE (damping);
        auto s = plainSettings();
        s.dampingHz = damping;
        s.erLateMix = 1.0f;
        s.modDepth = 0.0f;
        Reverb r (s);
        r.reverb.setDecayTimeTarget (3.0f);
        runSilence (r.reverb, 1024);

        const auto out = r.leftImpulse (samples (1.2));
        const double extra = bandDecayRate (out.left, damping, 0.3, 1.15) - bandDecayRate (out.left, damping / 3.0, 0.3, 1.15);
        EXPECT_GT (extra, 10.0);
        EXPECT_LT (extra, 19.0);
    }
}

TEST (QuadReverb, LongSilenceAfterALoudBurstStaysClean)
{
    for (float decay : { 0.1f, 4.9f })
    {
        SCOPED_TRACE (decay);
        Reverb r;
        r.reverb.setDecayTimeTarget (decay);
        auto burst = noiseBurst (samples (0.5), 10.0f);
        run (r.reverb, burst);

        // Long enough for the tail to fall through the whole float range: 60 dB per decay time
        // for the combs, and a few seconds for the allpasses' own ringing.
        const int silence = samples (decay * 14.0 + 4.0);
        Stereo out (silence);
        run (r.reverb, out);
        bool clean = true;
        for (const auto* channel : { &out.left, &out.right })
            for (float x : *channel)
                clean = clean && std::isfinite (x) && (x == 0.0f || std::abs (x) >= FLT_MIN);
        EXPECT_TRUE (clean);
        EXPECT_EQ (energy (out.left, silence - 4096) + energy (out.right, silence - 4096), 0.0);
    }
}

TEST (QuadReverb, EveryRateAndConfigurationRunsWithinItsBuffers)
{
    // At 192 kHz the longest comb delay's whole part exceeds ceil(0.196 * rate); the lines are
    // sized for it. (Out-of-range reads show under the address sanitizer.)
    for (double hostRate : { 22050.0, 44100.0, 176400.0, 192000.0, 384000.0 })
    {
        for (int configuration : { 0, 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << hostRate << " Hz, type " << configuration);
            auto s = plainSettings();
            s.configuration = configuration;
            s.modDepth = 1.0f;
            s.preDelayMs = 300.0f;
            Reverb r (s, hostRate);
            EXPECT_EQ (r.reverb.getSampleRate(), std::max (44100.0, hostRate));
            auto signal = noiseBurst ((int) (0.6 * r.reverb.getSampleRate()), 0.5f);
            run (r.reverb, signal, 4096);
            EXPECT_TRUE (std::isfinite (energy (signal.left) + energy (signal.right)));
            EXPECT_GT (energy (signal.left), 0.0);
        }
    }
}

TEST (QuadReverb, PrepareKeepsTheTailAtTheSameRateAndRebuildsForAnother)
{
    Reverb r;
    auto burst = noiseBurst (samples (0.2), 0.5f);
    run (r.reverb, burst);
    r.reverb.prepare (rate);
    r.reverb.prepare (44100.0 / 2); // another (shorter) rate: every line shrinks, taps re-placed
    EXPECT_EQ (r.reverb.getSampleRate(), 44100.0);

    Reverb kept;
    run (kept.reverb, burst);
    kept.reverb.prepare (rate);
    Stereo after (2048);
    run (kept.reverb, after);
    EXPECT_GT (energy (after.left), 1e-4);
}
} // namespace dolm

namespace dolm
{
// While nothing glides the reverb takes shortcuts (no per-sample checks, lines run a chunk at a
// time); the output must not change by a single bit, whatever the block sizes and settings.
TEST (QuadReverb, IdleShortcutsChangeNothing)
{
    Reverb fast, full;
    full.reverb.setIdleShortcuts (false);

    std::mt19937 rng (9);
    std::uniform_int_distribution<int> lengths (1, 1500);
    auto other = plainSettings();
    other.dampingHz = 5000.0f;
    other.preEq = { 400.0f, 2.0f, 6.0f, 1, false };
    other.postEq = { 3000.0f, 0.7f, -4.0f, 3, true };
    other.diffusion = 0.3f;
    other.erLateMix = 0.8f;
    other.modRateHz = 0.5f;

    auto input = noiseBurst (samples (3.0), 0.5f, 21);
    auto expected = input;
    int done = 0;
    for (int block = 0; done < input.size(); ++block)
    {
        if (block == 40)
            for (auto* r : { &fast, &full })
                r->reverb.applySettings (other); // every glide at once, the configuration kept
        const float decay = block < 60 ? 1.0f : 2.5f;
        const int n = std::min (lengths (rng), input.size() - done);
        for (auto* r : { &fast, &full })
            r->reverb.setDecayTimeTarget (decay);
        fast.reverb.process (input.left.data() + done, input.right.data() + done, n);
        full.reverb.process (expected.left.data() + done, expected.right.data() + done, n);
        done += n;
    }
    EXPECT_EQ (input.left, expected.left);
    EXPECT_EQ (input.right, expected.right);
    EXPECT_GT (energy (input.left, samples (2.5)), 0.0);
}
} // namespace dolm

namespace dolm
{
// settle() skips the glides towards new settings (the start of playback has no tail to glide
// under). It must leave the network exactly as finished glides would: every coefficient designed
// for the targets, the pre-delay at its new length.
TEST (QuadReverb, SettleLandsWhereTheGlidesWouldHaveEnded)
{
    auto target = plainSettings();
    target.preDelayMs = 40.0f;
    target.dampingHz = 4000.0f;
    target.modDepth = 0.5f; // (a new rate would move the modulation's phase differently while gliding)
    target.width = 0.4f;
    target.erLateMix = 0.8f;
    target.preEq = { 300.0f, 2.0f, 8.0f, 1, false };
    target.postEq = { 5000.0f, 0.7f, -6.0f, 2, false }; // the same type: only the glides move it

    Reverb glided, settled;
    for (auto* r : { &glided, &settled })
    {
        r->reverb.applySettings (target);
        r->reverb.setDecayTimeTarget (3.0f);
        r->reverb.setWidthTarget (0.4f);
    }
    settled.reverb.settle();
    EXPECT_FALSE (settled.reverb.getDecayTimeRamp().isRamping());
    EXPECT_FALSE (settled.reverb.getPreDelay().isCrossfading());

    // The same number of samples through both (the modulation phase counts them), past the
    // glides and the pre-delay crossfade; then the same input into silent lines.
    for (auto* r : { &glided, &settled })
    {
        runSilence (r->reverb, 8192);
        r->reverb.clear();
    }
    auto a = noiseBurst (samples (0.5), 0.5f, 5);
    auto b = a;
    run (glided.reverb, a);
    run (settled.reverb, b);

    double difference = 0.0;
    for (int i = 0; i < a.size(); ++i)
        difference += std::pow (a.left[(size_t) i] - b.left[(size_t) i], 2) + std::pow (a.right[(size_t) i] - b.right[(size_t) i], 2);
    EXPECT_LT (difference, 1e-12 * (energy (a.left) + energy (a.right)));
    EXPECT_GT (energy (a.left), 0.0);
}
} // namespace dolm

namespace dolm
{
namespace
{
    /** Share of the output's energy around a steady 250 Hz tone that lies 4 to 40 Hz away from
        it: the sidebands the modulated comb lines add, wider the faster they move. */
    double sidebandShare (QuadReverb& reverb)
    {
        constexpr double twoPi = 6.283185307179586;
        constexpr int length = 96000;
        Stereo tone (length);
        for (int i = 0; i < length; ++i)
            tone.left[(size_t) i] = tone.right[(size_t) i] = 0.3f * (float) std::sin (twoPi * 250.0 * i / rate);
        run (reverb, tone);

        double near = 0.0, sidebands = 0.0;
        for (int f = 210; f <= 290; ++f) // 1 Hz bins of the last second
        {
            const std::complex<double> turn = std::polar (1.0, twoPi * f / rate);
            std::complex<double> phasor = 1.0, sum = 0.0;
            for (int i = length - 48000; i < length; ++i, phasor *= turn)
                sum += (double) tone.left[(size_t) i] * phasor;
            const double e = std::norm (sum);
            near += e;
            sidebands += std::abs (f - 250) >= 4 ? e : 0.0;
        }
        return sidebands / near;
    }
} // namespace

// The start of playback settles the reverb on its settings instead of gliding into them: a new
// modulation rate must be heard at once, not only after the next change.
TEST (QuadReverb, SettleTakesUpANewModulationRate)
{
    auto slow = plainSettings();
    slow.modDepth = 0.5f;
    auto fast = slow;
    fast.modRateHz = 5.0f;

    Reverb settled (slow), alwaysFast (fast), alwaysSlow (slow);
    settled.reverb.applySettings (fast);
    settled.reverb.settle();

    const double settledShare = sidebandShare (settled.reverb);
    const double fastShare = sidebandShare (alwaysFast.reverb);
    const double slowShare = sidebandShare (alwaysSlow.reverb);
    EXPECT_GT (fastShare, 4.0 * slowShare) << "the measure tells the rates apart";
    EXPECT_NEAR (settledShare / fastShare, 1.0, 0.25) << settledShare << " vs " << fastShare << " (slow " << slowShare << ")";
    std::cout << "sideband share: settled " << settledShare << ", always 5 Hz " << fastShare << ", always 0.2 Hz " << slowShare << "\n";
}

// A bounce must repeat: after reset() the return depends only on the input and the settings,
// whatever ran through before. clear() alone (also what a configuration change does) leaves the
// modulation where it was.
TEST (QuadReverb, ResetRestartsTheModulationClearKeepsItRunning)
{
    auto settings = plainSettings();
    settings.modDepth = 1.0f; // the moving tap far enough to tell one phase from another
    settings.modRateHz = 2.0f;

    const auto returnAfter = [&] (void (*between) (QuadReverb&))
    {
        Reverb r (settings); // which has run a while already
        r.reverb.reset();
        auto first = noiseBurst (samples (0.3), 0.5f, 7);
        run (r.reverb, first);
        runSilence (r.reverb, 12345);
        between (r.reverb);
        auto second = noiseBurst (samples (0.3), 0.5f, 7);
        run (r.reverb, second);
        return std::make_pair (first, second);
    };

    const auto [fresh, afterReset] = returnAfter ([] (QuadReverb& reverb) { reverb.reset(); });
    EXPECT_EQ (fresh.left, afterReset.left);
    EXPECT_EQ (fresh.right, afterReset.right);

    const auto [unused, afterClear] = returnAfter ([] (QuadReverb& reverb) { reverb.clear(); });
    EXPECT_NE (fresh.left, afterClear.left);
}
} // namespace dolm
