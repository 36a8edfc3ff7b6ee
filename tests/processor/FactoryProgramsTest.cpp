// The factory presets as the host's programs: listed by name in the browser's order, chosen as
// the browser chooses them, and followed when the browser or a host state chooses.

#include "presets/PresetFormat.h"
#include "presets/PresetManagerController.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
/** Synthetic singers, with the built factory presets copied in as an install does. */
class InstalledPresets : public ::testing::Test
{
protected:
    test::SyntheticSingerFolders folders;

    void SetUp() override
    {
        const auto built = test::builtContentFolder().getChildFile ("Morvellan/Dolm/Factory Presets");
        if (! built.isDirectory())
            GTEST_SKIP() << "factory presets not built";
        ASSERT_TRUE (built.copyDirectoryTo (factoryFolder()));
    }

    juce::File factoryFolder() const { return folders.sharedProductFolder().getChildFile ("Factory Presets"); }

    /** "Category/Name" of every preset file, read off the folders: sorted, prefixes dropped. */
    juce::StringArray namesOnDisk() const
    {
        const auto withoutPrefix = [] (const juce::String& s) { return s.fromFirstOccurrenceOf ("_", false, false); };
        auto categories = factoryFolder().findChildFiles (juce::File::findDirectories, false);
        categories.sort();
        juce::StringArray names;
        for (const auto& category : categories)
        {
            auto files = category.findChildFiles (juce::File::findFiles, false, "*.dolmpreset");
            files.sort();
            for (const auto& file : files)
                names.add (withoutPrefix (category.getFileName()) + "/" + withoutPrefix (file.getFileNameWithoutExtension()));
        }
        return names;
    }
};

struct BrowserData : PresetManagerController::PresetDataProvider
{
    explicit BrowserData (BramorAudioProcessor& p) : processor (p) {}
    juce::MemoryBlock getPresetData() override { return processor.getPresetData(); }
    void setPresetData (const void* data, size_t size) override { processor.setPresetData (data, size); }
    void presetLoaded (int32_t c, int32_t p) override { processor.presetChosenInBrowser (c, p); }
    BramorAudioProcessor& processor;
};

/** Chooses library preset (c, i) as a click in the browser does. */
void chooseInBrowser (BramorAudioProcessor& processor, int c, int i)
{
    BrowserData data (processor);
    PresetManagerController controller (data, processor.getPresetLibrary(), nullptr, nullptr);
    ASSERT_TRUE (controller.loadPreset (c, i));
    processor.getPresetLibrary().setCurrentPreset (c, i);
}

juce::MemoryBlock stateOf (BramorAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

struct ProgramChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { count += details.programChanged ? 1 : 0; }
    int count = 0;
};
} // namespace

TEST_F (InstalledPresets, ProgramsAreTheFactoryPresetsInTheBrowsersOrder)
{
    BramorAudioProcessor processor;
    const auto expected = namesOnDisk();
    ASSERT_GE (expected.size(), 2);
    ASSERT_EQ (processor.getNumPrograms(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (processor.getProgramName (i), expected[i]) << i;
    EXPECT_EQ (processor.getProgramName (0), "General/Mixed Voices");
    EXPECT_EQ (processor.getProgramName (expected.size()), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0); // the start-up preset is the first one
}

TEST_F (InstalledPresets, ChoosingAProgramIsChoosingItsPresetInTheBrowser)
{
    BramorAudioProcessor byHost, byBrowser;
    const auto names = namesOnDisk();
    for (const int program : { names.size() - 1, 5, 1 })
    {
        SCOPED_TRACE (names[program]);
        byHost.setCurrentProgram (program);
        EXPECT_EQ (byHost.getCurrentProgram(), program);

        auto& library = byBrowser.getPresetLibrary();
        ASSERT_TRUE (library.selectPresetByName (names[program].upToFirstOccurrenceOf ("/", false, false),
                                                 names[program].fromFirstOccurrenceOf ("/", false, false)));
        const auto entry = library.getCurrentPreset();
        chooseInBrowser (byBrowser, entry.categoryIndex, entry.presetIndex);

        // The same sound, settings and current preset: the states are equal byte for byte.
        EXPECT_EQ (stateOf (byHost), stateOf (byBrowser));
        EXPECT_EQ (byHost.getPresetLibrary().getCurrentPreset().name, entry.name);
    }
}

TEST_F (InstalledPresets, TheCurrentProgramFollowsTheBrowserAndHostStates)
{
    BramorAudioProcessor processor;
    ProgramChanges changes;
    processor.addListener (&changes);
    const auto names = namesOnDisk();
    auto& library = processor.getPresetLibrary();

    // A factory preset chosen in the browser becomes the host's current program, and the host
    // hears of it.
    ASSERT_TRUE (library.selectPresetByName ("Choir Pads", "Dark Cathedral"));
    const auto entry = library.getCurrentPreset();
    chooseInBrowser (processor, entry.categoryIndex, entry.presetIndex);
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Choir Pads/Dark Cathedral");
    EXPECT_EQ (changes.count, 1);

    // A host state restores the program it was saved with.
    const auto saved = stateOf (processor);
    BramorAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getProgramName (restored.getCurrentProgram()), "Choir Pads/Dark Cathedral");

    // The host choosing a program is not told back (it knows).
    processor.setCurrentProgram (3);
    EXPECT_EQ (changes.count, 1);
    processor.removeListener (&changes);
}

TEST_F (InstalledPresets, AMissingProgramOrADamagedFileChangesNothing)
{
    BramorAudioProcessor processor;
    processor.setCurrentProgram (2);
    const auto before = stateOf (processor);

    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (processor.getNumPrograms());
    EXPECT_EQ (stateOf (processor), before);

    // A preset file damaged after the scan: the sound and the current program stay.
    const auto names = namesOnDisk();
    auto files = factoryFolder().findChildFiles (juce::File::findFiles, true, "*.dolmpreset");
    files.sort();
    ASSERT_TRUE (files.getLast().replaceWithText ("not a preset"));
    processor.setCurrentProgram (names.size() - 1);
    EXPECT_EQ (stateOf (processor), before);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST (FactoryPrograms, WithoutFactoryPresetsThereIsOneDefaultProgram)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    const auto before = stateOf (processor);
    processor.setCurrentProgram (0);
    EXPECT_EQ (stateOf (processor), before);
}
} // namespace dolm
