// reset() and prepareToPlay() cut what is sounding: the voices stop without their release and the
// room and reverb tails are gone, so the next block is silent. Nothing else is lost.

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
} // namespace dolm
