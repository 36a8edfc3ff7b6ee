#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace dolm
{
/** Command line of dolm-render. */
struct RenderOptions
{
    enum class SampleFormat { int24, float32 };

    juce::File midiFile;
    juce::File outputFile;
    double sampleRate = 48000.0;
    int blockSize = 512;
    /** After the last event: a fixed number of seconds, or nothing for the automatic tail, which
        ends once the output has stayed below silenceLevelDb for silenceSeconds (at most
        maxTailSeconds), so every release and reverb tail ends in silence. */
    std::optional<double> tailSeconds;
    static constexpr double silenceLevelDb = -90.0;
    static constexpr double silenceSeconds = 0.1;
    static constexpr double maxTailSeconds = 30.0;
    SampleFormat format = SampleFormat::int24;
    std::vector<std::pair<juce::String, juce::String>> parameterSettings; // name, plain number or value text
    juce::File stateFile;
    juce::String preset;    // a ".dolmpreset" file or a library preset "Category/Name"
    juce::String voiceType; // "Mixed", "Male", "Female" or 0..2; empty keeps the state's
    juce::File scaleFile;   // ".scl"; implies --tuning scala unless --tuning says otherwise
    juce::File mappingFile; // ".kbm"
    juce::String tuning;    // "equal", "scala" or "pure"; empty keeps the state's
    double a4 = 0.0;        // reference pitch in Hz; 0 keeps the state's
    bool quiet = false;
    bool listPresets = false;    // print the preset library and render nothing
    bool listParameters = false; // print the parameters and render nothing

    bool rendersNothing() const noexcept { return listPresets || listParameters; }

    /** The voice-type index named by `text` ("Mixed", "Male", "Female" in any letter case, or
        "0".."2"), or -1 when the text names none. */
    static int voiceTypeIndex (const juce::String& text);

    /** Parses argv; on failure returns nothing and sets error to one line naming the problem. */
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);
    static juce::String usage();
};
} // namespace dolm
