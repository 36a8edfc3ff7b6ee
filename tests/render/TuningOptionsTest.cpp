// dolm-render's tuning options: --tuning, --scl, --kbm and --a4, measured on the rendered file, and
// their errors.

#include "processor/VoiceTestSupport.h"
#include "render/RenderProcess.h"
#include "tuning/ScalaTestFiles.h"
#include "tuning/TuningSettings.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
using test::runRenderer;

// The fixture writes three tuning files into the test folder: a 19-step scale, a keyboard mapping,
// and a scale whose count line is -3. The `folders` member keeps synthetic singer material in
// place for every test.
class RenderTuning : public test::RendererFolderTest
{
protected:
    test::SyntheticSingerFolders folders;

    void SetUp() override
    {
        RendererFolderTest::SetUp();
        ASSERT_TRUE (test::writeOneNoteMidi (midiFile)); // A3 for half a second
        dir.getChildFile ("edo19.scl").replaceWithText (test::scala::edo19);
        dir.getChildFile ("a432.kbm").replaceWithText (test::scala::a432);
        dir.getChildFile ("broken.scl").replaceWithText ("broken\n-3\n");
    }

    // This gives a full path inside the fixture folder whether or not the file exists, so
    // "missing.scl" can name a file that was never written.
    juce::String file (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    /** Renders the note with `options` and returns its frequency (0 on failure), looked for
        within 800 cents of `guess`. */
    double sungFrequency (juce::StringArray options, double guess = 220.0)
    {
        // The old file is deleted so that a failed render leaves nothing to read. The reader then
        // comes back null and the result is 0.
        out.deleteFile();
        // A steady pitch: no start slide, vibrato or room.
        options.addArray ({ "--set", "Voice Randomness=0", "--set", "Pitch LFO Range=0", "--set", "Room Level=0",
                            "--set", "Reverb Level=0", "--quiet", midiFile.getFullPathName(), out.getFullPathName() });
        // EXPECT rather than ASSERT lets the function still return a value. A failed render shows
        // up as a frequency of 0.
        const auto r = runRenderer (options);
        EXPECT_EQ (r.exitCode, 0) << r.output;

        juce::WavAudioFormat wav;
        // With `true`, JUCE deletes the stream itself if no reader can be made. Otherwise the
        // reader owns it.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (out), true));
        if (reader == nullptr)
            return 0.0;
        // Two channels are sized to the whole file. Only the left channel is measured below.
        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        // The frequency is searched only between samples 6000 and 24000, and only within 800 cents
        // of `guess`, so a harmonic further away isn't taken for the note.
        return test::peakFrequency (audio.getReadPointer (0), 6000, 24000, guess, reader->sampleRate, 800.0);
    }
};

TEST_F (RenderTuning, TuningOptionsMoveTheSungPitch)
{
    // The same note and sound (vibrato and all) in different tunings: every frequency scales.
    const double equal440 = sungFrequency ({});
    ASSERT_GT (equal440, 0.0);
    // Every setting except A4 is the same, so the measured shift must equal the 432:440 ratio in
    // cents (about 32 cents), within 0.2.
    EXPECT_NEAR (test::cents (sungFrequency ({ "--a4", "432" }), equal440), test::cents (432.0, 440.0), 0.2);

    // The same Scala tuning is built in-process, so the expected pitch of note 57 comes from the
    // tuning code itself rather than from a written-in number.
    TuningSettings tuning;
    tuning.mode = TuningMode::scala;
    tuning.scaleText = test::scala::edo19;
    tuning.mappingText = test::scala::a432;
    TuningTable table;
    // An empty message means the table was built.
    ASSERT_EQ (tuning.buildTable (table), "");
    // The guess below is the table's own frequency, so the 800-cent search window is centred on
    // where the note should land.
    const double expected = test::cents (table.frequency (57), test::noteFrequency (57));
    EXPECT_NEAR (test::cents (sungFrequency ({ "--scl", file ("edo19.scl"), "--kbm", file ("a432.kbm") }, table.frequency (57)), equal440),
                 expected, 0.2);

    // A single note sings in equal temperament in pure mode too.
    EXPECT_NEAR (test::cents (sungFrequency ({ "--tuning", "pure" }), equal440), 0.0, 0.05);
}

TEST_F (RenderTuning, A4TakesBothEndsOfItsRangeAndNothingBeyond)
{
    // Both ends sing: the same note a whole 466:415 apart.
    const double low = sungFrequency ({ "--a4", "415" });
    const double high = sungFrequency ({ "--a4", "466" });
    ASSERT_GT (low, 0.0);
    // 466:415 is about 200 cents. Both ends of the range are accepted and sing that far apart.
    EXPECT_NEAR (test::cents (high, low), test::cents (466.0, 415.0), 0.2);

    // Values only 0.1 Hz outside either end must fail. The message quotes the argument exactly as
    // it was typed.
    for (const char* beyond : { "414.9", "466.1" })
    {
        // The earlier renders in this test left a file at `out`, and without deleting it the
        // existence check below would find that file.
        out.deleteFile();
        const auto r = runRenderer ({ "--a4", beyond, midiFile.getFullPathName(), out.getFullPathName() });
        EXPECT_NE (r.exitCode, 0) << beyond;
        EXPECT_TRUE (r.output.contains ("A4 must be between 415 and 466 Hz, got '" + juce::String (beyond) + "'")) << r.output;
        EXPECT_FALSE (out.exists()) << beyond;
    }
}

TEST_F (RenderTuning, BadTuningOptionsNameTheProblemAndWriteNothing)
{
    const auto wav = out.getFullPathName(), midi = midiFile.getFullPathName();
    // Each case pairs full arguments with a piece of the expected message. None of them uses
    // --quiet.
    struct Case { juce::StringArray args; const char* message; };
    const Case cases[] = {
        { { "--tuning", "fifths", midi, wav }, "tuning must be equal, scala or pure, got 'fifths'" },
        { { "--a4", "500", midi, wav }, "A4 must be between 415 and 466 Hz, got '500'" },
        { { "--tuning", "scala", midi, wav }, "tuning: Scala tuning needs a scale file" },
        { { "--scl", file ("broken.scl"), midi, wav }, "tuning: the scale has no pitches (count -3)" },
        { { "--scl", file ("missing.scl"), midi, wav }, "cannot read tuning file" },
        { { "--scl", file ("edo19.scl"), "--kbm", file ("edo19.scl"), midi, wav }, "tuning: the last key '63.15789' is not a whole number" },
    };
    for (const auto& c : cases)
    {
        const auto r = runRenderer (c.args);
        EXPECT_NE (r.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // Every bad option is caught before a file is written.
        EXPECT_FALSE (out.exists()) << c.args.joinIntoString (" ");
    }
}
} // namespace
} // namespace dolm
