// The host's transport, read from its play head: an export that starts at a position sounds the
// same bit for bit whatever ran before it (the reverb's modulation, the voices' random draws and
// alternations start again), playback that runs on is left alone, a jump starts afresh, and a
// start under a ringing tail neither clicks nor cuts it. Without a play head nothing changes.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace dolm
{
namespace
{
constexpr int rate = 48000;

/** What a host reports for the next block. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    bool playing = false;
    int64_t time = 0;
    bool givesPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! givesPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (time);
        return info;
    }
};

enum class PlayHead { attached, none };

/** A processor with the start-up sound (reverb and room on), prepared at 48 kHz, in a host. */
struct HostedProcessor
{
    FakePlayHead head;
    std::unique_ptr<BramorAudioProcessor> processor = std::make_unique<BramorAudioProcessor>();
    bool clockRunsWhileStopped = false; // the position moves on while the transport stands

    explicit HostedProcessor (PlayHead playHead = PlayHead::attached)
    {
        EXPECT_TRUE (processor->isSingerMaterialLoaded());
        if (playHead == PlayHead::attached)
            processor->setPlayHead (&head);
        processor->prepareToPlay (rate, 512);
    }

    /** Renders `total` samples with the transport playing from `from` (or standing at it), the
        block lengths going round `blocks`, each event in the block it falls into. */
    juce::AudioBuffer<float> run (bool playing, int64_t from, const std::vector<test::TimedMidi>& events, int total,
                                  const std::vector<int>& blocks = { 512 })
    {
        return run (playing, from, events, total, blocks, total, 0);
    }

    /** As above, the transport jumping to `jumpTo` at sample `jumpAt` (a block start). */
    juce::AudioBuffer<float> run (bool playing, int64_t from, const std::vector<test::TimedMidi>& events, int total,
                                  const std::vector<int>& blocks, int jumpAt, int64_t jumpTo)
    {
        juce::AudioBuffer<float> out (2, total), block (2, 4096);
        juce::MidiBuffer midi;
        size_t next = 0;
        for (int start = 0; start < total; ++next)
        {
            const int n = juce::jmin (blocks[next % blocks.size()], total - start);
            block.setSize (2, n, false, false, true);
            midi.clear();
            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + n)
                    midi.addEvent (e.message, e.sample - start);
            head.playing = playing;
            head.time = ! playing && ! clockRunsWhileStopped ? from
                      : start < jumpAt                        ? from + start
                                                              : jumpTo + start - jumpAt;
            processor->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
            start += n;
        }
        return out;
    }

    juce::AudioBuffer<float> play (int64_t from, const std::vector<test::TimedMidi>& events, int total,
                                   const std::vector<int>& blocks = { 512 })
    {
        return run (true, from, events, total, blocks);
    }

    juce::AudioBuffer<float> stopped (int64_t at, const std::vector<test::TimedMidi>& events, int total)
    {
        return run (false, at, events, total);
    }
};

juce::MidiMessage on (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

/** The phrase of an export: overlapping notes, their releases and a good part of the tail. */
const std::vector<test::TimedMidi> phrase {
    { 0, on (60, 100) }, { 3000, on (67, 80) }, { 9000, off (67) }, { 12000, on (64, 120) },
    { 20000, off (60) }, { 21000, off (64) },
};
constexpr int phraseLength = 2 * rate;

/** Index of the first sample at which a and b differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;
    return -1;
}

/** The largest difference between a[i] and b[i - offset] over a's samples [from, to). */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to, int offset)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < to; ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i - offset)));
    return largest;
}

/** The largest second difference |x[i] - 2 x[i-1] + x[i-2]| of either channel over [from, to):
    what a click or a cut adds to a smooth tail. */
float largestBend (const juce::AudioBuffer<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* s = x.getReadPointer (ch);
        for (int i = juce::jmax (2, from); i < to; ++i)
            largest = std::max (largest, std::abs (s[i] - 2.0f * s[i - 1] + s[i - 2]));
    }
    return largest;
}

/** A note sung with the transport stopped, released after half a second. */
const std::vector<test::TimedMidi> liveNote { { 0, on (64, 90) }, { rate / 2, off (64) } };
/** Long enough after liveNote for its reverb tail to have died away (below -100 dB for a second). */
constexpr int tailDecayed = 6 * rate;
constexpr int64_t songPosition = 10 * rate;
} // namespace

