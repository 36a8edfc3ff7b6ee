/*
 * Parses the render tool's command line into a RenderOptions. Each argument is matched against the
 * options; next reads an option's value, which is then validated. The first problem ends parsing
 * with a one-line message in error and no options returned. Positional arguments are gathered
 * separately and must be exactly the input MIDI file and the output WAV file, unless
 * rendersNothing() holds and none were given. File paths are resolved against the working
 * directory at parse time.
 */
#include "render/RenderOptions.h"

namespace dolm
{
namespace
{
bool parseNumber (const juce::String& text, double& value)
{
    // Only digits, signs, a point and exponent letters are allowed, so text such as "48k" is
    // refused rather than read as a number; non-finite results are refused too.
    auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return false;
    value = t.getDoubleValue();
    return std::isfinite (value);
}
} // namespace

juce::String RenderOptions::usage()
{
    return "usage: dolm-render [options] <input.mid> <output.wav>\n"
           "  --rate <Hz>            sample rate (default 48000)\n"
           "  --block <samples>      block size (default 512)\n"
           "  --tail auto|<seconds>  how long to render after the last event: auto (default) until\n"
           "                         the output stays below -90 dBFS for 100 ms, at most 30 s;\n"
           "                         or a fixed number of seconds\n"
           "  --format int24|float32 WAV sample format (default int24); int24 clips above full\n"
           "                         scale and says so, float32 keeps every level\n"
           "  --set \"<Name>=<value>\" set a parameter by its name (repeatable): a plain number within\n"
           "                         its range, or its value as text (\"Gain Attack=250 ms\",\n"
           "                         \"Output Gain=-6 dB\", \"Spatial Type=Panorama\")\n"
           "  --state <file>         apply a saved state blob before rendering\n"
           "  --preset <preset>      apply a preset: a .dolmpreset file or \"Category/Name\" from\n"
           "                         the preset library (after --state, before the options below)\n"
           "  --voice-type <type>    Mixed, Male or Female\n"
           "  --tuning <mode>        equal, scala (the --scl scale) or pure (chords in pure intervals)\n"
           "  --scl <file>           a Scala scale (.scl); implies --tuning scala\n"
           "  --kbm <file>           a Scala keyboard mapping (.kbm) for the scale\n"
           "  --a4 <Hz>              reference pitch of A4, 415 to 466 (default 440)\n"
           "  --list-presets         print the preset library's categories and presets\n"
           "  --list-parameters      print every parameter's name, range, default, unit and text\n"
           "  --quiet                no progress or summary\n"
           "  --version              print the version and exit\n"
           "  --help                 print this help and exit\n"
           "Settings apply in this order: --state, --preset, --voice-type, the tuning, then each --set.\n";
}

int RenderOptions::voiceTypeIndex (const juce::String& text)
{
    const auto t = text.trim();
    const char* names[] = { "Mixed", "Male", "Female" };
    // A name matches in any case, and so does the index written as a decimal string: "female",
    // "FEMALE" and "2" all give 2, and anything else gives -1.
    for (int i = 0; i < 3; ++i)
        if (t.equalsIgnoreCase (names[i]) || t == juce::String (i))
            return i;
    return -1;
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions o;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // next takes the following argument as the option's value and advances the shared loop
        // index, so the value is never scanned as an option. At the end of the list it sets error
        // and returns false.
        auto next = [&] (juce::String& out) {
            if (i + 1 >= args.size())
            {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };

        juce::String v;
        double number = 0.0;
        if (a == "--rate")
        {
            if (! next (v)) return {};
            if (! parseNumber (v, number) || number < 8000.0 || number > 384000.0)
            {
                error = "sample rate must be between 8000 and 384000 Hz, got '" + v + "'";
                return {};
            }
            o.sampleRate = number;
        }
        else if (a == "--block")
        {
            if (! next (v)) return {};
            // The range check runs before the whole-number check, so the cast to int cannot
            // overflow. A fraction such as 256.5 is refused.
            if (! parseNumber (v, number) || number < 1.0 || number > 65536.0 || number != std::floor (number))
            {
                error = "block size must be a whole number from 1 to 65536, got '" + v + "'";
                return {};
            }
            o.blockSize = (int) number;
        }
        else if (a == "--tail")
        {
            if (! next (v)) return {};
            // Only the exact lowercase word auto restores the automatic tail. A later --tail
            // replaces an earlier one, as with every single-valued option.
            if (v == "auto")
                o.tailSeconds.reset();
            else if (! parseNumber (v, number) || number < 0.0 || number > 600.0)
            {
                error = "tail must be auto or between 0 and 600 seconds, got '" + v + "'";
                return {};
            }
            else
                o.tailSeconds = number;
        }
        else if (a == "--format")
        {
            if (! next (v)) return {};
            if (v == "int24") o.format = SampleFormat::int24;
            else if (v == "float32") o.format = SampleFormat::float32;
            else
            {
                error = "format must be int24 or float32, got '" + v + "'";
                return {};
            }
        }
        else if (a == "--set")
        {
            if (! next (v)) return {};
            // The last '=' splits name from value, so a name may contain '=' but a value may not.
            // eq <= 0 refuses a missing '=' and one in first position. For example, "Output
            // Gain=-6 dB" gives the name "Output Gain" and the value "-6 dB".
            const int eq = v.lastIndexOfChar ('=');
            if (eq <= 0)
            {
                error = "--set expects \"<Name>=<value>\", got '" + v + "'";
                return {};
            }
            // Settings keep command-line order, and applyParameterSettings walks them in that
            // order, so a repeated name ends at its last value.
            o.parameterSettings.emplace_back (v.substring (0, eq).trim(), v.substring (eq + 1).trim());
        }
        else if (a == "--state")
        {
            if (! next (v)) return {};
            o.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (v);
        }
        else if (a == "--preset")
        {
            if (! next (v)) return {};
            // Only an empty or whitespace-only value is refused here; whether it is a file or a
            // library name is decided when the preset is applied.
            if (v.trim().isEmpty())
            {
                error = "--preset expects a .dolmpreset file or \"Category/Name\"";
                return {};
            }
            o.preset = v;
        }
        else if (a == "--list-presets")
        {
            o.listPresets = true;
        }
        else if (a == "--list-parameters")
        {
            o.listParameters = true;
        }
        else if (a == "--voice-type")
        {
            if (! next (v)) return {};
            // The text is stored as given and turned into an index again when the settings are
            // applied.
            if (voiceTypeIndex (v) < 0)
            {
                error = "voice type must be Mixed, Male or Female (or 0, 1, 2), got '" + v + "'";
                return {};
            }
            o.voiceType = v;
        }
        else if (a == "--tuning")
        {
            if (! next (v)) return {};
            // Mode names are matched case-sensitively here, unlike voice types.
            if (v != "equal" && v != "scala" && v != "pure")
            {
                error = "tuning must be equal, scala or pure, got '" + v + "'";
                return {};
            }
            o.tuning = v;
        }
        else if (a == "--scl" || a == "--kbm")
        {
            // Both options share this branch; the option name picks which file field receives the
            // resolved path.
            if (! next (v)) return {};
            (a == "--scl" ? o.scaleFile : o.mappingFile) = juce::File::getCurrentWorkingDirectory().getChildFile (v);
        }
        else if (a == "--a4")
        {
            if (! next (v)) return {};
            if (! parseNumber (v, number) || number < 415.0 || number > 466.0)
            {
                error = "A4 must be between 415 and 466 Hz, got '" + v + "'";
                return {};
            }
            o.a4 = number;
        }
        else if (a == "--quiet")
        {
            o.quiet = true;
        }
        else if (a.startsWith ("--"))
        {
            // Any other argument starting with "--" is an error, so a file name beginning with
            // "--" cannot be given positionally.
            error = "unknown option " + a;
            return {};
        }
        else
        {
            positional.add (a);
        }
    }

    // When rendersNothing() holds and no positional arguments were given, the options return with
    // midiFile and outputFile unset. If positional arguments are present, exactly two are still
    // required.
    if (o.rendersNothing() && positional.isEmpty())
        return o;

    // The order fixes the roles: the first is the MIDI input, the second the WAV output.
    if (positional.size() != 2)
    {
        error = "expected an input MIDI file and an output WAV file";
        return {};
    }
    o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    o.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return o;
}
} // namespace dolm
