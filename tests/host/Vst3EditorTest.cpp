// The plug-in's own window through the framework's VST3 hosting: its size at each stored zoom, and
// opening and closing windows of two instances in turn.

#include "host/Vst3Bundle.h"
#include "platform/DataFolders.h"
#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace dolm
{
namespace
{
// SetUp requires the bundle to describe exactly one plug-in, and each test makes instances from
// that description.
class Vst3Editor : public ::testing::Test
{
protected:
    test::SyntheticSingerFolders folders;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, test::vst3BundleUnderTest().getFullPathName());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        // Each instance is created at 48 kHz with blocks of up to 512 samples.
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    /** Stores the zoom the way the editor does, before the plug-in reads its settings file. */
    void storeZoom (const char* percent)
    {
        // The zoom is written to Dolm.settings in the product's user folder; createDirectory comes
        // first so that save() has a folder to write into.
        const DataFolders product { "Dolm" };
        product.getUserFolder().createDirectory();
        juce::PropertiesFile::Options options;
        juce::PropertiesFile settings (product.getUserFolder().getChildFile ("Dolm.settings"), options);
        settings.setValue ("Zoom", percent);
        ASSERT_TRUE (settings.save());
    }
};

TEST_F (Vst3Editor, OpensAtTheDesignSizeAndAtTheStoredZoom)
{
    struct Case
    {
        const char* stored;
        int width, height;
    };
    // 150 % gives 1536 by 502 (335 × 1.5 = 502.5) and 75 % gives 768 by 251 (251.25), and the
    // tolerance of 1 absorbs that rounding; "500" is not taken as a zoom, and the window opens at
    // the 1024 by 335 design size.
    for (const auto& c : { Case { "100", 1024, 335 }, Case { "150", 1536, 502 }, Case { "75", 768, 251 }, Case { "500", 1024, 335 } })
    {
        SCOPED_TRACE (c.stored);
        storeZoom (c.stored);
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        EXPECT_NEAR (window->getWidth(), c.width, 1);
        EXPECT_NEAR (window->getHeight(), c.height, 1);
        // The editor is destroyed before the processor it belongs to, as the framework requires.
        window.reset();
        instance.reset();
    }
}

TEST_F (Vst3Editor, WindowsOfTwoInstancesOpenAndCloseInTurn)
{
    storeZoom ("100");
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    // A second round shows that the windows can be opened again once both have been closed.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> a (first->createEditorIfNeeded());
        std::unique_ptr<juce::AudioProcessorEditor> b (second->createEditorIfNeeded());
        ASSERT_TRUE (a != nullptr && b != nullptr);
        a.reset(); // the second window keeps drawing with the shared fonts
        EXPECT_EQ (b->getWidth(), 1024);
        // Taking a snapshot makes the remaining window paint after the other one has been
        // destroyed.
        auto snapshot = b->createComponentSnapshot (b->getLocalBounds());
        EXPECT_EQ (snapshot.getWidth(), 1024);
        b.reset();

        // Reopening the first instance's window after both are closed must give the design height
        // again.
        std::unique_ptr<juce::AudioProcessorEditor> again (first->createEditorIfNeeded());
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->getHeight(), 335);
    }
}
} // namespace
} // namespace dolm