TEST (TransportRestart, AnExportFromOnePositionRepeatsWhateverRanBefore)
{
    test::SyntheticSingerFolders folders;
    HostedProcessor fresh;
    const auto reference = fresh.play (songPosition, phrase, phraseLength);
    ASSERT_GT (test::rms (reference.getReadPointer (0), rate, phraseLength), 1.0e-4) << "a reverb tail to compare";

    // A note sung live with the transport stopped, then seconds of stopped processing in which
    // the reverb's modulation ran on; the host's clock runs on meanwhile, and playback starts
    // where it stands (no jump, only the start).
    HostedProcessor afterLiveNote;
    afterLiveNote.clockRunsWhileStopped = true;
    afterLiveNote.stopped (0, liveNote, tailDecayed);

    // An earlier playback elsewhere with other notes (other random draws, other voices), then
    // the transport stopped.
    HostedProcessor afterPlayback;
    afterPlayback.play (0, { { 0, on (57, 127) }, { 2000, on (69, 40) }, { 20000, off (69) }, { 24000, off (57) } }, rate);
    afterPlayback.stopped (rate, {}, tailDecayed);

    // The same as afterLiveNote without a play head: there the history is heard.
    HostedProcessor withoutPlayHead (PlayHead::none);
    withoutPlayHead.stopped (0, liveNote, tailDecayed);
    ASSERT_NE (firstDifference (withoutPlayHead.play (songPosition, phrase, phraseLength), reference), -1)
        << "without a restart the history changes the export";

    EXPECT_EQ (firstDifference (afterLiveNote.play (tailDecayed, phrase, phraseLength), reference), -1)
        << "after a live note";
    EXPECT_EQ (firstDifference (afterPlayback.play (songPosition, phrase, phraseLength), reference), -1)
        << "after an earlier playback";
}

TEST (TransportRestart, WithoutAPlayHeadOrAPlayingTransportNothingRestarts)
{
    // Hosts without a play head, with one that gives no position, and with a transport that
    // never plays (a stand-alone player): the history runs on exactly as it always did.
    test::SyntheticSingerFolders folders;
    HostedProcessor noPlayHead (PlayHead::none), noPosition, neverPlaying;
    noPosition.head.givesPosition = false;

    std::vector<juce::AudioBuffer<float>> renders;
    for (auto* host : { &noPlayHead, &noPosition, &neverPlaying })
    {
        host->stopped (0, liveNote, tailDecayed);
        renders.push_back (host->stopped (0, phrase, phraseLength));
    }
    EXPECT_EQ (firstDifference (renders[1], renders[0]), -1) << "a play head without a position";
    EXPECT_EQ (firstDifference (renders[2], renders[0]), -1) << "a transport that never plays";

    HostedProcessor fresh (PlayHead::none);
    EXPECT_NE (firstDifference (fresh.stopped (0, phrase, phraseLength), renders[0]), -1)
        << "the reverb's modulation ran on through the history";
}

TEST (TransportRestart, PlaybackThatRunsOnIsNotRestarted)
{
    // Blocks of changing length that follow each other: the output is the uninterrupted one of a
    // host without a play head, notes starting late and tails included.
    test::SyntheticSingerFolders folders;
    HostedProcessor playing, noPlayHead (PlayHead::none);
    const std::vector<test::TimedMidi> longer {
        { 0, on (60, 100) }, { 30000, off (60) }, { 50000, on (65, 90) }, { 70000, on (69, 70) },
        { 90000, off (65) }, { 95000, off (69) }, { 120000, on (62, 110) }, { 140000, off (62) },
    };
    const std::vector<int> blocks { 512, 128, 333, 1000, 64 };
    const auto reference = noPlayHead.run (false, 0, longer, 4 * rate, blocks);
    EXPECT_EQ (firstDifference (playing.play (songPosition, longer, 4 * rate, blocks), reference), -1);
}

TEST (TransportRestart, ANoteHeldThroughTheStartSingsOn)
{
    // A key held while the transport starts: its note goes on exactly as without a play head
    // (room and reverb off, whose restart alone would differ).
    test::SyntheticSingerFolders folders;
    HostedProcessor restarted, unrestarted (PlayHead::none);
    for (auto* host : { &restarted, &unrestarted })
    {
        test::setPlain (*host->processor, Param::reverbLevel, 0.0f);
        test::setPlain (*host->processor, Param::roomLevel, 0.0f);
    }
    const std::vector<test::TimedMidi> held { { 0, on (62, 100) } };
    const auto before = restarted.stopped (0, held, rate / 2);
    EXPECT_EQ (firstDifference (unrestarted.stopped (0, held, rate / 2), before), -1);

    const auto after = restarted.play (songPosition, {}, rate / 2);
    ASSERT_GT (test::rms (after.getReadPointer (0), 0, rate / 2), 0.01) << "the note sings";
    EXPECT_EQ (firstDifference (unrestarted.stopped (0, {}, rate / 2), after), -1);
}

