/*
 * Defines the reference passages and renders a preset playing them. scoreOf gives each passage its
 * notes and length, using chord and phrase to build the scores. renderPassage turns a score into
 * timed MIDI events, runs a fresh processor loaded with the preset block by block at the reference
 * rate, and collects the two output channels. A buffer with no samples signals failure, with the
 * reason in error.
 */
#include "ReferencePassages.h"

#include "processor/BramorAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace dolm::loudness
{
namespace
{
/** The tool reports missing singer material itself, once, in its own words. */
struct SilentReporter : MissingFilesReporter
{
    // Does nothing, so the processor reports nothing itself.
    void reportMissingFiles() override {}
};

PassageScore chord (const std::vector<int>& keys, int velocity)
{
    // Every note of a chord starts at 0 and ends at 3 s. The passage runs 1.5 s longer to take in
    // the release, 4.5 s in all.
    PassageScore score { {}, 3.0 + 1.5 };
    for (int key : keys)
        score.notes.push_back ({ key, velocity, 0.0, 3.0 });
    return score;
}

PassageScore phrase()
{
    // A slow line at 80 beats per minute, each note overlapping the next by 60 ms (legato presets
    // glide), long enough for slow attacks to bloom; velocities rise and fall as played.
    struct Step { int key; double beats; int velocity; };
    const Step steps[] { { 60, 2, 96 }, { 64, 1, 100 }, { 67, 1, 104 }, { 65, 2, 108 },
                         { 64, 1, 104 }, { 62, 1, 100 }, { 60, 3, 96 } };
    // At 0.75 s a beat, the eleven beats span 8.25 s. The first note sounds from 0 to 1.56 s, and
    // the last from 6.0 to 8.25 s with no overlap, since nothing follows it.
    constexpr double beat = 60.0 / 80.0, overlap = 0.06;
    PassageScore score { {}, 0.0 };
    double t = 0.0;
    for (const auto& s : steps)
    {
        const bool last = &s == &steps[std::size (steps) - 1];
        score.notes.push_back ({ s.key, s.velocity, t, t + s.beats * beat + (last ? 0.0 : overlap) });
        t += s.beats * beat;
    }
    // Ends 1.5 s past the last note's end, 9.75 s in all.
    score.lengthSeconds = t + 1.5;
    return score;
}
} // namespace

const char* passageName (Passage p) noexcept
{
    switch (p)
    {
        case Passage::heldChord: return "held chord";
        case Passage::denseChord: return "8-note chord v100";
        case Passage::denseChordLoud: return "8-note chord v127";
        case Passage::phrase: return "phrase";
    }
    // Reached only for a value outside the enumeration; scoreOf likewise returns an empty score.
    return "";
}

PassageScore scoreOf (Passage p)
{
    // D minor over three octaves, the voicing of the demo's chord passage.
    const std::vector<int> dense { 38, 45, 50, 53, 57, 62, 65, 69 };
    switch (p)
    {
        case Passage::heldChord: return chord ({ 48, 52, 55, 60 }, 100);
        case Passage::denseChord: return chord (dense, 100);
        case Passage::denseChordLoud: return chord (dense, 127);
        case Passage::phrase: return phrase();
    }
    return {};
}

juce::AudioBuffer<float> renderPassage (const juce::MemoryBlock& presetPayload, Passage passage, std::string& error)
{
    BramorAudioProcessor processor (std::make_unique<SilentReporter>());
    processor.setPresetData (presetPayload.getData(), presetPayload.getSize());
    processor.setRateAndBufferSizeDetails (referenceRate, referenceBlockSize);
    processor.prepareToPlay (referenceRate, referenceBlockSize);
    // Without singer material an empty buffer is returned, which measurePreset treats as a
    // failure.
    if (! processor.isSingerMaterialLoaded())
    {
        error = "no singer material (build the content, or point DOLM_SHARED_DATA_BASE at it)";
        return {};
    }

    struct Event { int sample; juce::MidiMessage message; };
    std::vector<Event> events;
    const auto score = scoreOf (passage);
    const auto sampleAt = [] (double seconds) { return (int) std::lround (seconds * referenceRate); };
    for (const auto& n : score.notes)
    {
        events.push_back ({ sampleAt (n.start), juce::MidiMessage::noteOn (1, n.key, (juce::uint8) n.velocity) });
        events.push_back ({ sampleAt (n.end), juce::MidiMessage::noteOff (1, n.key) });
    }
    // At the same instant a note-off goes before a note-on, as a sequencer sends them.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) {
        // stable_sort keeps events that tie in both time and kind in the order they were added.
        return a.sample != b.sample ? a.sample < b.sample : a.message.isNoteOff() && ! b.message.isNoteOff();
    });

    const int total = sampleAt (score.lengthSeconds);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, referenceBlockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < total; start += referenceBlockSize)
    {
        const int n = std::min (referenceBlockSize, total - start);
        midi.clear();
        // Each event goes into the block holding its sample, at its offset from the block start.
        // Events at or beyond total are never sent.
        for (; next < events.size() && events[next].sample < start + n; ++next)
            midi.addEvent (events[next].message, events[next].sample - start);
        // The last block can be shorter than referenceBlockSize, so it is resized to n and cleared
        // before processing.
        block.setSize (2, n, false, false, true);
        block.clear();
        processor.processBlock (block, midi);
        // The blocks cover every sample of out from 0 to total, so none of it is left unwritten.
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }
    return out;
}
} // namespace dolm::loudness
