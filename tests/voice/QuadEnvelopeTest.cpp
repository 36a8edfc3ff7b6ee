/*
 * Checks QuadEnvelope, four envelope lanes stepped together, with lane 0 as gain and lane 1 as
 * pitch. The envelope's position runs through its stages as a float, reaching 1 at the end of the
 * attack and 2 at the end of the decay. The helpers step it until a stage or the end and count the
 * samples. Each test starts an envelope from settings, velocity, sample rate and random draws,
 * then steps, releases or deactivates it and checks stage lengths in samples, levels and curve
 * shapes. The last test checks that advancing a control interval at a time lands where single
 * steps do.
 */
#include "voice/QuadEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dolm
{
namespace
{
    // Lane indices into the Vec4 each step returns.
    constexpr int gain = 0, pitch = 1;

    /** Stage lengths in samples: the float position accumulator is exact to about 0.1 %. */
    double lengthTolerance (double samples) { return 2.0 + 0.0015 * samples; }

    /** Steps until the lane's position reaches `stage` (or the envelope ends); -1 if it never does. */
    int stepsUntilStage (QuadEnvelope& env, int lane, float stage, int limit = 1000000)
    {
        // Counts the step that crosses the stage, so the result is the stage's length in samples;
        // an envelope that ends first also returns its count.
        for (int n = 1; n <= limit; ++n)
        {
            env.step();
            if (env.getPosition()[lane] >= stage || ! env.isActive())
                return n;
        }
        return -1;
    }

    /** Steps of the release until the envelope ends. */
    int stepsUntilEnd (QuadEnvelope& env, std::vector<float>* gains = nullptr)
    {
        // Records each gain before checking for the end, so the last recorded value is the final
        // step's.
        for (int n = 1; n <= 10000000; ++n)
        {
            const float g = env.step()[gain];
            if (gains != nullptr)
                gains->push_back (g);
            if (! env.isActive())
                return n;
        }
        return -1;
    }
} // namespace

TEST (QuadEnvelope, StageTimesInSamplesFollowTheParameters)
{
    // "Gain Attack" 0.2 -> 5 * 0.04 = 0.2 s; "Gain Decay" 0.3 -> 0.45 s; "Envelope Release" 0.2 -> 0.2 s.
    EnvelopeSettings s;
    s.attack = { 0.2f, 0.2f, 0.2f, 0.2f };
    s.gainDecay = 0.3f;
    s.release = 0.2f;
    s.gainSustain = 0.5f;

    for (float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        QuadEnvelope env;
        env.start (s, 1.0f, rate, EnvelopeDraws {});
        // At 44100 Hz the attack is 8820 samples, allowed 2 + 0.15 % or about 15.2 samples of
        // error; the second count is the decay's length from the end of the attack.
        EXPECT_NEAR (stepsUntilStage (env, gain, 1.0f), 0.2 * rate, lengthTolerance (0.2 * rate));
        EXPECT_NEAR (stepsUntilStage (env, gain, 2.0f), 0.45 * rate, lengthTolerance (0.45 * rate));

        // Once the decay is over, the gain holds gainSustain exactly.
        for (int n = 0; n < 1000; ++n)
            EXPECT_FLOAT_EQ (env.step()[gain], 0.5f); // sustain holds

        env.release();
        EXPECT_NEAR (stepsUntilEnd (env), 0.2 * rate, lengthTolerance (0.2 * rate));
    }
}

TEST (QuadEnvelope, AttackCurveShapesTheRise)
{
    const float rate = 48000.0f;
    // The default attack is 0.2 s, so this is half of it.
    const int halfAttack = (int) (0.1f * rate); // attack 0.2 s

    // Halfway through the attack the level is 0.5 raised to the curve: 0.5, 0.25 and about 0.7071.
    for (auto [curve, expected] : { std::pair { 1.0f, 0.5f }, { 2.0f, 0.25f }, { 0.5f, 0.7071f } })
    {
        SCOPED_TRACE (curve);
        EnvelopeSettings s;
        s.attackCurve = { curve, curve, curve, curve };
        QuadEnvelope env;
        env.start (s, 1.0f, rate, EnvelopeDraws {});

        Vec4 v;
        for (int n = 0; n < halfAttack; ++n)
            v = env.step();
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR (v[lane], expected, 0.003) << "lane " << lane;

        if (curve == 1.0f)
        {
            // A straight line: every tenth of the attack adds a tenth of the level.
            QuadEnvelope line;
            line.start (s, 1.0f, rate, EnvelopeDraws {});
            const int tenth = (int) (0.02f * rate);
            for (int k = 1; k < 10; ++k)
            {
                float g = 0.0f;
                for (int n = 0; n < tenth; ++n)
                    g = line.step()[gain];
                // After k tenths of the 0.2 s attack, the level is k/10.
                EXPECT_NEAR (g, 0.1f * (float) k, 0.002f) << k;
            }
        }
    }
}

TEST (QuadEnvelope, ReleaseDuringAttackFallsFromTheReachedLevelOverTheFullReleaseTime)
{
    const float rate = 44100.0f;
    EnvelopeSettings s; // attack 0.2 s, release 0.2 s, curves 1
    QuadEnvelope env;
    env.start (s, 1.0f, rate, EnvelopeDraws {});

    float level = 0.0f;
    // Steps into the attack until the gain first reaches 0.3, then releases from that level.
    while (level < 0.3f)
        level = env.step()[gain];
    env.release();
    EXPECT_TRUE (env.isReleased());

    std::vector<float> gains;
    EXPECT_NEAR (stepsUntilEnd (env, &gains), 0.2 * rate, lengthTolerance (0.2 * rate));
    ASSERT_GT (gains.size(), 2u);
    EXPECT_NEAR (gains.front(), level, 0.001f);
    // Every gain except the last is no higher than the one before it.
    for (size_t i = 1; i + 1 < gains.size(); ++i)
        ASSERT_LE (gains[i], gains[i - 1]) << i;
    EXPECT_NEAR (gains[gains.size() / 2], level * 0.5f, 0.002f); // linear with curve 1
    // The final step lands exactly on 0.
    EXPECT_EQ (gains.back(), 0.0f);

    // Ended: further steps are silent.
    EXPECT_FALSE (env.isActive());
    const Vec4 after = env.step();
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (after[lane], 0.0f);
}

TEST (QuadEnvelope, SecondReleaseDoesNotRestartTheFall)
{
    EnvelopeSettings s;
    // Short attack and full sustain, so after 2000 steps the gain is held at 1 before the first
    // release.
    s.attack = { 0.01f, 0.01f, 0.01f, 0.01f };
    s.gainSustain = 1.0f;
    QuadEnvelope env;
    env.start (s, 1.0f, 44100.0f, EnvelopeDraws {});
    for (int n = 0; n < 2000; ++n)
        env.step();
    env.release();
    float g = 0.0f;
    for (int n = 0; n < 4000; ++n)
        g = env.step()[gain];
    env.release();
    // The second release lets the running fall go on, so the gain does not jump back up.
    EXPECT_LE (env.step()[gain], g);
}

TEST (QuadEnvelope, VelocityShortensTheAttackOnlyForLoudNotesWithAPositiveAmount)
{
    const float rate = 44100.0f;
    EnvelopeSettings s;
    s.velocityAttack = { 1.0f, 0.0f, -1.0f, 0.0f };

    QuadEnvelope loud;
    loud.start (s, 1.0f, rate, EnvelopeDraws {});
    // Lane 0, with amount 1 at velocity 1, has its attack cut to a thousandth: 0.0002 s, about 8.8
    // samples at 44100 Hz.
    EXPECT_NEAR (loud.getAttackTimes()[0], 0.2f * 0.001f, 1e-7f);
    EXPECT_NEAR (loud.getAttackTimes()[1], 0.2f, 1e-6f);
    EXPECT_NEAR (loud.getAttackTimes()[2], 0.2f, 1e-6f); // negative amount: no effect at velocity 1
    EXPECT_NEAR (stepsUntilStage (loud, gain, 1.0f), 0.0002 * rate, 1.0);

    QuadEnvelope soft;
    soft.start (s, 0.0f, rate, EnvelopeDraws {});
    EXPECT_NEAR (soft.getAttackTimes()[0], 0.2f, 1e-6f);
    // At velocity 0 lane 2's negative amount gives the same thousandth, while lane 0 keeps 0.2 s.
    EXPECT_NEAR (soft.getAttackTimes()[2], 0.2f * 0.001f, 1e-7f);
    EXPECT_NEAR (stepsUntilStage (soft, gain, 1.0f), 0.2 * rate, lengthTolerance (0.2 * rate));

    // The release amount works the same way.
    s.velocityRelease = 0.5f;
    QuadEnvelope half;
    half.start (s, 1.0f, rate, EnvelopeDraws {});
    // 0.4995 is half of 0.999, the cut that a full amount gave the attack, so the release is 0.2 ×
    // 0.5005 = 0.1001 s.
    EXPECT_NEAR (half.getReleaseTime(), 0.2f * (1.0f - 0.4995f), 1e-6f);
}

TEST (QuadEnvelope, AStageShorterThanOneSampleDoesNotSkipTheNext)
{
    // Shortest possible attack (0.01 with full velocity effect: 0.5 microseconds, an increment of
    // about 45 stages per sample): the decay must still follow from full level.
    EnvelopeSettings s;
    s.attack = { 0.01f, 0.01f, 0.01f, 0.01f };
    s.velocityAttack = { 1.0f, 1.0f, 1.0f, 1.0f };
    s.gainSustain = 0.25f;
    QuadEnvelope env;
    env.start (s, 1.0f, 44100.0f, EnvelopeDraws {});

    // One step crosses the whole attack, and the position stops inside the decay instead of
    // jumping past it.
    const Vec4 first = env.step();
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_GE (env.getPosition()[lane], 1.0f);
        EXPECT_LT (env.getPosition()[lane], 2.0f);
        EXPECT_NEAR (first[lane], 1.0f, 0.02f);
    }
    EXPECT_TRUE (env.isActive());
    // The default decay then runs its full 0.45 s, about 19845 samples, before the gain reaches
    // the 0.25 sustain.
    EXPECT_NEAR (stepsUntilStage (env, gain, 2.0f), 0.45 * 44100, lengthTolerance (0.45 * 44100));
    EXPECT_FLOAT_EQ (env.step()[gain], 0.25f);
}

