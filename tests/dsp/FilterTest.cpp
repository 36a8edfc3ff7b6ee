/*
 * Checks the four-lane EQ band and the fixed tone filters through their biquad coefficients and
 * sample output. Lane 0's frequency response is evaluated directly from the coefficients. An
 * identity is recognised as b0 = 1 with a numerator equal to the denominator. settle() feeds
 * silence so parameter glides finish before the coefficients are read. The EqBand tests cover
 * exact 0 dB pass-through, pass types that ignore Q and gain, the 256-sample gain glide, and
 * bypass. The tone-filter tests cover neutral settings, fixed boosts and cuts, and the working
 * rate used for low host rates.
 */
#include "dsp/EqBand4.h"
#include "dsp/ToneFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace dolm
{
namespace
{
    /** |H| of lane 0 at frequency f for sample rate fs. */
    double magnitude (const BiquadCoefficients4& c, double f, double fs)
    {
        // This is z^-1 on the unit circle at angle -2*pi*f/fs; H = (b0 + b1 z^-1 + b2 z^-2) / (1 +
        // a1 z^-1 + a2 z^-2), so a0 is taken as normalised to 1.
        const std::complex<double> z1 = std::polar (1.0, -2.0 * 3.141592653589793 * f / fs);
        const std::complex<double> z2 = z1 * z1;
        const auto num = (double) c.b0[0] + (double) c.b1[0] * z1 + (double) c.b2[0] * z2;
        const auto den = 1.0 + (double) c.a1[0] * z1 + (double) c.a2[0] * z2;
        return std::abs (num / den);
    }

    double decibels (double gain) { return 20.0 * std::log10 (gain); }

    // With b0 = 1, b1 = a1 and b2 = a2 the numerator equals the denominator, so H = 1 at every
    // frequency; only lane 0 is checked.
    void expectIdentity (const BiquadCoefficients4& c)
    {
        EXPECT_EQ (c.b0[0], 1.0f);
        EXPECT_EQ (c.b1[0], c.a1[0]);
        EXPECT_EQ (c.b2[0], c.a2[0]);
    }

    std::vector<float> noise (int n, unsigned seed = 1)
    {
        // A fixed seed gives every run the same uniform samples in [-1, 1).
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = d (rng);
        return v;
    }

    /** Runs n samples of silence so every glide ends. */
    void settle (EqBand4& band, int n = 300)
    {
        // The default of 300 samples outlasts the 256-sample glide measured below.
        for (int i = 0; i < n; ++i)
            band.process (Vec4 (0.0f));
    }
} // namespace

TEST (EqBand, ZeroDecibelBandsAreExactIdentities)
{
    for (auto type : { EqType::peak, EqType::lowShelf, EqType::highShelf })
    {
        for (float f : { 40.0f, 1000.0f, 15000.0f })
        {
            SCOPED_TRACE (testing::Message() << "type " << (int) type << " at " << f << " Hz");
            EqBand4 band;
            band.setSampleRate (48000.0f);
            band.setType ((int) type);
            band.setFrequency (f);
            band.setQ (2.5f);
            band.setGainDecibels (0.0f);
            settle (band);
            expectIdentity (band.getFilter().getCoefficients());

            const auto x = noise (512);
            // ASSERT_EQ, not NEAR: a 0 dB band must pass every sample bit for bit.
            for (float v : x)
                ASSERT_EQ (band.process (Vec4 (v))[0], v);
        }
    }
}

TEST (EqBand, HighAndLowPassIgnoreQAndGain)
{
    for (auto type : { EqType::highPass, EqType::lowPass })
    {
        SCOPED_TRACE ((int) type);
        EqBand4 plain, changed;
        // Both bands get the same setup, so any later difference can only come from setQ and
        // setGainDecibels.
        for (auto* band : { &plain, &changed })
        {
            band->setSampleRate (44100.0f);
            band->setType ((int) type);
            band->setFrequency (800.0f);
            settle (*band);
        }

        const auto x = noise (1024, 7);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Q and gain change at sample 100, once both filters carry state; the outputs stay
            // equal only if a pass filter's coefficients ignore both.
            if (i == 100)
            {
                changed.setQ (4.0f);
                changed.setGainDecibels (12.0f);
            }
            ASSERT_EQ (plain.process (Vec4 (x[i]))[0], changed.process (Vec4 (x[i]))[0]) << "sample " << i;
        }
    }
}

