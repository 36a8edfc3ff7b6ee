// The tuning changed from the message thread while the audio thread plays chords in pure
// intonation and receives tuning messages. Short enough for the thread sanitizer.

#include "processor/ConcurrentRendering.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (TuningConcurrency, TuningChangesWhileBlocksRender)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    ASSERT_TRUE (processor.isSingerMaterialLoaded());
    // Polyphonic, so the three keys sound together as a chord that pure intonation can retune.
    processor.setLegatoMode (false);
    processor.prepareToPlay (48000.0, 256);

    const uint8_t retune[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 64, 63, 0x7a, 0x71 };
    const auto tuningMessage = juce::MidiMessage::createSysExMessage (retune, (int) sizeof (retune));

    // Each block gets a fresh triad whose root moves by fifths, wrapping within one octave: block
    // 0 plays root 48, block 1 plays 55, block 2 plays 50.
    const auto rounds = test::renderWhileChanging (processor, 100, [&] (int b, juce::MidiBuffer& midi)
    {
        const int root = 48 + (b * 7) % 12;
        for (int n : { root, root + 4, root + 7 })
            midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
        // Offsets 0, 100 and 200 all fall inside the 256-sample blocks. The tuning message
        // therefore lands while the chord sounds, between its note-ons and note-offs.
        midi.addEvent (tuningMessage, 100);
        for (int n : { root, root + 4, root + 7 })
            midi.addEvent (juce::MidiMessage::noteOff (1, n), 200);
    },
    [&] (int round)
    {
        const TuningMode modes[] = { TuningMode::pure, TuningMode::scala, TuningMode::equal };
        TuningSettings t;
        // Cycling the three modes makes successive rounds switch mode, with A4 ranging over
        // 430..449 Hz and glides over 0..0.04 s.
        t.mode = modes[round % 3];
        t.a4 = 430.0 + round % 20;
        t.glideSeconds = 0.01 * (round % 5);
        t.scaleText = "nineteen\n1\n63.1578947\n";
        // An empty string means setTuning accepted the settings, even while blocks render.
        EXPECT_EQ (processor.setTuning (t), "");
    });
    EXPECT_GT (rounds, 0);
}
} // namespace dolm