TEST (QuadEnvelope, PitchVowelAndDynamicsLanesHoldOneWhateverTheSustain)
{
    for (float sustain : { 0.0f, 0.4f, 1.0f })
    {
        SCOPED_TRACE (sustain);
        EnvelopeSettings s;
        s.attack = { 0.1f, 0.3f, 0.2f, 0.1f };
        s.gainDecay = 0.1f;
        s.gainSustain = sustain;
        QuadEnvelope env;
        env.start (s, 0.8f, 44100.0f, EnvelopeDraws {});

        // Attack seconds are 5 times the parameter squared (0.2 gives 0.2 s above), so the pitch
        // lane's 0.3 gives 0.45 s; 1 % more is 20043 samples.
        const int pitchAttack = (int) (5 * 0.09f * 44100 * 1.01f); // safely past the pitch attack
        for (int n = 0; n < pitchAttack; ++n)
            env.step();
        for (int n = 0; n < 44100; ++n)
        {
            const Vec4 v = env.step();
            // For a whole second after the attacks, lanes 1 to 3 hold 1, even with sustain 0.
            ASSERT_FLOAT_EQ (v[pitch], 1.0f) << n;
            ASSERT_FLOAT_EQ (v[2], 1.0f) << n;
            ASSERT_FLOAT_EQ (v[3], 1.0f) << n;
        }
        // Only the gain lane settles at the sustain.
        EXPECT_FLOAT_EQ (env.step()[gain], sustain);
    }
}

