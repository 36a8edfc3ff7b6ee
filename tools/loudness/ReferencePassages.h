#pragma once

// The fixed material every factory preset is measured on: short passages of notes, made here
// rather than read from files, each rendered through a fresh processor as a host would play it.
//
// Threads: message thread (a processor is built and driven offline on the calling thread).

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace dolm::loudness
{
enum class Passage
{
    heldChord,      // C3 E3 G3 C4 at velocity 100, held 3 s
    denseChord,     // eight notes over three octaves at velocity 100, held 3 s
    denseChordLoud, // the same eight notes at velocity 127
    phrase          // a stepwise line of eight overlapping notes around C4, about 4 s
};

inline constexpr Passage allPassages[] { Passage::heldChord, Passage::denseChord, Passage::denseChordLoud, Passage::phrase };

/** "held chord", "8-note chord v100", ... */
const char* passageName (Passage) noexcept;

/** One note of a passage: key and velocity, start and end in seconds. */
struct Note
{
    int key;
    int velocity;
    double start;
    double end;
};

struct PassageScore
{
    std::vector<Note> notes;
    double lengthSeconds; // the last note's end plus a release tail
};

PassageScore scoreOf (Passage);

inline constexpr double referenceRate = 48000.0;
inline constexpr int referenceBlockSize = 512;

/** Renders a passage with a preset (its state payload, as a preset file holds it after the
    header) through a new processor at the reference rate and block size. Returns an empty
    buffer and sets error when the processor cannot sing (no singer material). */
juce::AudioBuffer<float> renderPassage (const juce::MemoryBlock& presetPayload, Passage, std::string& error);
} // namespace dolm::loudness
