// dolm-loudness: the factory presets' loudness reference.
//
//   dolm-loudness [--content <folder>] [--target <LUFS>] [--write <preset source folder>]
//
// Renders every factory preset on the reference passages (a held chord, an eight-note chord at
// velocities 100 and 127, a short phrase) and prints a table of integrated loudness (LUFS) and
// true peak (dBTP), with the "Output Gain" that levels each preset: all at one loudness on the
// phrase (the target, default -18 LUFS, or lower where the presets' gain and headroom do not reach
// it), none above -1.5 dBTP on the loud chord. With --write it puts those
// gains into the preset sources; rebuild the presets and run it again to see the result.
//
// --content is the folder holding Morvellan/Dolm with the singer material and the compiled
// factory presets (default: the build's content folder).

#include "PresetLevels.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace
{
using namespace dolm::loudness;

juce::String figure (double value)
{
    return std::isfinite (value) ? juce::String (value, 1) : juce::String ("-inf");
}

void printTable (const std::vector<FactoryPreset>& presets, const std::vector<PresetFigures>& figures,
                 const std::vector<Levelling>& levelled)
{
    std::cout << "| Preset | Output Gain | held chord LUFS | 8-note v100 LUFS | phrase LUFS | 8-note v127 dBTP"
                 " | levelled gain | phrase LUFS | 8-note v127 dBTP |\n"
                 "|---|---|---|---|---|---|---|---|---|\n";
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& f = figures[i];
        const auto& l = levelled[i];
        std::cout << "| " << presets[i].label() << (presets[i].isStartUpPreset() ? " (start-up)" : "")
                  << " | " << juce::String (presets[i].outputGain, 3)
                  << " | " << figure (f[Passage::heldChord].integratedLufs)
                  << " | " << figure (f[Passage::denseChord].integratedLufs)
                  << " | " << figure (f[Passage::phrase].integratedLufs)
                  << " | " << figure (f[Passage::denseChordLoud].truePeakDbtp)
                  << " | " << juce::String (l.gain, 3) << " | " << figure (l.phraseLufs)
                  << (l.withinTolerance ? "" : " (!)") << " | " << figure (l.chordTruePeak) << " |\n";
    }
}

void printSummary (const char* what, const std::vector<double>& lufs, const std::vector<double>& peaks)
{
    const auto [low, high] = std::minmax_element (lufs.begin(), lufs.end());
    std::cout << what << ": phrase loudness " << figure (*low) << " .. " << figure (*high) << " LUFS (spread "
              << figure (*high - *low) << " LU), highest true peak on the 8-note chord v127 "
              << figure (*std::max_element (peaks.begin(), peaks.end())) << " dBTP\n";
}

int usage()
{
    std::cerr << "usage: dolm-loudness [--content <folder>] [--target <LUFS>] [--write <preset source folder>]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

   #ifdef DOLM_BUILD_DIR
    juce::File content (juce::File (DOLM_BUILD_DIR).getChildFile ("content"));
   #else
    juce::File content;
   #endif
    juce::File sources;
    LevelGoals goals;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        if (i + 1 >= argc)
            return usage();
        const juce::String value (argv[++i]);
        if (a == "--content")
            content = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--write")
            sources = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--target" && value.containsOnly ("0123456789.-+"))
            goals.startUpLufs = value.getDoubleValue();
        else
            return usage();
    }
    if (! content.isDirectory() || (sources != juce::File() && ! sources.isDirectory()))
    {
        std::cerr << "dolm-loudness: no folder " << (content.isDirectory() ? sources : content).getFullPathName() << "\n";
        return 1;
    }

    // The presets and singers come from the content folder; nothing is read from or written to
    // the user's own data folder.
    juce::TemporaryFile userBase;
    userBase.getFile().createDirectory();
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
    setenv ("DOLM_USER_DATA_BASE", userBase.getFile().getFullPathName().toRawUTF8(), 1);

    std::string error;
    const auto presets = readFactoryPresets (error);
    std::vector<PresetFigures> figures;
    for (const auto& preset : presets)
    {
        std::cerr << "measuring " << preset.label() << "\n";
        figures.push_back (measurePreset (preset, { std::begin (allPassages), std::end (allPassages) }, error));
        if (! error.empty())
            break;
    }
    userBase.getFile().deleteRecursively();
    if (! error.empty())
    {
        std::cerr << "dolm-loudness: " << error << "\n";
        return 1;
    }

    const auto levelled = level (presets, figures, goals);
    printTable (presets, figures, levelled);

    std::vector<double> lufs, peaks, levelledLufs, levelledPeaks;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        lufs.push_back (figures[i][Passage::phrase].integratedLufs);
        peaks.push_back (figures[i][Passage::denseChordLoud].truePeakDbtp);
        levelledLufs.push_back (levelled[i].phraseLufs);
        levelledPeaks.push_back (levelled[i].chordTruePeak);
    }
    printSummary ("as they are", lufs, peaks);
    printSummary ("levelled", levelledLufs, levelledPeaks);

    if (sources == juce::File())
        return 0;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto source = sources.getChildFile (presets[i].folder).getChildFile (presets[i].fileStem + ".txt");
        if (! source.existsAsFile() || ! writeOutputGain (source, levelled[i].gain, error))
        {
            std::cerr << "dolm-loudness: " << (error.empty() ? "no source " + source.getFullPathName().toStdString() : error) << "\n";
            return 1;
        }
    }
    std::cout << "wrote the levelled gains into " << presets.size() << " sources in " << sources.getFullPathName()
              << "; rebuild the presets and run again to confirm\n";
    return 0;
}