TEST (QuadEnvelope, RandomnessOnlyLengthensTimesByAtMostThirtyFivePercent)
{
    EnvelopeSettings s;
    s.randomness = 1.0f;
    RandomSource random;
    float longest = 0.0f;
    for (int note = 0; note < 500; ++note)
    {
        QuadEnvelope env;
        env.start (s, 1.0f, 44100.0f, random);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Draws only lengthen the attack, by a factor from 1 to 1.35.
            const float ratio = env.getAttackTimes()[lane] / 0.2f;
            ASSERT_GE (ratio, 1.0f - 1e-6f);
            ASSERT_LE (ratio, 1.35f + 1e-6f);
            longest = std::max (longest, ratio);
        }
        const float releaseRatio = env.getReleaseTime() / 0.2f;
        ASSERT_GE (releaseRatio, 1.0f - 1e-6f);
        ASSERT_LE (releaseRatio, 1.35f + 1e-6f);
        // The default decay stays at 0.45 s whatever the draws.
        ASSERT_FLOAT_EQ (env.getDecayTimes()[0], 0.45f); // the decay is not randomised
    }
    // Over 500 notes, at least one lane must come close to the 1.35 limit.
    EXPECT_GT (longest, 1.3f);

    // With "Voice Randomness" 0 the draws have no effect.
    s.randomness = 0.0f;
    QuadEnvelope exact;
    // Extreme draws of +1 and -1 with randomness 0 leave every time at its default 0.2 s.
    exact.start (s, 1.0f, 44100.0f, EnvelopeDraws { { 1.0f, -1.0f, 1.0f, -1.0f }, 1.0f });
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_FLOAT_EQ (exact.getAttackTimes()[lane], 0.2f);
    EXPECT_FLOAT_EQ (exact.getReleaseTime(), 0.2f);
}

