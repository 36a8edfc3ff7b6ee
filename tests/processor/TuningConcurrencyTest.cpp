// The tuning changed from the message thread while the audio thread plays chords in pure
// intonation and receives tuning messages. Short enough for the thread sanitizer.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace dolm
{
TEST (TuningConcurrency, TuningChangesWhileBlocksRender)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    ASSERT_TRUE (processor.isSingerMaterialLoaded());
    processor.setLegatoMode (false);
    processor.prepareToPlay (48000.0, 256);

    const uint8_t retune[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 64, 63, 0x7a, 0x71 };
    const auto tuningMessage = juce::MidiMessage::createSysExMessage (retune, (int) sizeof (retune));

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < 100; ++b)
        {
            midi.clear();
            const int root = 48 + (b * 7) % 12;
            for (int n : { root, root + 4, root + 7 })
                midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
            midi.addEvent (tuningMessage, 100);
            for (int n : { root, root + 4, root + 7 })
                midi.addEvent (juce::MidiMessage::noteOff (1, n), 200);
            processor.processBlock (buffer, midi);
        }
        done = true;
    });

    const TuningMode modes[] = { TuningMode::pure, TuningMode::scala, TuningMode::equal };
    int round = 0;
    while (! done)
    {
        TuningSettings t;
        t.mode = modes[round % 3];
        t.a4 = 430.0 + round % 20;
        t.glideSeconds = 0.01 * (round % 5);
        t.scaleText = "nineteen\n1\n63.1578947\n";
        EXPECT_EQ (processor.setTuning (t), "");
        ++round;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT (round, 0);
}
} // namespace dolm
