// The voice settings the editor and the state restore change while the audio thread plays: legato
// mode, controller sources and learn, LFO shapes. Short enough for the thread sanitizer.

#include "processor/ConcurrentRendering.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
TEST (VoiceSettingsConcurrency, SettingsChangeWhileBlocksRender)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    ASSERT_TRUE (processor.isSingerMaterialLoaded());
    processor.prepareToPlay (48000.0, 256);

    const auto rounds = test::renderWhileChanging (processor, 100, [] (int b, juce::MidiBuffer& midi)
    {
        const int note = 48 + (b * 7) % 24;
        midi.addEvent (juce::MidiMessage::noteOn (1 + b % 16, note, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, b % 3 == 0 ? 1 : 74, b % 128), 40);
        midi.addEvent (juce::MidiMessage::channelPressureChange (2, b % 128), 80);
        midi.addEvent (juce::MidiMessage::noteOff (1 + b % 16, note), 200);
    },
    [&] (int round)
    {
        processor.setLegatoMode (round % 2 == 0);
        processor.setCtrlSource (1, round % 2 == 0 ? WaveSynth::sourceChannelPressure : 1);
        processor.setCtrlLearnArmed (2, round % 3 == 0);
        processor.setLfoShape (round % 4, round % 4);
        (void) processor.hasCtrlLearned (2);
        (void) processor.getCtrlValue (1);
        (void) processor.getCtrlSource (2);
    });

    EXPECT_GT (rounds, 0);
    processor.setCtrlLearnArmed (2, false);
    EXPECT_FALSE (processor.hasCtrlLearned (2));
}
} // namespace dolm
