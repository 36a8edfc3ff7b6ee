// Renders every factory preset through a real processor with the built singer material and checks
// that each one sings, stays finite and sounds different from all the others.

#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "processor/BramorAudioProcessor.h"
#include "../../tools/pitchtrack/PitchTrack.h"
#include "processor/VoiceTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace dolm
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int windowLength = 4800; // 100 ms

/** A chord with the mod wheel half up, then a short overlapping line: RMS per channel and
    downward zero crossings (a rough brightness) per 100 ms window. */
/** The room's response is installed by a background thread and swapped in while processing:
    run silent blocks until the selected room is in place, so every render hears it. */
bool waitForRoom (BramorAudioProcessor& processor)
{
    auto& chain = processor.getOutputChain();
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer none;
    // The 20 s deadline turns a room that never arrives into a failed assertion instead of a hung
    // test.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // An impulse response of one sample or less means the selected room has not been swapped in
    // yet; each silent block gives the processor a chance to pick it up.
    while (chain.getRooms().getCurrentIRSize (chain.getRoomType()) <= 1)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        silence.clear();
        processor.processBlock (silence, none);
        juce::Thread::sleep (2);
    }
    // The silent blocks have already advanced the filters and room, so preparing again makes each
    // render start from the same state.
    processor.prepareToPlay (sampleRate, blockSize); // start the render from clean filter states
    return true;
}

// Plays the fixed event list through the processor block by block and returns three values per 100
// ms window: left RMS, right RMS and scaled left-channel downward zero crossings, 66 values for
// this length; finite and peak are reported through the references.
std::vector<double> renderFeatures (BramorAudioProcessor& processor, bool& finite, double& peak)
{
    struct Event { int sample; juce::MidiMessage message; };
    // Converts seconds to a sample index at 48 kHz by truncation: at (1.0) is 48000, at (1.1) is
    // 52800 and at (1.6) is 76800.
    const auto at = [] (double seconds) { return (int) (seconds * sampleRate); };
    const std::vector<Event> events {
        { 0, juce::MidiMessage::controllerEvent (1, 1, 64) },
        { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
        { 0, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90) },
        { 0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80) },
        { at (1.0), juce::MidiMessage::noteOff (1, 48) },
        { at (1.0), juce::MidiMessage::noteOff (1, 55) },
        { at (1.0), juce::MidiMessage::noteOn (1, 67, (juce::uint8) 110) },
        { at (1.1), juce::MidiMessage::noteOff (1, 64) },
        { at (1.6), juce::MidiMessage::noteOff (1, 67) },
    };
    // 2.2 s is 105600 samples; the loop below renders whole 512-sample blocks, 207 of them (105984
    // samples), so 22 full windows are measured and the 384-sample remainder is never emitted.
    const int total = at (2.2);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<double> features;
    double sumL = 0.0, sumR = 0.0;
    int crossings = 0, inWindow = 0;
    float previous = 0.0f;
    finite = true;
    peak = 0.0;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();
        // Each event lands in the block that contains its sample, at its offset there: sample
        // 48000 falls in the block starting at 47616, at offset 384.
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + blockSize)
                midi.addEvent (e.message, e.sample - start);
        // The processor writes into the buffer it is given, so the block starts silent and only
        // its output is measured.
        block.clear();
        processor.processBlock (block, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            const float l = block.getSample (0, i), r = block.getSample (1, i);
            // Once a non-finite sample appears, finite stays false for the rest of the render.
            finite = finite && std::isfinite (l) && std::isfinite (r);
            peak = std::max ({ peak, (double) std::abs (l), (double) std::abs (r) });
            sumL += (double) l * l;
            sumR += (double) r * r;
            // Only the left channel is counted; previous carries over block and window edges, so a
            // crossing that spans a boundary is still counted once.
            crossings += previous > 0.0f && l <= 0.0f ? 1 : 0;
            previous = l;
            if (++inWindow == windowLength)
            {
                features.push_back (std::sqrt (sumL / windowLength));
                features.push_back (std::sqrt (sumR / windowLength));
                // Scaled so it sits near the RMS values: 220 downward crossings in a 100 ms window
                // (about 2.2 kHz) gives 0.22.
                features.push_back (crossings / 1000.0);
                sumL = sumR = 0.0;
                crossings = inWindow = 0;
            }
        }
    }
    return features;
}

// Euclidean distance relative to the longer of the two vectors. For example, (3, 4) against (0, 0)
// gives 5 / 5 = 1; the 1e-12 floor keeps two silent renders from dividing by zero. Both vectors
// must be the same length, which holds because every render uses the same event list and length.
double distance (const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0, na = 0.0, nb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        d += (a[i] - b[i]) * (a[i] - b[i]);
        na += a[i] * a[i];
        nb += b[i] * b[i];
    }
    return std::sqrt (d) / std::max (1e-12, std::sqrt (std::max (na, nb)));
}
} // namespace

