#pragma once

// Measures the factory presets on the reference passages and works out the "Output Gain" that
// levels each one: every preset at one loudness on the phrase (a chosen one, or lower where the
// start-up preset or the quietest one cannot reach it), none above a true-peak ceiling on the loud
// eight-note chord.
//
// Threads: message thread.

#include "LoudnessMeter.h"
#include "ReferencePassages.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <vector>

namespace dolm::loudness
{
/** A factory preset as the library lists it, with its payload and where its source lives. */
struct FactoryPreset
{
    juce::String category, name;   // as the browser shows them
    juce::String folder, fileStem; // "02_Choir Pads", "03_Dark Cathedral"
    juce::MemoryBlock payload;
    float outputGain = 0.0f;       // its "Output Gain" (plain value)

    bool isStartUpPreset() const { return category == "General" && name == "Mixed Voices"; }
    juce::String label() const { return category + " / " + name; }
};

/** Every factory preset of the library the data folders point at, in browser order. */
std::vector<FactoryPreset> readFactoryPresets (std::string& error);

/** Integrated loudness and true peak of one preset on each passage (-inf where not rendered). */
struct PresetFigures
{
    std::array<Measurement, std::size (allPassages)> passages;
    const Measurement& operator[] (Passage p) const { return passages[(size_t) p]; }
    Measurement& operator[] (Passage p) { return passages[(size_t) p]; }
};

PresetFigures measurePreset (const FactoryPreset&, const std::vector<Passage>&, std::string& error);

struct LevelGoals
{
    double startUpLufs = -18.0;       // the start-up preset on the phrase, where headroom allows
    double truePeakCeiling = -1.5;    // dBTP on the loud eight-note chord (0.5 dB inside -1)
    double tolerance = 2.0;           // LU around the start-up preset's loudness
};

/** A preset's new gain and the figures it is expected to give (loudness and peak scale with the
    output gain exactly: it is the last stage). */
struct Levelling
{
    float gain = 0.0f;
    double phraseLufs = 0.0, chordTruePeak = 0.0;
    bool withinTolerance = true; // false where the gain is held down by the ceiling or full scale
};

/** The levelling of every preset; `figures` needs the phrase and the loud chord. */
std::vector<Levelling> level (const std::vector<FactoryPreset>&, const std::vector<PresetFigures>&, const LevelGoals&);

/** Writes "Output Gain = <gain>" into a preset source, replacing its line or appending one.
    The file is replaced whole or not at all. */
bool writeOutputGain (const juce::File& source, float gain, std::string& error);
} // namespace dolm::loudness
