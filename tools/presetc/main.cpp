// dolm-presetc: compiles a readable factory preset source into a wrapped ".dolmpreset" file.
//
//   dolm-presetc <source.txt> <output.dolmpreset>
//
// A source names parameters by their host names and the other settings by the texts the editor
// shows; everything not named keeps its default (the parameter table's default, and for the
// settings the values a new processor starts with). Parameter values are plain values in the
// units the engine works in, e.g. "Gain Attack = 0.35" (seconds) or "Pitch ADSR Weight = 1.5".
//
//   # comment
//   Description: Soft mixed choir on "ah", slow attack, a touch of vibrato.
//   Voice Type = Mixed            Mixed | Male | Female
//   Legato = off                  on | off
//   Reverb = Normal               Normal | Dark | Bright | Cold | Warm | Boomy
//   Room = Spacey                 Wooden | Bright | Spacey | Song Booth | Closet
//   Pitch LFO Shape = Sine        (also Vowel, Dynamics, Gain) Sine | Triangle | Square | Saw
//   Ctrl 1 = Mod Wheel            Mod Wheel | Breath Ctrl | Foot Ctrl | Expression |
//   Ctrl 2 = Key track            Gen Purp 1..4 | Ch Aftertouch | Key track | CC <0..127>
//   Spatial Type = Panorama       Random pan | Panorama | Dubbing pan (or 0..2)
//   Vowel = 0.35
//
// The file names carry an ordering prefix that the preset browser hides: <NN>_<Name>.txt in a
// folder <NN>_<Category>. Any unknown name, malformed line, duplicate or out-of-range value fails
// with a message naming the file and line. The output is written to a temporary file and renamed
// into place, so a failed run never leaves a half-written preset behind.

#include "params/ParameterTable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using dolm::numParameters;
using dolm::parameterTable;

struct Settings
{
    std::array<float, numParameters> normalised {};
    int legato = 1;
    int reverb = 0;
    std::array<int, 4> lfoShapes {};
    int voiceType = 0;
    int ctrl1 = 1;  // Mod Wheel
    int ctrl2 = -2; // Key track
    int room = 0;
};

struct Failure
{
    std::string message;
};

std::string trim (const std::string& s)
{
    const auto begin = s.find_first_not_of (" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of (" \t\r");
    return s.substr (begin, end - begin + 1);
}

std::string joinChoices (const std::vector<std::string>& choices)
{
    std::string text;
    for (const auto& c : choices)
        text += (text.empty() ? "" : ", ") + ("\"" + c + "\"");
    return text;
}

/** Index of value among the choices, or a failure listing them. */
int choose (const std::string& key, const std::string& value, const std::vector<std::string>& choices)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == value)
            return (int) i;
    throw Failure { "\"" + value + "\" is not a value of " + key + " (one of " + joinChoices (choices) + ")" };
}

std::optional<double> parseNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod (text.c_str(), &end);
    if (*end != 0 || errno != 0 || ! std::isfinite (v))
        return std::nullopt;
    return v;
}

int controllerSource (const std::string& key, const std::string& value)
{
    static const std::vector<std::pair<std::string, int>> sources {
        { "Mod Wheel", 1 },   { "Breath Ctrl", 2 }, { "Foot Ctrl", 4 },      { "Expression", 11 },
        { "Gen Purp 1", 16 }, { "Gen Purp 2", 17 }, { "Gen Purp 3", 18 },    { "Gen Purp 4", 19 },
        { "Ch Aftertouch", -1 }, { "Key track", -2 },
    };
    for (const auto& [name, code] : sources)
        if (name == value)
            return code;

    if (value.rfind ("CC ", 0) == 0)
        if (auto n = parseNumber (value.substr (3)); n && *n == std::floor (*n) && *n >= 0 && *n <= 127)
            return (int) *n;

    std::vector<std::string> names;
    for (const auto& s : sources)
        names.push_back (s.first);
    names.push_back ("CC <0..127>");
    throw Failure { "\"" + value + "\" is not a source of " + key + " (one of " + joinChoices (names) + ")" };
}

/** The normalised host value whose plain value is v; fails outside the plain range. */
float normalisedFor (int index, const std::string& text)
{
    const auto& p = parameterTable[(size_t) index];

    if (index == dolm::Param::spatialType)
        for (int i = 0; i < 3; ++i)
            if (text == std::array<const char*, 3> { "Random pan", "Panorama", "Dubbing pan" }[(size_t) i])
                return (float) i / 2.0f;

    const auto value = parseNumber (text);
    if (! value)
        throw Failure { "\"" + text + "\" is not a number (" + p.name + ")" };

    // "Pitch ADSR Weight" maps 0..1 to -0.875..+3 with a bend at the centre.
    const bool asymmetric = index == dolm::Param::pitchAdsrWeight;
    const double lo = asymmetric ? -0.875 : p.min;
    const double hi = asymmetric ? 3.0 : p.max;
    if (*value < lo || *value > hi)
    {
        std::ostringstream range;
        range << lo << " .. " << hi;
        throw Failure { std::string (p.name) + " = " + text + " is out of range " + range.str() };
    }

    if (asymmetric)
        return (float) ((*value > 0 ? *value / 3.0 : *value / 0.875) + 1.0) / 2.0f;
    return (float) ((*value - p.min) / ((double) p.max - p.min));
}

