// A host restores and stores its state on a thread of its own while the editor reads the
// current-preset record on the message thread (and the user picks presets there). Short enough
// for the thread sanitizer.

#include "presets/PresetFormat.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace dolm
{
TEST (PresetRecordConcurrency, HostRestoresStatesWhileTheEditorReadsTheRecord)
{
    test::SyntheticSingerFolders folders;
    const auto category = folders.sharedProductFolder().getChildFile (PresetLibrary::factoryFolderName).getChildFile ("01_Choirs");
    ASSERT_TRUE (category.createDirectory());
    {
        BramorAudioProcessor maker;
        const auto payload = maker.getPresetData();
        const auto bytes = wrapPresetData (payload.getData(), payload.getSize());
        for (const char* file : { "01_Alto.dolmpreset", "02_Bass.dolmpreset" })
            ASSERT_TRUE (category.getChildFile (file).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    BramorAudioProcessor processor;
    auto& library = processor.getPresetLibrary();
    ASSERT_EQ (library.getCategoryDisplayName (0), "Choirs");

    // One host state naming each preset.
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (library.setCurrentPreset (0, i));
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ASSERT_EQ (state.getSize(), StateBlob::sizeWithCurrentPreset);
        states.push_back (state);
    }

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int round = 0; round < 30; ++round)
        {
            const auto& state = states[(size_t) (round % 2)];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }
        done = true;
    });

    int polls = 0;
    while (! done)
    {
        const auto current = library.getCurrentPreset(); // what the editor shows after a change message
        EXPECT_TRUE (current.valid);
        EXPECT_TRUE (current.name == "Alto" || current.name == "Bass") << current.name;
        if (++polls % 8 == 0)
            library.setCurrentPreset (0, polls % 2); // the user picks one in the browser
        std::this_thread::yield();
    }
    host.join();

    EXPECT_GT (polls, 0);
    processor.setStateInformation (states[0].getData(), (int) states[0].getSize());
    EXPECT_EQ (library.getCurrentPreset().name, "Alto");
}
} // namespace dolm
