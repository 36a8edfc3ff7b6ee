// How processBlock times MIDI against rendering: a recording voice in place of the singers shows
// where the synthesiser splits the block, and rendered audio shows that long host blocks give the
// same result as ordinary ones.

#include "processor/VoiceTestSupport.h"
#include "voice/WaveSound.h"

#include <gtest/gtest.h>

#include <string>

namespace dolm
{
namespace
{
using test::TimedMidi;

class TimelineVoice : public LegatoVoice
{
public:
    explicit TimelineVoice (std::vector<std::string>& l) : log (l) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int note, float, juce::SynthesiserSound*, int) override { current = note; log.push_back ("on " + std::to_string (note)); }
    void stopNote (float, bool) override { log.push_back ("off"); clearCurrentNote(); }
    void legatoNoteChange (int note, float) override { current = note; log.push_back ("move " + std::to_string (note)); }
    void tuningChanged() noexcept override
    {
        if (isVoiceActive()) // a sounding note is retuned
            log.push_back ("retune");
    }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    bool isNoteReleased() const noexcept override { return false; }
    int getCurrentNote() const noexcept override { return current; }

    void renderNextBlock (juce::AudioBuffer<float>& b, int start, int n) override
    {
        log.push_back ("render " + std::to_string (start) + "+" + std::to_string (n) + " of " + std::to_string (b.getNumSamples()));
    }

private:
    std::vector<std::string>& log;
    int current = -1;
};

class BlockTiming : public ::testing::Test
{
protected:
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    std::vector<std::string> log;

    void SetUp() override
    {
        processor.setLegatoMode (true); // the expectations below follow one legato line
        processor.prepareToPlay (48000.0, 512);
        auto& synth = processor.getSynth();
        synth.clearVoices();
        synth.addVoice (new TimelineVoice (log));
        ASSERT_FALSE (processor.isSuspended());
    }

    std::vector<std::string> process (int numSamples, const std::vector<TimedMidi>& events)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e.message, e.sample);
        processor.processBlock (buffer, midi);
        return std::exchange (log, {});
    }
};

using Log = std::vector<std::string>;
juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }

TEST_F (BlockTiming, EventsSplitTheRenderingWhereTheyFall)
{
    // No events: one piece.
    EXPECT_EQ (process (512, {}), (Log { "render 0+512 of 512" }));

    // An event at 0 is handled before anything is rendered.
    EXPECT_EQ (process (512, { { 0, on (60) } }), (Log { "on 60", "render 0+512 of 512" }));

    // A note at 100 sounds from 100; an event 10 samples later is handled at its own sample:
    // however close events lie, none moves (where it would move to would follow the host's
    // block boundaries). Events at one sample are handled together.
    EXPECT_EQ (process (512, { { 100, on (62) }, { 110, on (64) } }),
               (Log { "render 0+100 of 512", "move 62", "render 100+10 of 512", "move 64", "render 110+402 of 512" }));
    EXPECT_EQ (process (512, { { 10, on (65) }, { 11, on (67) }, { 11, on (69) } }),
               (Log { "render 0+10 of 512", "move 65", "render 10+1 of 512", "move 67", "move 69", "render 11+501 of 512" }));

    // Events with negative positions are ignored.
    EXPECT_EQ (process (512, { { -5, on (70) } }), (Log { "render 0+512 of 512" }));
}

TEST_F (BlockTiming, EventsAroundTuningMessagesKeepTheirSamples)
{
    // A tuning message (system exclusive) splits the block where it falls; the notes after it
    // in the same block still start at their own samples, never at the message's.
    const uint8_t retune[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 64, 63, 0x7a, 0x71 };
    const auto tuning = juce::MidiMessage::createSysExMessage (retune, (int) sizeof (retune));
    EXPECT_EQ (process (512, { { 64, tuning }, { 256, on (60) }, { 300, on (62) }, { 400, tuning }, { 450, on (64) } }),
               (Log { "render 0+64 of 512", "render 64+192 of 512", "on 60", "render 256+44 of 512", "move 62",
                      "render 300+100 of 512", "render 400+50 of 512", "move 64", "render 450+62 of 512" }));

    // At the block's start (retuning the sounding key 64), and together with notes at its own
    // sample: each of them is handled once.
    EXPECT_EQ (process (512, { { 0, tuning }, { 192, on (65) }, { 192, tuning } }),
               (Log { "retune", "render 0+192 of 512", "move 65", "render 192+320 of 512" }));
    EXPECT_EQ (process (512, { { 100, on (67) }, { 300, on (69) }, { 300, on (71) }, { 300, tuning } }),
               (Log { "render 0+100 of 512", "move 67", "render 100+200 of 512", "move 69", "move 71", "render 300+212 of 512" }));
}

