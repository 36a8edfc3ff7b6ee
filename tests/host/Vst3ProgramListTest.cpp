// The program list as a VST3 host (and the SDK's validator) reads it from the built bundle:
// through the component's unit information (the framework's host lists programs only through a
// program-change parameter). The programs are the factory presets; a host that switches
// programs gets the preset's state.

#include "host/Vst3Bundle.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace dolm
{
namespace
{
struct ComponentFinder : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    Steinberg::Vst::IComponent* component = nullptr;
};

juce::String toString (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

/** The built singers and factory presets, as an install has them. */
class Vst3Programs : public ::testing::Test
{
protected:
    test::BuiltContentFolders folders;
    juce::VST3PluginFormat format;

    void SetUp() override
    {
        if (! test::builtPresetsAndSingersPresent())
            GTEST_SKIP() << "factory presets and singer material not built";
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, test::vst3BundleUnderTest().getFullPathName());
        EXPECT_EQ (found.size(), 1);
        juce::String error;
        auto instance = found.isEmpty() ? nullptr : format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    int numPresetFiles() const
    {
        return test::builtContentFolder().getChildFile ("Morvellan/Dolm/Factory Presets").findChildFiles (juce::File::findFiles, true, "*.dolmpreset").size();
    }
};

} // namespace

TEST_F (Vst3Programs, TheProgramListNamesEveryFactoryPreset)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ComponentFinder finder;
    instance->getExtensions (finder);
    ASSERT_NE (finder.component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (finder.component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    ASSERT_EQ (list.programCount, numPresetFiles());
    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (toString (name), "General/Mixed Voices");
    ASSERT_EQ (units->getProgramName (list.id, list.programCount - 1, name), Steinberg::kResultTrue);
    EXPECT_EQ (toString (name), "Textures/Shimmer Cloud");
    units->release();
}

TEST_F (Vst3Programs, SwitchingProgramsGivesThePresetsState)
{
    auto hosted = createInstance();
    ASSERT_NE (hosted, nullptr);
    ASSERT_EQ (hosted->getNumPrograms(), numPresetFiles());

    for (const int program : { 7, 2 })
    {
        hosted->setCurrentProgram (program);
        EXPECT_EQ (hosted->getCurrentProgram(), program);

        BramorAudioProcessor reference; // the same preset chosen in this process
        reference.setCurrentProgram (program);
        EXPECT_EQ (hosted->getProgramName (program), reference.getProgramName (program));
        juce::MemoryBlock expected;
        reference.getStateInformation (expected);

        // What the host saves of the plug-in's processor part: its state, then the wrapper's own.
        juce::MemoryBlock saved;
        hosted->getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        juce::MemoryBlock component;
        ASSERT_TRUE (component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})));
        ASSERT_GE (component.getSize(), expected.getSize());
        EXPECT_EQ (juce::MemoryBlock (component.getData(), expected.getSize()), expected) << "program " << program;
    }
}
} // namespace dolm
