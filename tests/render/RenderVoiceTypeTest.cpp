// dolm-render sings: the voice type option, and what a render does without singer material.

#include "processor/VoiceTestSupport.h"

#include "render/RenderProcess.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace dolm
{
namespace
{
using test::peakOf;
using test::runRenderer;

class RenderVoiceType : public test::RendererFolderTest
{
protected:
    void SetUp() override
    {
        RendererFolderTest::SetUp();
        // If the MIDI file can't be written, the ASSERT in SetUp stops the test before its body
        // runs, so the failure isn't blamed on the renderer.
        ASSERT_TRUE (test::writeOneNoteMidi (midiFile));
    }
};

TEST_F (RenderVoiceType, SingsWithTheChosenVoiceType)
{
    // These folders stay alive for the whole loop. The voice type's name, its lowercase spelling
    // and the index "0" must all pick the same material and give a peak above 0.05.
    test::SyntheticSingerFolders folders; // "Mixed" material only
    for (const char* type : { "Mixed", "mixed", "0" })
    {
        // The file is deleted first, so a file left by the previous spelling can't pass the peak
        // check.
        out.deleteFile();
        auto r = runRenderer ({ "--quiet", "--tail", "0.3", "--voice-type", type, midiFile.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_FALSE (r.output.contains ("Missing files")) << r.output;
        EXPECT_GT (peakOf (out), 0.05f) << type;
    }
}

TEST_F (RenderVoiceType, MissingMaterialRendersSilenceWithOneLineOfWarning)
{
    // A failed load still exits with 0 and writes a file.
    test::SyntheticSingerFolders folders; // no "Male" files: the load fails after the "Mixed" one
    auto r = runRenderer ({ "--quiet", "--tail", "0.3", "--voice-type", "Male", midiFile.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // The trimmed output must be exactly one line, the warning, even though the load fails
    // partway.
    EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
    EXPECT_TRUE (r.output.contains ("Dolm: Missing files")) << r.output;
    EXPECT_EQ (peakOf (out), 0.0f);

    // Second case: empty data folders, so there is no singer material at all. The render still
    // succeeds with one line of output and pure silence.
    test::TemporaryDataFolders empty;
    out.deleteFile();
    r = runRenderer ({ "--quiet", "--voice-type", "Female", midiFile.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
    EXPECT_EQ (peakOf (out), 0.0f);
}

TEST_F (RenderVoiceType, UnknownVoiceTypeIsAnErrorAndWritesNothing)
{
    // "3" and "-1" are rejected, while "0" was accepted as a voice type in the test above.
    for (const char* type : { "Tenor", "3", "-1", "" })
    {
        auto r = runRenderer ({ "--voice-type", type, midiFile.getFullPathName(), out.getFullPathName() });
        EXPECT_NE (r.exitCode, 0) << type;
        EXPECT_TRUE (r.output.contains ("voice type must be Mixed, Male or Female")) << r.output;
        // No output file exists, so the option is checked before any rendering starts.
        EXPECT_FALSE (out.exists()) << type;
    }
}
} // namespace
} // namespace dolm
