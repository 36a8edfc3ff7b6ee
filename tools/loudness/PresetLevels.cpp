/*
 * Works out a levelled "Output Gain" for each factory preset. readFactoryPresets collects the
 * non-user presets with their payloads and current gain. measurePreset renders and measures a
 * preset on the requested passages. level turns those figures into new gains with the loudness and
 * peak they should give, and writeOutputGain puts a gain into a preset's source file. level reads
 * only the phrase and the loud dense chord, so those two passages must have been measured.
 */
#include "PresetLevels.h"

#include "params/ParameterTable.h"
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dolm::loudness
{
namespace
{
// Returns 0 when the payload is too short for the index; index 3 needs at least 16 bytes.
float parameterOf (const juce::MemoryBlock& payload, int index)
{
    // A payload starts with the parameters' normalised values, four bytes each (little-endian).
    float value = 0.0f;
    if (payload.getSize() >= (size_t) (index + 1) * 4)
        std::memcpy (&value, static_cast<const char*> (payload.getData()) + index * 4, 4);
    return juce::ByteOrder::swapIfBigEndian (value);
}

double gainFactor (double decibelChange) { return std::pow (10.0, decibelChange / 20.0); }
} // namespace

std::vector<FactoryPreset> readFactoryPresets (std::string& error)
{
    std::vector<FactoryPreset> presets;
    PresetLibrary library;
    // Presets come in category and entry order, and any unreadable one aborts the whole list.
    for (const auto& category : library.getCategories())
    {
        if (category.isUser)
            continue;
        for (const auto& entry : category.presets)
        {
            const auto bytes = library.readPresetFile (entry.categoryIndex, entry.presetIndex);
            const auto payload = bytes ? unwrapPresetData (*bytes) : std::nullopt;
            if (! payload)
            {
                error = "cannot read " + entry.path.toStdString();
                return {};
            }
            FactoryPreset p;
            p.category = category.displayName;
            p.name = entry.name;
            p.folder = category.folder;
            p.fileStem = juce::File (entry.path).getFileNameWithoutExtension();
            p.payload = juce::MemoryBlock (payload->data, payload->size);
            p.outputGain = parameterOf (p.payload, Param::outputGain);
            presets.push_back (std::move (p));
        }
    }
    // An empty list is also reported as an error, even with no read failure.
    if (presets.empty())
        error = "no factory presets in " + library.getFactoryFolder().getFullPathName().toStdString();
    return presets;
}

PresetFigures measurePreset (const FactoryPreset& preset, const std::vector<Passage>& passages, std::string& error)
{
    PresetFigures figures;
    // Passages not listed keep their -inf defaults. A failed render returns the figures gathered
    // so far, with error set by renderPassage.
    for (auto passage : passages)
    {
        const auto audio = renderPassage (preset.payload, passage, error);
        if (audio.getNumSamples() == 0)
            return figures;
        figures[passage] = measureStereo (audio.getReadPointer (0), audio.getReadPointer (1),
                                          (size_t) audio.getNumSamples(), referenceRate);
    }
    return figures;
}

std::vector<Levelling> level (const std::vector<FactoryPreset>& presets, const std::vector<PresetFigures>& figures,
                              const LevelGoals& goals)
{
    // How far each preset may be raised: up to the true-peak ceiling and a gain of 1.
    const auto headroom = [&] (size_t i) {
        // fullScale is the rise in dB that would take the gain to 1; a gain of 0.5 leaves 6.02 dB.
        // The 1e-6 floor keeps the logarithm finite at 0. With a chord true peak of -4 dBTP and
        // the -1.5 ceiling, headroom is min(2.5, 6.02) = 2.5 dB.
        const double fullScale = -20.0 * std::log10 (std::max (1.0e-6, (double) presets[i].outputGain));
        return std::min (goals.truePeakCeiling - figures[i][Passage::denseChordLoud].truePeakDbtp, fullScale);
    };

    // The common level: the goal, lowered to what the start-up preset can reach, and further to
    // within the tolerance of the quietest preset's best (a little inside, for the rounding).
    double target = goals.startUpLufs;
    // With a goal of -18, a start-up preset at -20 with 3 dB headroom can reach -17, so the target
    // stays -18. A preset at -25 with 2 dB headroom can reach -23, which caps the target at -23 +
    // 2 - 0.1 = -21.1.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const double loudest = figures[i][Passage::phrase].integratedLufs + headroom (i);
        target = std::min (target, presets[i].isStartUpPreset() ? loudest : loudest + goals.tolerance - 0.1);
    }

    std::vector<Levelling> result (presets.size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const double lufs = figures[i][Passage::phrase].integratedLufs;
        // The change can be negative, lowering a preset that is louder than the target. In the
        // example the -25 preset gets min(3.9, 2) = 2 dB.
        const double change = std::min (target - lufs, headroom (i));

        auto& r = result[i];
        // Three decimals keep the source readable; rounding down keeps the peak below the ceiling.
        r.gain = (float) (std::floor (presets[i].outputGain * gainFactor (change) * 1000.0) / 1000.0);
        // The expected figures use the rounded gain, here about 1.99 dB. The -25 preset therefore
        // lands near -23.0, which is 1.9 LU from -21.1 and within tolerance.
        const double actual = 20.0 * std::log10 (std::max (1.0e-6, (double) r.gain / presets[i].outputGain));
        r.phraseLufs = lufs + actual;
        r.chordTruePeak = figures[i][Passage::denseChordLoud].truePeakDbtp + actual;
        r.withinTolerance = std::abs (r.phraseLufs - target) <= goals.tolerance;
    }
    return result;
}

bool writeOutputGain (const juce::File& source, float gain, std::string& error)
{
    juce::StringArray lines;
    lines.addLines (source.loadFileAsString());
    if (lines.isEmpty())
    {
        error = "cannot read " + source.getFullPathName().toStdString();
        return false;
    }
    // Trailing blank lines are dropped so an appended line follows the last real one.
    while (lines.size() > 0 && lines[lines.size() - 1].trim().isEmpty())
        lines.remove (lines.size() - 1);

    const auto line = "Output Gain = " + juce::String (gain, 3);
    bool replaced = false;
    // Every line whose key is "Output Gain" is replaced, duplicates included, with the value
    // written to three decimals.
    for (auto& l : lines)
        if (l.upToFirstOccurrenceOf ("=", false, false).trim() == "Output Gain")
        {
            l = line;
            replaced = true;
        }
    if (! replaced)
        lines.add (line);

    // The text is joined with "\n" and ends with a single newline.
    if (! source.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n"))
    {
        error = "cannot write " + source.getFullPathName().toStdString();
        return false;
    }
    return true;
}
} // namespace dolm::loudness
