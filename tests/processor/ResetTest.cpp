// reset() and prepareToPlay() cut what is sounding: the voices stop without their release and the
// room and reverb tails are gone, so the next block is silent. Nothing else is lost. After a
// reset the output depends only on the MIDI, the settings and the rate: a bounce repeats.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (ProcessorReset, ResetAndPrepareSilenceVoicesAndTails)
{
    test::SyntheticSingerFolders folders;
    for (const bool viaPrepare : { false, true })
    {
        SCOPED_TRACE (viaPrepare ? "prepareToPlay" : "reset");
        BramorAudioProcessor p;
        ASSERT_TRUE (p.isSingerMaterialLoaded());
        test::setNeutralSound (p);
        test::setPlain (p, Param::envelopeRelease, 3.0f); // a long release that must not be heard
        test::setPlain (p, Param::roomLevel, 2.0f);
        test::setPlain (p, Param::reverbLevel, 1.0f);
        test::setPlain (p, Param::reverbSize, 2.0f);
        p.prepareToPlay (48000.0, 512);

        const auto loud = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127);
        const auto sung = test::render (p, { { 0, loud } }, 24000);
        ASSERT_GT (test::rms (sung.getReadPointer (0), 23488, 24000), 0.01);

        if (viaPrepare)
            p.prepareToPlay (48000.0, 512);
        else
            p.reset();

        const auto after = test::render (p, {}, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (after.getSample (ch, i), 0.0f) << "channel " << ch << ", sample " << i;

        const auto again = test::render (p, { { 0, loud } }, 4096);
        EXPECT_GT (test::rms (again.getReadPointer (0), 3584, 4096), 0.01) << "the instrument still sings";
    }
}

TEST (ProcessorReset, LegatoForgetsTheKeysHeldBeforeAReset)
{
    // Two keys held when the host stops the transport; their note-offs never come. The next
    // line must neither glide back to them nor hang when its own key is released.
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor p;
    test::setNeutralSound (p);
    test::setPlain (p, Param::legatoPitchGlideTime, 0.2f); // 0.04 s glides
    p.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (p.getLegatoMode());

    const auto on = [] (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); };
    test::render (p, { { 0, on (60) }, { 4800, on (64) } }, 9600);
    p.reset();

    const auto g = test::noteFrequency (67), c = test::noteFrequency (72);
    const auto out = test::render (p, { { 0, on (67) }, { 9600, on (72) }, { 19200, juce::MidiMessage::noteOff (1, 72) },
                                        { 28800, juce::MidiMessage::noteOff (1, 67) } }, 48000);
    const float* left = out.getReadPointer (0);

    EXPECT_NEAR (test::cents (test::meanFrequency (left, 4800, 9500, 48000.0), g), 0.0, 1.0);
    EXPECT_NEAR (test::cents (test::meanFrequency (left, 14400, 19100, 48000.0), c), 0.0, 1.0);
    EXPECT_NEAR (test::cents (test::meanFrequency (left, 24000, 28700, 48000.0), g), 0.0, 1.0) << "back to the key still held";

    // Releasing the last key played ends the line: 0.2 s of release, then silence.
    EXPECT_LT (out.getMagnitude (0, 28800 + 9700, 48000 - 28800 - 9700), 1.0e-6f);
    EXPECT_EQ (p.getSynth().getHeldNoteCount(), 0);
}

TEST (ProcessorReset, RenderAfterResetRepeatsTheFirstOne)
{
    // The start-up sound (reverb and room on, randomness, LFOs), in each spatial placement: the
    // reverb's modulation, the voices' random draws and "Random pan"'s alternation all run on
    // by themselves unless reset() restarts them.
    test::SyntheticSingerFolders folders;
    for (const float spatialType : { 0.0f, 1.0f, 2.0f })
    {
        SCOPED_TRACE ("Spatial Type " + juce::String (spatialType));
        BramorAudioProcessor p;
        ASSERT_TRUE (p.isSingerMaterialLoaded());
        ASSERT_GT (p.getPlainValues()[Param::reverbLevel], 0.1f);
        test::setPlain (p, Param::spatialType, spatialType);
        p.prepareToPlay (48000.0, 512);

        const std::vector<test::TimedMidi> phrase {
            { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
            { 3000, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80) },
            { 9000, juce::MidiMessage::noteOff (1, 67) },
            { 12000, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 120) },
            { 20000, juce::MidiMessage::noteOff (1, 60) },
            { 21000, juce::MidiMessage::noteOff (1, 64) },
        };
        constexpr int length = 96000; // two seconds: the notes and a good part of their tails
        const auto first = test::render (p, phrase, length);
        p.reset();
        const auto second = test::render (p, phrase, length);

        ASSERT_GT (test::rms (first.getReadPointer (0), 40000, 96000), 1.0e-4) << "a tail to compare";
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (first.getSample (ch, i), second.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}
} // namespace dolm