TEST_F (BlockTiming, ATuningMessageRetunesFromItsOwnSample)
{
    // Key 64 sounds; the message retunes it halfway through the block, not before.
    const uint8_t retune[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 64, 63, 0x7a, 0x71 };
    EXPECT_EQ (process (512, { { 0, on (64) }, { 256, juce::MidiMessage::createSysExMessage (retune, (int) sizeof (retune)) } }),
               (Log { "on 64", "render 0+256 of 512", "retune", "render 256+256 of 512" }));
}

TEST_F (BlockTiming, AnEmptyBlockStillHandlesItsEvents)
{
    EXPECT_EQ (process (0, { { 0, on (60) } }), (Log { "on 60" }));
}

TEST_F (BlockTiming, LongHostBlocksAreRenderedInSlicesWithTheirOwnEvents)
{
    // 25000 samples: slices of 10000, 10000 and 5000, each event in its slice at its own offset.
    EXPECT_EQ (process (25000, { { 5000, on (60) }, { 10000, on (62) }, { 24900, on (64) } }),
               (Log { "render 0+5000 of 10000", "on 60", "render 5000+5000 of 10000", "move 62", "render 0+10000 of 10000",
                      "render 0+4900 of 5000", "move 64", "render 4900+100 of 5000" }));
}

TEST_F (BlockTiming, EventsBeyondTheBlockEndAreHandledOnceInItsLastSample)
{
    // A host that places events at or past the end: each is handled once, at the last sample.
    EXPECT_EQ (process (512, { { 100, on (60) }, { 512, on (62) }, { 900, on (64) } }),
               (Log { "render 0+100 of 512", "on 60", "render 100+411 of 512", "move 62", "move 64", "render 511+1 of 512" }));
    EXPECT_EQ (process (20000, { { 20000, on (65) } }),
               (Log { "render 0+10000 of 10000", "render 0+9999 of 10000", "move 65", "render 9999+1 of 10000" }));
}

//==============================================================================
/** The same MIDI rendered with real voices in host blocks of `blockSize`. The third note starts
    after the first voice has ended, so the random draws it makes depend on that voice stopping at
    the same sample in both cases. */
juce::AudioBuffer<float> renderLine (int blockSize)
{
    BramorAudioProcessor p;
    EXPECT_TRUE (p.isSingerMaterialLoaded());
    test::setNeutralSound (p);
    test::setPlain (p, Param::voiceRandomness, 0.6f);
    test::setPlain (p, Param::pitchLfoRange, 0.01f);
    test::setPlain (p, Param::voiceFluctuation, 0.5f);
    test::setPlain (p, Param::numVoices, 2.0f);
    test::setPlain (p, Param::spatialType, 0.0f);
    test::setPlain (p, Param::spatialWidth, 0.7f);
    test::setPlain (p, Param::ctrl1VowelMod, 0.5f);
    test::setPlain (p, Param::ctrl1Attack, 0.05f);
    p.prepareToPlay (48000.0, blockSize);

    // The output gain ramps to its target over the first block, whatever its length: a short
    // silent block first, so that the compared audio starts with the ramps settled.
    juce::AudioBuffer<float> leadIn (2, 512);
    juce::MidiBuffer noEvents;
    p.processBlock (leadIn, noEvents);

    const std::vector<TimedMidi> events {
        { 300, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 90) },
        { 5100, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
        { 9990, juce::MidiMessage::controllerEvent (1, 1, 100) },
        { 10030, juce::MidiMessage::pitchWheel (1, 12000) },
        { 12000, juce::MidiMessage::noteOff (1, 60) },
        { 16000, juce::MidiMessage::noteOff (1, 57) },
        { 32000, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80) },
        { 40000, juce::MidiMessage::noteOff (1, 64) },
    };
    return test::render (p, events, 50000, blockSize);
}

TEST (LongBlocks, MatchOrdinaryBlocks)
{
    test::SyntheticSingerFolders folders;
    const auto reference = renderLine (512);
    ASSERT_GT (reference.getMagnitude (0, 0, reference.getNumSamples()), 0.05f);

    for (int blockSize : { 16384, 25000 })
    {
        const auto longBlocks = renderLine (blockSize);
        double peakDifference = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < reference.getNumSamples(); ++i)
                peakDifference = juce::jmax (peakDifference, (double) std::abs (longBlocks.getSample (ch, i) - reference.getSample (ch, i)));
        EXPECT_LT (juce::Decibels::gainToDecibels (peakDifference / reference.getMagnitude (0, reference.getNumSamples()), -200.0), -90.0)
            << "block size " << blockSize;
    }
}
} // namespace
} // namespace dolm
