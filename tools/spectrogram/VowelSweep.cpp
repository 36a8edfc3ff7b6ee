/*
 * Lays out the timeline of a vowel sweep and renders it in two ways. sections, sectionAt and
 * vowelAt turn a time into the walk in progress, its dynamics and layer, and the vowel position
 * 0..1. singVowelSweep queries them once per 256-sample block and sets the processor's parameters
 * from them. playVowelSweepFromFiles queries them once per period and crossfades stored wavelets
 * itself.
 */
#include "VowelSweep.h"

#include "bank/VoiceTypes.h"
#include "bank/WaveletFile.h"
#include "processor/BramorAudioProcessor.h"

#include <map>

namespace dolm::spectrogram
{
std::vector<VowelSweep::Section> VowelSweep::sections() const
{
    // With the defaults, the loud walk starts at 0.5 s and the soft one at 2 × 0.5 + 4 = 5.0 s.
    return { { holdSeconds, 0.999f, 3, "loud" }, { 2.0 * holdSeconds + sweepSeconds, 0.1f, 1, "soft" } };
}

// Three holds plus two walks, which is 9.5 s with the defaults.
double VowelSweep::totalSeconds() const { return 3.0 * holdSeconds + 2.0 * sweepSeconds; }

VowelSweep::Section VowelSweep::sectionAt (double seconds) const
{
    const auto all = sections();
    auto current = all.front();
    // A walk takes over one hold before its start, so with the defaults any time before 4.5 s
    // gives the loud walk, and everything from 4.5 s on, including the final hold, gives the soft
    // one.
    for (const auto& s : all)
        if (seconds >= s.start - holdSeconds)
            current = s;
    return current;
}

double VowelSweep::vowelAt (double seconds) const
{
    // Clamping pins the holds to an end of the walk: 4.7 s (soft, start 5.0) gives 0, 7.0 s gives
    // 0.5 and 9.2 s gives 1.
    return juce::jlimit (0.0, 1.0, (seconds - sectionAt (seconds).start) / sweepSeconds);
}

std::vector<float> singVowelSweep (const VowelSweep& sweep, double rate)
{
    BramorAudioProcessor processor (std::make_unique<StandardErrorReporter>());
    processor.setVoiceType (sweep.voiceType);
    if (! processor.isSingerMaterialLoaded())
        return {};

    constexpr int blockSize = 256;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    auto set = [&] (const char* name, double plain)
    {
        // Parameters are looked up by name in parameterTable and given as plain values, converted
        // to the 0..1 range; a name that matches nothing changes nothing.
        for (int i = 0; i < numParameters; ++i)
            if (juce::String (parameterTable[(size_t) i].name) == name)
            {
                auto& p = processor.getParameterAt (i);
                p.setValueNotifyingHost (p.getNormalisableRange().convertTo0to1 ((float) plain));
            }
    };

    const auto total = (int) std::ceil (sweep.totalSeconds() * rate);
    std::vector<float> out;
    out.reserve ((size_t) total);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int position = 0; position < total; position += blockSize)
    {
        // Parameters change only at block boundaries, every 256 samples (about 5.3 ms at 48 kHz).
        const double t = position / rate;
        set ("Dynamics", sweep.sectionAt (t).dynamics);
        set ("Vowel", sweep.vowelAt (t));

        midi.clear();
        // A single note-on opens the first block and no note-off follows, so the note holds
        // through the whole sweep.
        if (position == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, sweep.midiNote, (juce::uint8) 100), 0);
        // The last block is shortened so the output holds exactly ceil(totalSeconds × rate)
        // samples, for example 456000 at 48 kHz.
        const int n = juce::jmin (blockSize, total - position);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
            out.push_back (0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
    }
    processor.releaseResources();
    return out;
}

std::vector<float> playVowelSweepFromFiles (const VowelSweep& sweep, const juce::File& waveletFolder)
{
    const auto type = (VoiceType) sweep.voiceType;
    const double note = juce::MidiMessage::getMidiNoteInHertz (sweep.midiNote);

    // Per layer, the set of the position whose file frequency lies nearest the note.
    std::map<int, WaveletSet> sets;
    for (const auto& section : sweep.sections())
    {
        double best = 1.0e9;
        for (int p = 0; p < voiceTypeLayout (type).filesPerLayer; ++p)
        {
            WaveletSet set;
            if (WaveletFile::load (waveletFolder.getChildFile (waveletFileName (type, section.layer, p)), 1.0f, set) != WaveletFile::LoadResult::ok)
                return {};
            // The distance is the absolute log of the frequency ratio, so a file an octave above
            // counts the same as one an octave below.
            const double distance = std::abs (std::log (set.getFileFrequency() / note));
            if (distance < best)
            {
                best = distance;
                sets[section.layer] = std::move (set);
            }
        }
    }

    // One period at a time, crossfaded between the two wavelets around the vowel position (all
    // wavelets of a file have the same length), as the voices blend them.
    constexpr double rate = 44100.0;
    std::vector<float> out;
    // Whole periods are appended, so the output can run past totalSeconds by up to one period.
    while ((double) out.size() < sweep.totalSeconds() * rate)
    {
        const double t = (double) out.size() / rate;
        const auto& set = sets[sweep.sectionAt (t).layer];
        // x picks a pair of neighbouring wavelets: with five wavelets and vowel 0.6, x = 2.4
        // blends wavelets 2 and 3 at 0.4, and vowel 1 is capped to i = size - 2 with b = 1.
        const double x = sweep.vowelAt (t) * (set.size() - 1);
        const int i = juce::jmin ((int) x, set.size() - 2);
        const auto b = (float) (x - i);
        const auto &w0 = set[i], &w1 = set[i + 1];
        // Both wavelets are read only up to the shorter of their two lengths.
        for (int j = 0; j < juce::jmin (w0.sampleCount, w1.sampleCount); ++j)
            out.push_back (((1.0f - b) * (float) w0.samples[j] + b * (float) w1.samples[j]) / 32768.0f);
    }
    return out;
}
} // namespace dolm::spectrogram
