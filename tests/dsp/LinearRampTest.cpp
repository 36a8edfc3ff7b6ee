#include "dsp/LinearRamp.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (LinearRamp, ReachesANewTargetInExactlyItsLength)
{
    LinearRamp<float> ramp (0.0f);
    EXPECT_EQ (ramp.getLength(), 256);
    ramp.setTarget (1.0f);
    EXPECT_TRUE (ramp.isRamping());
    EXPECT_FLOAT_EQ (ramp.getStep(), 1.0f / 256.0f);
    EXPECT_FLOAT_EQ (ramp.next(), 1.0f / 256.0f); // the first read already moves
    for (int n = 2; n < 256; ++n)
        ramp.next();
    EXPECT_NEAR (ramp.next(), 1.0f, 1e-6f); // sample 256
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), 1.0f); // then exactly the target
}

TEST (LinearRamp, AnUnchangedTargetDoesNotRestartTheRamp)
{
    LinearRamp<float> ramp (0.0f, 10);
    ramp.setTarget (2.0f);
    for (int n = 0; n < 5; ++n)
        ramp.next();
    ramp.setTarget (2.0f);
    EXPECT_EQ (ramp.getRemaining(), 5);

    // A new target mid-way starts from the current value.
    ramp.setTarget (0.0f);
    EXPECT_EQ (ramp.getRemaining(), 10);
    EXPECT_FLOAT_EQ (ramp.getStep(), -1.0f / 10.0f);
}

TEST (LinearRamp, ZeroLengthJumpsAndResetClearsTheRamp)
{
    LinearRamp<double> ramp (3.0);
    ramp.setTarget (5.0, 0);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), 5.0);

    ramp.setTarget (1.0, 100);
    ramp.next();
    ramp.reset (7.0);
    EXPECT_EQ (ramp.next(), 7.0);
    EXPECT_EQ (ramp.getLength(), 256);
    EXPECT_FALSE (ramp.isRamping());

    // An explicit ramp restarts even towards the stored target.
    ramp.rampFrom (0.5, 7.0, 6.5 / 4.0, 4);
    EXPECT_EQ (ramp.getRemaining(), 4);
    EXPECT_DOUBLE_EQ (ramp.next(), 2.125);
}

TEST (LinearRamp, FourLaneRampsMoveTogether)
{
    LinearRamp<Vec4> ramp (Vec4 (1.0f), 4);
    ramp.setTarget (Vec4 (1.0f, 2.0f, 3.0f, 5.0f));
    Vec4 v;
    for (int n = 0; n < 2; ++n)
        v = ramp.next();
    EXPECT_FLOAT_EQ (v[0], 1.0f);
    EXPECT_FLOAT_EQ (v[1], 1.5f);
    EXPECT_FLOAT_EQ (v[3], 3.0f);

    // A target differing in one lane only is a new target.
    ramp.setTarget (Vec4 (1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ (ramp.getRemaining(), 4);
    ramp.setTarget (Vec4 (1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ (ramp.getRemaining(), 4);
}
} // namespace dolm