TEST (FactoryPresetsRender, EveryPresetSingsAndSoundsDifferent)
{
    if (! test::builtPresetsAndSingersPresent())
        GTEST_SKIP() << "the build has not produced the factory presets and singer material";
    test::BuiltContentFolders folders;
    PresetLibrary library;

    struct Rendered { juce::String name; std::vector<double> features; };
    std::vector<Rendered> rendered;

    for (const auto& category : library.getCategories())
    {
        for (const auto& entry : category.presets)
        {
            const auto name = category.displayName + " / " + entry.name;
            const auto bytes = library.readPresetFile (entry.categoryIndex, entry.presetIndex);
            ASSERT_TRUE (bytes.has_value()) << name;
            const auto payload = unwrapPresetData (*bytes);
            ASSERT_TRUE (payload.has_value()) << name;

            // A fresh processor each time, so no tail of the previous preset is heard.
            BramorAudioProcessor processor;
            processor.setPresetData (payload->data, payload->size);
            processor.prepareToPlay (sampleRate, blockSize);
            ASSERT_TRUE (processor.isSingerMaterialLoaded()) << name;
            ASSERT_TRUE (waitForRoom (processor)) << name;

            bool finite = false;
            double peak = 0.0;
            auto features = renderFeatures (processor, finite, peak);
            EXPECT_TRUE (finite) << name;
            // 1e-3 is -60 dBFS; a preset whose loudest sample stays below that counts as silent.
            EXPECT_GT (peak, 1.0e-3) << name << " is silent";
            EXPECT_LE (peak, 1.0) << name << " clips";
            rendered.push_back ({ name, std::move (features) });
        }
    }

    // At least 15 presets are needed; every pair is then compared, which is 105 comparisons for 15
    // presets, and any pair closer than 0.05 relative distance fails.
    ASSERT_GE (rendered.size(), 15u);
    for (size_t a = 0; a < rendered.size(); ++a)
        for (size_t b = a + 1; b < rendered.size(); ++b)
            EXPECT_GT (distance (rendered[a].features, rendered[b].features), 0.05)
                << rendered[a].name << " sounds like " << rendered[b].name;
}

TEST (FactoryPresetsRender, EveryVibratoSingsAtASingersRateAndDepth)
{
    // A held A3 of each preset, one sub-voice without room or reverb, the random offsets off (so
    // the note starts on pitch): its pitch track, period by period. A preset's pitch LFO is a
    // vibrato when it runs at 2 Hz or more; a slower one is a deliberate sweep.
    if (! test::builtPresetsAndSingersPresent())
        GTEST_SKIP() << "the build has not produced the factory presets and singer material";
    test::BuiltContentFolders folders;
    PresetLibrary library;
    constexpr int note = 57;
    const double nominal = test::noteFrequency (note);
    int vibratos = 0;

    for (const auto& category : library.getCategories())
        for (const auto& entry : category.presets)
        {
            const auto name = category.displayName + " / " + entry.name;
            const auto bytes = library.readPresetFile (entry.categoryIndex, entry.presetIndex);
            ASSERT_TRUE (bytes.has_value()) << name;
            const auto payload = unwrapPresetData (*bytes);
            ASSERT_TRUE (payload.has_value()) << name;

            BramorAudioProcessor processor;
            processor.setPresetData (payload->data, payload->size);
            auto plain = [&] (int index) { return processor.getParameterAt (index).get(); };
            const float depth = plain (Param::pitchLfoRange), rate = plain (Param::pitchLfoRate);
            // Presets with no pitch depth or a slow LFO are skipped and are not counted toward the
            // vibrato total.
            if (depth <= 0.0f || rate < 2.0f)
                continue;
            ++vibratos;

            // These overrides reduce the output to one dry sub-voice with no random offsets, so
            // the pitch track follows only the LFO.
            for (auto [index, value] : { std::pair { Param::numVoices, 1.0f }, { Param::roomLevel, 0.0f },
                                         { Param::reverbLevel, 0.0f }, { Param::voiceRandomness, 0.0f } })
                test::setPlain (processor, index, value);
            processor.prepareToPlay (sampleRate, blockSize);
            // The track covers 1 s to 3 s (samples 48000 to 144000), skipping the attack; the note
            // is never released inside the render.
            const int from = (int) (1.0 * sampleRate), to = (int) (3.0 * sampleRate);
            const auto out = test::render (processor, { { 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) } }, to);

            // Starting from the fundamental, harmonics 2 and 3 replace it only if they are louder
            // than the current best, so the track follows the strongest of the first three. At A3
            // (220 Hz) that could be 660 Hz.
            int harmonic = 1;
            for (int h = 2; h <= 3; ++h)
                if (test::amplitudeAt (out.getReadPointer (0), from, to, h * nominal, sampleRate)
                    > test::amplitudeAt (out.getReadPointer (0), from, to, harmonic * nominal, sampleRate))
                    harmonic = h;
            const auto track = pitch::pitchTrackCents (out.getReadPointer (0), from, to, nominal, sampleRate, harmonic);
            // The second argument is one whole period in seconds: 48000 / 220 rounds to 218
            // samples, about 4.54 ms per track point.
            const auto vibrato = pitch::measureVibrato (track, std::lround (sampleRate / nominal) / sampleRate);
            std::printf ("%-40s %.2f Hz, +-%.1f cents\n", name.toRawUTF8(), vibrato.rateHz, vibrato.extentCents);
            EXPECT_GE (vibrato.rateHz, 4.5) << name;
            EXPECT_LE (vibrato.rateHz, 7.0) << name;
            EXPECT_GE (vibrato.extentCents, 15.0) << name;
        }
    // Counted only over presets that passed the depth and rate check above, so a library with
    // fewer than 12 vibrato presets fails here even if each one measured passes.
    EXPECT_GE (vibratos, 12);
}
} // namespace dolm
