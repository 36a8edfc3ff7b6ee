// dolm-lv2presets: lists the factory presets in the LV2 bundle's manifest, each with its whole
// state spelled out.
//
//   dolm-lv2presets <content folder> <manifest.ttl> <plug-in URI>
//
// The content folder is the one the build fills (Morvellan/Dolm below it: singer material and
// factory presets). For each factory preset, in the preset browser's order, a fresh instrument
// chooses it as the host's program and the state it then saves becomes the preset's state: what
// an LV2 host restores is exactly what choosing the preset in the browser gives, whatever presets
// the machine that loads the bundle has installed. The framework's own preset entries (which
// only name a program number) are replaced; everything else in the manifest stays as it is.
// The manifest is rewritten through a temporary file, so a failed run leaves it untouched.

#include "processor/BramorAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
/** A preset's part of its URI: "General/Mixed Voices" -> "general-mixed-voices". */
juce::String slug (const juce::String& name)
{
    juce::String out;
    for (auto c : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            out << juce::String::charToString (c);
        else if (out.isNotEmpty() && ! out.endsWithChar ('-'))
            out << "-";
    }
    return out.trimCharactersAtEnd ("-");
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** The manifest without the framework's preset statements (each begins with a line
    "<uri:presetN>" and ends with a blank line). */
juce::String withoutFrameworkPresets (const juce::String& manifest, const juce::String& uri)
{
    juce::StringArray lines;
    lines.addLines (manifest);
    juce::StringArray kept;
    bool skipping = false;
    for (const auto& line : lines)
    {
        if (line.startsWith ("<" + uri + ":preset"))
            skipping = true;
        if (! skipping)
            kept.add (line);
        if (skipping && line.trim().isEmpty())
            skipping = false;
    }
    return kept.joinIntoString ("\n").trimEnd() + "\n";
}

class QuietReporter : public dolm::MissingFilesReporter
{
public:
    void reportMissingFiles() override { missing = true; }
    bool missing = false;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fputs ("usage: dolm-lv2presets <content folder> <manifest.ttl> <plug-in URI>\n", stderr);
        return 2;
    }
    const juce::File content (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File manifest (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::String uri (argv[3]);

    // Only the build's content, never what this machine has installed or a user has saved.
    const juce::TemporaryFile userBase;
    userBase.getFile().createDirectory();
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
    setenv ("DOLM_USER_DATA_BASE", userBase.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI framework;
    auto reporter = std::make_unique<QuietReporter>();
    auto* missing = reporter.get();
    dolm::BramorAudioProcessor processor (std::move (reporter));
    const auto& programs = processor.getFactoryPrograms();
    if (missing->missing || programs.size() == 0)
    {
        std::fprintf (stderr, "dolm-lv2presets: no singer material or factory presets in %s\n", argv[1]);
        return 1;
    }

    juce::String presets;
    for (int i = 0; i < programs.size(); ++i)
    {
        processor.setCurrentProgram (i);
        if (processor.getCurrentProgram() != i)
        {
            std::fprintf (stderr, "dolm-lv2presets: cannot load %s\n", programs.get (i)->file.getFullPathName().toRawUTF8());
            return 1;
        }
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        presets << "\n<" << uri << ":preset-" << slug (programs.get (i)->name) << ">\n"
                << "\ta pset:Preset ;\n"
                << "\tlv2:appliesTo <" << uri << "> ;\n"
                << "\trdfs:label " << turtleString (programs.get (i)->name) << " ;\n"
                << "\tstate:state [ <" << uri << ":StateString> " << turtleString (state.toBase64Encoding()) << " ] .\n";
    }

    const auto text = withoutFrameworkPresets (manifest.loadFileAsString(), uri) + presets;
    juce::TemporaryFile replacement (manifest);
    if (! replacement.getFile().replaceWithText (text, false, false, "\n") || ! replacement.overwriteTargetFileWithTemporary())
    {
        std::fprintf (stderr, "dolm-lv2presets: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