TEST (QuadEnvelope, RateChangeKeepsTheTimesInSeconds)
{
    EnvelopeSettings s;
    QuadEnvelope env;
    env.start (s, 1.0f, 44100.0f, EnvelopeDraws {});
    env.setSampleRate (96000.0f);
    // A rate of 0 is ignored, so 96000 remains.
    env.setSampleRate (0.0f); // ignored
    EXPECT_FLOAT_EQ (env.getSampleRate(), 96000.0f);
    // The running attack keeps its increment; the decay that follows runs at the new rate.
    stepsUntilStage (env, gain, 1.0f);
    // 0.45 s at 96000 Hz is 43200 samples.
    EXPECT_NEAR (stepsUntilStage (env, gain, 2.0f), 0.45 * 96000, lengthTolerance (0.45 * 96000));
}

TEST (QuadEnvelope, DeactivateSilencesAtOnce)
{
    QuadEnvelope env;
    EXPECT_FALSE (env.isActive());
    env.start (EnvelopeSettings {}, 1.0f, 44100.0f, EnvelopeDraws {});
    env.step();
    // Stops at once, without a release stage.
    env.deactivate();
    EXPECT_FALSE (env.isActive());
    EXPECT_EQ (env.step()[gain], 0.0f);
    env.release(); // no effect on an inactive envelope
    EXPECT_FALSE (env.isActive());
}
} // namespace dolm

namespace dolm
{
TEST (QuadEnvelope, ControlRateStepsAndReleasesLandWhereSingleStepsDo)
{
    // Short stages with bent curves, so that intervals cross stage boundaries and the end.
    EnvelopeSettings s;
    s.attack = { 0.05f, 0.1f, 0.08f, 0.12f };
    s.gainDecay = 0.06f;
    s.gainSustain = 0.6f;
    s.release = 0.05f;
    s.attackCurve = { 0.5f, 2.0f, 1.3f, 0.7f };
    s.releaseCurve = { 1.7f, 0.6f, 1.0f, 2.0f };

    // Releases fall at sample 1, at 37 inside an interval for both sizes, at 48 where an interval
    // ends for both sizes, and later at 2501 and 9000.
    for (int interval : { 3, 16 })
        for (int releaseAt : { 1, 37, 48, 2501, 9000 })
        {
            QuadEnvelope single, stepped;
            single.start (s, 0.8f, 48000.0f, EnvelopeDraws {});
            stepped.start (s, 0.8f, 48000.0f, EnvelopeDraws {});

            int n = 0, intervalStart = 0;
            Vec4 expected, got;
            // n == 0 lets the first interval run; the 100000 cap ends a run that never finishes.
            while ((stepped.isActive() || n == 0) && n < 100000)
            {
                intervalStart = n;
                int taken = 0;
                // advance runs up to interval samples and reports in taken how many it ran.
                got = stepped.advance (interval, taken);
                // The release sample falls inside the interval just advanced.
                if (releaseAt > intervalStart && releaseAt <= intervalStart + taken)
                {
                    // A note-off inside the interval: the release starts at its own sample.
                    for (; n < releaseAt; ++n)
                        single.step();
                    single.release();
                    // This interval's result is dropped and comparison resumes from the release
                    // sample, so releaseAfter must leave stepped as if released after that many
                    // samples of the interval.
                    stepped.releaseAfter (releaseAt - intervalStart);
                    continue;
                }
                for (int k = 0; k < taken; ++k, ++n)
                    expected = single.step();
                // Both must end on the same sample, and each interval's value must match the
                // single-stepped value of its last sample.
                ASSERT_EQ (stepped.isActive(), single.isActive()) << "sample " << n;
                for (int lane = 0; lane < 4; ++lane)
                    ASSERT_NEAR (got[lane], expected[lane], 1.0e-5f)
                        << "interval " << interval << ", release at " << releaseAt << ", sample " << n << ", lane " << lane;
            }
            // Every combination runs until its release has ended.
            EXPECT_FALSE (single.isActive());
        }
}
} // namespace dolm
