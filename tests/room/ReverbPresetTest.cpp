/*
 * Checks the reverb presets: each embedded preset decodes to a known table of settings, and short,
 * out-of-range or null data decodes to zeros or fixed floors. Switching presets through the test
 * Chain is checked case by case: Dark clears the tail, Cold glides its EQ and pre-delay while the
 * tail goes on, reselecting a preset changes only the width for one block, and out-of-range
 * selections fall back to 0.
 */
#include "ChainTestSupport.h"

#include "resources/Resources.h"
#include "room/ReverbPresets.h"

namespace dolm
{
using namespace dolm::test;

TEST (ReverbPresets, DecodeToTheirPlainSettings)
{
    struct Row
    {
        const char* name;
        float preDelayMs;
        int preType;
        float preFrequency, preGain;
        int postType;
        float postFrequency, dampingHz, modDepth;
        int configuration;
        float mix;
    };
    // Rows are in preset index order, so rows[index] pairs with reverbPresetName(index).
    const Row rows[] {
        { "Normal", 3.3333f, 3, 718.51f, 2.7077f, 3, 3670.2f, 15361.0f, 0.300375f, 1, 0.3925f },
        { "Dark", 13.31f, 3, 2069.6f, -4.6769f, 2, 415.66f, 10342.0f, 0.300375f, 2, 0.3475f },
        { "Bright", 3.3333f, 3, 866.0f, 5.9897f, 2, 1634.3f, 20000.0f, 0.097875f, 0, 0.3925f },
        { "Cold", 8.1667f, 1, 156.41f, -11.077f, 3, 533.15f, 15361.0f, 0.09f, 0, 0.38125f },
        { "Warm", 8.1667f, 2, 241.8f, -4.1026f, 2, 642.58f, 10342.0f, 0.09f, 0, 0.4825f },
        { "Boomy", 1.5f, 3, 83.946f, 4.3487f, 2, 1584.2f, 8203.8f, 0.097875f, 0, 0.415f },
    };

    for (int index = 0; index < numReverbPresets; ++index)
    {
        const auto& row = rows[index];
        SCOPED_TRACE (row.name);
        EXPECT_STREQ (reverbPresetName (index), row.name);
        const Resource r = lookupResource (reverbPresetResourceName (index));
        // 108 bytes hold 27 four-byte values; the damaged-data test below writes fields at
        // multiples of 4.
        ASSERT_EQ (r.size, 108u);
        const ReverbSettings s = decodeReverbPreset (r.data, r.size);
        // The tolerance is relative above 1 and absolute below: 15361 Hz may be off by about 15.4,
        // a depth of 0.3 by 0.001.
        const auto near = [] (float actual, float expected) { EXPECT_NEAR (actual, expected, 1e-3f * std::max (1.0f, std::abs (expected))); };
        near (s.preDelayMs, row.preDelayMs);
        EXPECT_EQ (s.preEq.type, row.preType);
        near (s.preEq.frequency, row.preFrequency);
        near (s.preEq.gainDecibels, row.preGain);
        EXPECT_EQ (s.postEq.type, row.postType);
        near (s.postEq.frequency, row.postFrequency);
        near (s.dampingHz, row.dampingHz);
        near (s.modDepth, row.modDepth);
        EXPECT_EQ (s.configuration, row.configuration);
        near (s.erLateMix, row.mix);
        EXPECT_FALSE (s.preEq.bypass);
        EXPECT_FALSE (s.postEq.bypass);
    }
}

TEST (ReverbPresets, ShortOrDamagedDataReadsAsZero)
{
    const Resource normal = lookupResource ("normal_drp");
    ASSERT_TRUE (normal.isValid());
    // 50 bytes hold twelve whole values; fields past them read as zero, except damping, which
    // reads as 20 Hz.
    const ReverbSettings cut = decodeReverbPreset (normal.data, 50); // rows 0..11 only
    EXPECT_NEAR (cut.preDelayMs, 3.3333f, 1e-3f);
    EXPECT_EQ (cut.dampingHz, 20.0f);
    EXPECT_EQ (cut.diffusion, 0.0f);
    EXPECT_EQ (cut.configuration, 0);

    std::vector<unsigned char> bytes ((const unsigned char*) normal.data, (const unsigned char*) normal.data + 108);
    // Float bit patterns named for a NaN and the largest finite float are written over single
    // fields.
    const uint32_t nan = 0x7fc00000u, huge = 0x7f7fffffu;
    std::memcpy (bytes.data() + 17 * 4, &nan, 4);  // configuration
    std::memcpy (bytes.data() + 2 * 4, &huge, 4);  // pre-EQ type
    const ReverbSettings damaged = decodeReverbPreset (bytes.data(), bytes.size());
    EXPECT_EQ (damaged.configuration, 0);
    // The huge pre-EQ type is clamped to 4, the NaN configuration falls back to 0, and null data
    // with a size also gives configuration 0.
    EXPECT_EQ (damaged.preEq.type, 4);
    EXPECT_EQ (decodeReverbPreset (nullptr, 108).configuration, 0);
}

TEST (ReverbPresets, DarkSwitchesToTypeThreeAndClearsTheTail)
{
    Chain c;
    c.chain.setReverbType (2); // "Bright": "Type One"
    c.silence (2048);
    EXPECT_EQ (c.chain.getReverb().getAppliedConfiguration(), 0);
    c.values[Param::roomLevel] = 0.0f;
    Block burst = noiseBlock (512, 3);
    c.process (burst);

    c.chain.setReverbType (1); // "Dark"
    auto& reverb = c.chain.getReverb();
    float left[512] {}, right[512] {};
    // Silence processed right after the switch: configuration 2 is applied within this call and
    // every sample is exactly zero, so Bright's tail was dropped, not faded.
    reverb.process (left, right, 512);
    EXPECT_EQ (reverb.getAppliedConfiguration(), 2);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (left[i], 0.0f) << i;
}

TEST (ReverbPresets, ColdAfterBrightKeepsTheTailAndGlidesTheEq)
{
    Chain c;
    c.chain.setReverbType (2); // "Bright"
    c.silence (8192);
    auto& reverb = c.chain.getReverb();
    // 8192 silent samples let Bright settle, so its high-shelf pre-EQ is in place before the
    // switch.
    ASSERT_EQ (reverb.getPreEq().getType(), EqType::highShelf);

    float left[512], right[512];
    for (int i = 0; i < 512; ++i)
        left[i] = right[i] = (i % 7 == 0) ? 0.5f : 0.0f;
    reverb.process (left, right, 512);

    c.chain.setReverbType (3); // "Cold"
    float tailL[64] {}, tailR[64] {};
    reverb.process (tailL, tailR, 64);
    EXPECT_EQ (reverb.getAppliedConfiguration(), 0);
    double e = 0.0;
    for (float v : tailL)
        e += (double) v * v;
    EXPECT_GT (e, 0.0) << "the tail goes on";

    const auto& eq = reverb.getPreEq();
    EXPECT_EQ (eq.getType(), EqType::lowShelf) << "the type changes at once";
    EXPECT_TRUE (eq.getFrequencyRamp().isRamping());
    EXPECT_TRUE (eq.getQRamp().isRamping());
    EXPECT_TRUE (eq.getGainRamp().isRamping());
    // The EQ ramps run 256 samples; the 64-sample call used 64, leaving 192.
    EXPECT_EQ (eq.getFrequencyRamp().getRemaining(), 256 - 64);
    EXPECT_NEAR (eq.getFrequencyRamp().getTarget(), 156.41f, 0.01f);

    const auto& pd = reverb.getPreDelay();
    EXPECT_TRUE (pd.isCrossfading());
    // At 48 samples per millisecond, Cold's 8.1667 ms is about 392 samples on the new tap and
    // Bright's 3.3333 ms about 160 on the old one.
    EXPECT_NEAR (pd.getTapDelay (pd.getActiveTap())[0], 8.1667f * 48.0f, 0.1f);
    EXPECT_NEAR (pd.getTapDelay (1 - pd.getActiveTap())[0], 3.3333f * 48.0f, 0.1f);

    reverb.process (tailL, tailR, 64);
    reverb.process (left, right, 512);
    // 576 more samples exceed the 192 left, so the ramp has ended.
    EXPECT_FALSE (eq.getFrequencyRamp().isRamping());
}

TEST (ReverbPresets, ReselectingThePresetOnlyTouchesTheWidth)
{
    Chain c;
    c.values[Param::reverbWidth] = 0.5f;
    c.chain.setReverbType (2);
    c.silence (8192);
    Block burst = noiseBlock (512, 8);
    c.process (burst);

    const auto& reverb = c.chain.getReverb();
    // Kept to show that reselecting leaves the decay target as it was.
    const float decayTarget = reverb.getDecayTimeRamp().getTarget();
    EXPECT_FLOAT_EQ (reverb.getWidthRamp().getTarget(), 0.5f);

    c.chain.setReverbType (2);
    Block quiet (64);
    c.process (quiet);
    EXPECT_EQ (c.chain.getReverbType(), 2);
    EXPECT_EQ (reverb.getAppliedConfiguration(), 0);
    EXPECT_FALSE (reverb.getPreEq().getFrequencyRamp().isRamping());
    EXPECT_FALSE (reverb.getPostEq().getGainRamp().isRamping());
    EXPECT_FALSE (reverb.getPreDelay().isCrossfading());
    EXPECT_EQ (reverb.getDecayTimeRamp().getTarget(), decayTarget);
    EXPECT_NEAR (reverb.getWidthRamp().getTarget(), 0.86837f, 1e-4f) << "the preset's spread, for one block";
    double e = 0.0;
    for (float v : quiet.left)
        e += (double) v * v;
    EXPECT_GT (e, 0.0) << "the tail is kept";

    c.process (quiet);
    EXPECT_FLOAT_EQ (reverb.getWidthRamp().getTarget(), 0.5f) << "then \"Reverb Width\" again";
}

TEST (ReverbPresets, SelectionsAreClamped)
{
    Chain c;
    // Index 5 is the last valid preset; 9 and −3 fall back to 0, not to the nearest end, and room
    // types do the same with 4 kept and 7 read as 0.
    c.chain.setReverbType (5);
    EXPECT_EQ (c.chain.getReverbType(), 5);
    c.chain.setReverbType (9);
    EXPECT_EQ (c.chain.getReverbType(), 0);
    c.chain.setReverbType (-3);
    EXPECT_EQ (c.chain.getReverbType(), 0);
    c.chain.setRoomType (4);
    EXPECT_EQ (c.chain.getRoomType(), 4);
    c.chain.setRoomType (7);
    EXPECT_EQ (c.chain.getRoomType(), 0);
}
} // namespace dolm