TEST (EqBand, GainChangeGlidesOverExactly256Samples)
{
    EqBand4 band;
    band.setSampleRate (48000.0f);
    band.setType ((int) EqType::peak);
    band.setFrequency (2000.0f);
    band.setQ (1.0f);
    band.setGainDecibels (0.0f);
    settle (band);

    // 6 dB is a linear gain of 10^(6/20), about 1.9953, which the ramp must reach.
    band.setGainDecibels (6.0f);
    float previousB0 = band.getFilter().getCoefficients().b0[0];
    for (int i = 0; i < 256; ++i)
    {
        // isRamping is read before each process call, so it is still true before the 256th call
        // and false only after it.
        EXPECT_TRUE (band.getGainRamp().isRamping()) << i;
        band.process (Vec4 (0.0f));
        const float b0 = band.getFilter().getCoefficients().b0[0];
        // b0 must strictly rise on every sample, showing the coefficients are redesigned from the
        // ramped gain each sample.
        EXPECT_GT (b0, previousB0) << "coefficients follow every sample, " << i;
        previousB0 = b0;
    }
    EXPECT_FALSE (band.getGainRamp().isRamping());
    EXPECT_NEAR (band.getGainRamp().getCurrent(), 1.9953f, 1e-4f);

    // Reference coefficients come from the designer at the final linear gain; the settled band
    // must match them within 1e-4.
    const auto expected = eq::design (EqType::peak, Vec4 (48000.0f), Vec4 (2000.0f), Vec4 (1.0f), Vec4 (1.9953f));
    EXPECT_NEAR (band.getFilter().getCoefficients().b0[0], expected.b0[0], 1e-4f);
}

TEST (EqBand, BypassFadesToAFlatPeakAndReturnsAtOnce)
{
    constexpr float rate = 48000.0f, f = 1000.0f, q = 0.7f;
    EqBand4 band;
    band.setSampleRate (rate);
    band.setType ((int) EqType::highPass);
    band.setFrequency (f);
    band.setQ (q);
    band.setGainDecibels (12.0f);
    settle (band);
    const auto highPass = band.getFilter().getCoefficients();
    // The settled 1 kHz high-pass passes less than 1% at 50 Hz.
    EXPECT_LT (magnitude (highPass, 50.0, rate), 0.01);

    band.setBypass (true);
    // A single sample into bypass, the response is already a peak of about 12 dB at 1 kHz with
    // unity gain at 50 Hz, so the shape switches at once and only the gain fades.
    band.process (Vec4 (0.0f));
    const auto first = band.getFilter().getCoefficients();
    // A peak with (nearly) the band's gain at the band's frequency, no longer a high-pass.
    EXPECT_NEAR (decibels (magnitude (first, f, rate)), 12.0, 0.1);
    EXPECT_NEAR (magnitude (first, 50.0, rate), 1.0, 0.05);

    // With the first call, 256 samples complete the bypass fade, which ends in an exact identity.
    for (int i = 1; i < 256; ++i)
        band.process (Vec4 (0.0f));
    EXPECT_FALSE (band.getBypassGainRamp().isRamping());
    expectIdentity (band.getFilter().getCoefficients());

    // Leaving bypass restores the high-pass on the very next sample, with bit-identical
    // coefficients.
    band.setBypass (false);
    band.process (Vec4 (0.0f));
    const auto restored = band.getFilter().getCoefficients();
    EXPECT_EQ (restored.b0[0], highPass.b0[0]);
    EXPECT_EQ (restored.a1[0], highPass.a1[0]);
    EXPECT_EQ (restored.a2[0], highPass.a2[0]);
}

TEST (ToneFilters, NeutralSettingsAreIdentitiesAndAirCutsTwentyDecibels)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // Air at 1 and nose at 0.5 are the neutral settings and must be exact identities at each
        // rate.
        expectIdentity (airShelfCoefficients (1.0f, rate));
        expectIdentity (nosePeakCoefficients (0.5f, rate));

        const auto dark = airShelfCoefficients (0.0f, rate);
        // Air at 0 stays flat at 20 Hz and cuts about 20 dB at 20 kHz.
        EXPECT_NEAR (decibels (magnitude (dark, 20.0, rate)), 0.0, 0.05);
        EXPECT_NEAR (decibels (magnitude (dark, 20000.0, rate)), -20.0, 1.0);

        // The nose peak at 2500 Hz is +6 dB at 1 and -6 dB at 0.
        EXPECT_NEAR (decibels (magnitude (nosePeakCoefficients (1.0f, rate), 2500.0, rate)), 6.0, 0.05);
        EXPECT_NEAR (decibels (magnitude (nosePeakCoefficients (0.0f, rate), 2500.0, rate)), -6.0, 0.05);
    }
}

TEST (ToneFilters, LowHostRatesUseTheWorkingRate)
{
    // Rates below 44.1 kHz are raised to 44100; higher ones are kept.
    EXPECT_EQ (workingSampleRate (32000.0), 44100.0);
    EXPECT_EQ (workingSampleRate (22050.0), 44100.0);
    EXPECT_EQ (workingSampleRate (96000.0), 96000.0);

    // Designed for 44.1 kHz: the low-pass has |H| = Q = 0.8 at 12 kHz of the working rate,
    // which a 32 kHz host hears at 12000 * 32000 / 44100 = 8707 Hz.
    const auto lowPass = outputLowPassCoefficients (workingSampleRate (32000.0));
    // The same coefficients read at both rates: 12 kHz at 44.1 kHz and 12000 * 32000 / 44100 =
    // 8707 Hz at 32 kHz both give 0.8, and DC gives 1.
    EXPECT_NEAR (magnitude (lowPass, 12000.0, 44100.0), 0.8, 0.01);
    EXPECT_NEAR (magnitude (lowPass, 8707.0, 32000.0), 0.8, 0.01);
    EXPECT_NEAR (magnitude (lowPass, 0.0, 44100.0), 1.0, 1e-5);
}
} // namespace dolm