Settings compile (std::istream& in, std::string& description)
{
    Settings s;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& p = parameterTable[(size_t) i];
        s.normalised[(size_t) i] = i == dolm::Param::pitchAdsrWeight ? 0.5f : (p.defaultValue - p.min) / (p.max - p.min);
    }

    std::map<std::string, int> parameterIndex;
    for (const auto& p : parameterTable)
        parameterIndex[p.name] = p.index;

    const std::vector<std::string> lfoKeys { "Pitch LFO Shape", "Vowel LFO Shape", "Dynamics LFO Shape", "Gain LFO Shape" };
    const std::vector<std::string> shapes { "Sine", "Triangle", "Square", "Saw" };

    std::set<std::string> seen;
    std::string line;
    int lineNumber = 0;

    while (std::getline (in, line))
    {
        ++lineNumber;
        try
        {
            const auto text = trim (line);
            if (text.empty() || text[0] == '#')
                continue;

            if (text.rfind ("Description:", 0) == 0)
            {
                if (! description.empty())
                    throw Failure { "a second Description line" };
                description = trim (text.substr (12));
                if (description.empty())
                    throw Failure { "the Description is empty" };
                continue;
            }

            const auto equals = text.find ('=');
            if (equals == std::string::npos)
                throw Failure { "expected \"Name = value\" or \"Description: ...\", got \"" + text + "\"" };

            const auto key = trim (text.substr (0, equals));
            const auto value = trim (text.substr (equals + 1));
            if (! seen.insert (key).second)
                throw Failure { key + " is set twice" };

            if (auto p = parameterIndex.find (key); p != parameterIndex.end())
                s.normalised[(size_t) p->second] = normalisedFor (p->second, value);
            else if (key == "Voice Type")
                s.voiceType = choose (key, value, { "Mixed", "Male", "Female" });
            else if (key == "Legato")
                s.legato = choose (key, value, { "off", "on" });
            else if (key == "Reverb")
                s.reverb = choose (key, value, { "Normal", "Dark", "Bright", "Cold", "Warm", "Boomy" });
            else if (key == "Room")
                s.room = choose (key, value, { "Wooden", "Bright", "Spacey", "Song Booth", "Closet" });
            else if (key == "Ctrl 1")
                s.ctrl1 = controllerSource (key, value);
            else if (key == "Ctrl 2")
                s.ctrl2 = controllerSource (key, value);
            else if (auto lfo = std::find (lfoKeys.begin(), lfoKeys.end(), key); lfo != lfoKeys.end())
                s.lfoShapes[(size_t) (lfo - lfoKeys.begin())] = choose (key, value, shapes);
            else
                throw Failure { "unknown name \"" + key + "\" (not a parameter or setting)" };
        }
        catch (const Failure& f)
        {
            throw Failure { "line " + std::to_string (lineNumber) + ": " + f.message };
        }
    }

    if (description.empty())
        throw Failure { "missing the one-line \"Description: ...\" of the sound" };
    return s;
}

void appendWord (std::vector<unsigned char>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((unsigned char) ((w >> (8 * i)) & 0xff));
}

std::vector<unsigned char> wrappedPreset (const Settings& s)
{
    std::vector<unsigned char> payload;
    for (float v : s.normalised)
    {
        uint32_t w;
        std::memcpy (&w, &v, 4);
        appendWord (payload, w);
    }
    for (int v : { s.legato, s.reverb, s.lfoShapes[0], s.lfoShapes[1], s.lfoShapes[2], s.lfoShapes[3], s.voiceType,
                   s.ctrl1, s.ctrl2, s.room })
        appendWord (payload, (uint32_t) (int32_t) v);

    std::vector<unsigned char> file { 'v', 'r', 'o', 'M', '7', 'e', 'q', 'Z', 0, 0, 0, 1 };
    appendWord (file, (uint32_t) (16 + payload.size()));
    file.insert (file.end(), payload.begin(), payload.end());
    return file;
}

std::string fileNameOf (const std::string& path)
{
    const auto slash = path.find_last_of ("/\\");
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string parentNameOf (const std::string& path)
{
    const auto slash = path.find_last_of ("/\\");
    return slash == std::string::npos ? std::string() : fileNameOf (path.substr (0, slash));
}

/** "<digits>_<name>" with a name the browser shows unchanged (a "." would be dropped from it). */
void checkPrefixedName (const std::string& what, const std::string& name)
{
    const auto underscore = name.find ('_');
    const bool digits = underscore != std::string::npos && underscore > 0
                        && name.find_first_not_of ("0123456789") == underscore;
    if (! digits || underscore + 1 >= name.size() || name.find ('.') != std::string::npos)
        throw Failure { what + " \"" + name + "\" must be named <digits>_<Name> without dots" };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: dolm-presetc <source.txt> <output.dolmpreset>\n";
        return 2;
    }

    const std::string source = argv[1], output = argv[2];
    try
    {
        auto stem = fileNameOf (source);
        if (stem.size() < 5 || stem.compare (stem.size() - 4, 4, ".txt") != 0)
            throw Failure { "a preset source must end in .txt" };
        stem.resize (stem.size() - 4);
        checkPrefixedName ("preset", stem);
        checkPrefixedName ("category folder", parentNameOf (source));

        std::ifstream in (source);
        if (! in)
            throw Failure { "cannot read the file" };

        std::string description;
        const auto bytes = wrappedPreset (compile (in, description));

        const auto temporary = output + ".tmp";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
            if (! out.good())
                throw Failure { "cannot write " + temporary };
        }
        if (std::rename (temporary.c_str(), output.c_str()) != 0)
        {
            std::remove (temporary.c_str());
            throw Failure { "cannot write " + output };
        }
    }
    catch (const Failure& f)
    {
        std::cerr << source << ": error: " << f.message << "\n";
        return 1;
    }
    return 0;
}