TEST (TransportRestart, ANoteStruckOverAHeldOneDrawsAsAfterAFreshStart)
{
    // A key held through the start keeps what it drew, but the next note draws its random
    // detune and placement afresh, whatever the notes before drew. Each note's share is its
    // host's output with the note less the output without it (room and reverb off: the sum is
    // linear).
    test::SyntheticSingerFolders folders;
    const std::vector<test::TimedMidi> longHistory { { 0, on (60, 90) }, { 2000, on (64, 90) }, { 6000, off (60) },
                                                     { 7000, off (64) }, { 9000, on (62, 100) } };
    const std::vector<test::TimedMidi> shortHistory { { 9000, on (62, 100) } };
    const auto shareOfTheNextNote = [] (const std::vector<test::TimedMidi>& history) {
        std::array<juce::AudioBuffer<float>, 2> outs;
        for (const bool struck : { true, false })
        {
            HostedProcessor host;
            test::setPlain (*host.processor, Param::reverbLevel, 0.0f);
            test::setPlain (*host.processor, Param::roomLevel, 0.0f);
            test::setPlain (*host.processor, Param::voiceRandomness, 1.0f);
            host.stopped (0, history, rate / 2);
            outs[struck ? 0 : 1] = host.play (songPosition, struck ? std::vector<test::TimedMidi> { { 1000, on (67, 100) } }
                                                                    : std::vector<test::TimedMidi> {}, rate / 2);
        }
        for (int ch = 0; ch < 2; ++ch)
            outs[0].addFrom (ch, 0, outs[1], ch, 0, rate / 2, -1.0f);
        return outs[0];
    };
    const auto afterLong = shareOfTheNextNote (longHistory), afterShort = shareOfTheNextNote (shortHistory);
    ASSERT_GT (test::rms (afterShort.getReadPointer (0), 0, rate / 2), 0.01) << "the next note sings";
    EXPECT_LT (largestDifference (afterLong, afterShort, 0, rate / 2, 0), 1.0e-5f);
}

TEST (TransportRestart, AJumpStartsAfresh)
{
    // Playback runs on after a note has died away and then jumps (the user clicks elsewhere, a
    // loop returns): the part after the jump sounds as a fresh start there.
    test::SyntheticSingerFolders folders;
    HostedProcessor fresh;
    const auto reference = fresh.play (songPosition, phrase, phraseLength);

    for (const int64_t jumpFrom : { (int64_t) 0, 2 * songPosition })
    {
        SCOPED_TRACE (jumpFrom == 0 ? "forwards" : "backwards");
        HostedProcessor jumping;
        jumping.play (jumpFrom, liveNote, tailDecayed);
        EXPECT_EQ (firstDifference (jumping.play (songPosition, phrase, phraseLength), reference), -1);
    }
}

TEST (TransportRestart, AStartUnderARingingTailNeitherClicksNorCutsIt)
{
    // The transport starts while the reverb tail of a note still rings (alone, or with a jump
    // soon after, while the first restart still fades): the tail goes on without a click, the
    // modulation glides to its new phase, and once the tail has died away the output is that of
    // a fresh start at the position of the last restart.
    test::SyntheticSingerFolders folders;
    constexpr int ringing = 3 * rate / 2; // a second after the note's release
    constexpr int afterTail = 5 * rate, total = afterTail + phraseLength;
    const int fade = (int) (QuadReverb::restartFadeSeconds * rate);
    std::vector<test::TimedMidi> later;
    for (const auto& e : phrase)
        later.push_back ({ e.sample + afterTail, e.message });

    for (const int jumpAt : { total, 1024 })
    {
        SCOPED_TRACE (jumpAt == total ? "a start" : "a start and a jump");
        HostedProcessor restarted, unrestarted (PlayHead::none);
        restarted.stopped (0, liveNote, ringing);
        unrestarted.stopped (0, liveNote, ringing);

        const int64_t jumpTo = 3 * songPosition;
        const auto out = restarted.run (true, songPosition, later, total, { 512 }, jumpAt, jumpTo);
        const auto tail = unrestarted.stopped (0, later, total);
        ASSERT_GT (test::rms (tail.getReadPointer (0), 0, fade), 2.0e-4) << "a tail rings at the start";

        // No bend sharper than the tail's own, and the tail's level goes on.
        const int window = juce::jmin (jumpAt, fade) + fade + 512;
        EXPECT_LT (largestBend (out, 0, window), 2.0f * largestBend (tail, 0, window));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (test::rms (out.getReadPointer (ch), 0, window), test::rms (tail.getReadPointer (ch), 0, window),
                         0.2 * test::rms (tail.getReadPointer (ch), 0, window));

        // The phrase after the tail: what a fresh start at the last restart's position sings,
        // to within what is left of the old tail; without the restart it is far off.
        const int lastRestart = jumpAt < total ? jumpAt : 0;
        HostedProcessor fresh;
        std::vector<test::TimedMidi> fromLastRestart;
        for (const auto& e : later)
            fromLastRestart.push_back ({ e.sample - lastRestart, e.message });
        const auto reference = fresh.play (lastRestart > 0 ? jumpTo : songPosition, fromLastRestart, total - lastRestart);
        EXPECT_LT (largestDifference (out, reference, afterTail, total, lastRestart), 1.0e-5f);
        ASSERT_GT (largestDifference (tail, reference, afterTail, total, lastRestart), 0.01f);
    }
}
} // namespace dolm
