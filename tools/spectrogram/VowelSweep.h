#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace dolm::spectrogram
{
/** What one picture shows: a held note whose vowel walks u-o-a-e-i, sung loud, then soft. */
struct VowelSweep
{
    int voiceType = 0;         // 0 "Mixed", 1 "Male", 2 "Female"
    int midiNote = 57;
    double sweepSeconds = 4.0; // one walk from u to i
    double holdSeconds = 0.5;  // before, between and after the walks

    /** One walk: when it starts, how loud ("Dynamics", plain value) and from which layer. */
    struct Section { double start; float dynamics; int layer; const char* name; };
    std::vector<Section> sections() const;
    double totalSeconds() const;

    /** The walk sounding at a time (during a hold, the one about to start or just ended) and the
        vowel position 0..1 reached in it. */
    Section sectionAt (double seconds) const;
    double vowelAt (double seconds) const;
};

/** Sings the sweep through the processor with its default settings (only "Vowel" and "Dynamics"
    move) at `rate` and returns the mono sum, or nothing when the singer material does not load. */
std::vector<float> singVowelSweep (const VowelSweep& sweep, double rate);

/** The same walk straight from the files of the voice type's position nearest the note, period
    by period along the wavelets in order, at the files' own rate (44.1 kHz). Nothing when a file
    does not load. */
std::vector<float> playVowelSweepFromFiles (const VowelSweep& sweep, const juce::File& waveletFolder);
} // namespace dolm::spectrogram
