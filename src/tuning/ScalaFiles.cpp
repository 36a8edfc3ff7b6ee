/*
 * Parses Scala scale and keyboard-mapping text into ScalaScale and KeyboardMapping. Both readers
 * first refuse oversized text or text containing NUL. They then work on the non-comment lines from
 * contentLines, checking each field with the token readers here, and return a one-line message at
 * the first problem. The result is built in a local object and moved into the caller's only after
 * every check has passed.
 */
#include "tuning/ScalaFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dolm
{
namespace
{
std::string trimmed (const std::string& s)
{
    const char* space = " \t\r\n\f\v";
    const auto first = s.find_first_not_of (space);
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (space) - first + 1);
}

/** The lines that are not comments ("!" in the first column), in order, without line ends. */
std::vector<std::string> contentLines (const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets through a line after the last '\n'. When the text ends in '\n' that line is
    // empty and is dropped below; empty text gives one empty line.
    while (start <= text.size())
    {
        auto end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        auto line = text.substr (start, end - start);
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are kept, so a blank line still takes the place of the description or the
        // count.
        if (line.empty() || line[0] != '!')
            lines.push_back (line);
        start = end + 1;
    }
    // A final line end does not start another line.
    if (! text.empty() && text.back() == '\n' && ! lines.empty() && lines.back().empty())
        lines.pop_back();
    // Example: "a\n!c\nb\n" gives "a" and "b".
    return lines;
}

std::string firstToken (const std::string& line)
{
    const auto t = trimmed (line);
    // Runs up to the first space or tab after trimming, so "3/2 fifth" gives "3/2".
    return t.substr (0, t.find_first_of (" \t"));
}

bool readInteger (const std::string& token, long long& value)
{
    // At most 18 characters, so the value fits in a long long and strtoll cannot overflow.
    if (token.empty() || token.size() > 18)
        return false;
    size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    if (i == token.size())
        return false;
    for (size_t k = i; k < token.size(); ++k)
        if (token[k] < '0' || token[k] > '9')
            return false;
    value = std::strtoll (token.c_str(), nullptr, 10);
    return true;
}

bool readDecimal (const std::string& token, double& value)
{
    // The character filter stops "inf", "nan" and hex before strtod sees them. strtod must then
    // consume the whole token without reporting ERANGE.
    if (token.empty() || token.find_first_not_of ("0123456789.+-eE") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod (token.c_str(), &end);
    return errno == 0 && end == token.c_str() + token.size() && std::isfinite (value);
}

/** A positive whole number of up to 30 digits, as a double. */
bool readRatioPart (const std::string& digits, double& value)
{
    if (digits.empty() || digits.size() > 30 || digits.find_first_not_of ("0123456789") != std::string::npos)
        return false;
    value = std::strtod (digits.c_str(), nullptr);
    // With up to 30 digits the double may round but stays finite; zero is refused.
    return value > 0.0;
}

/** One pitch line: cents when the value holds a ".", otherwise a ratio "n/d" or "n". */
std::string readPitch (const std::string& line, double& cents)
{
    const auto token = firstToken (line);
    if (token.empty())
        return "is empty";

    // A "." anywhere makes the token cents, so "5." is 5 cents while "5" is the ratio 5/1.
    if (token.find ('.') != std::string::npos)
    {
        if (! readDecimal (token, cents))
            return "'" + token + "' is not a number of cents";
    }
    else
    {
        const auto slash = token.find ('/');
        double n = 0.0, d = 1.0;
        if (! readRatioPart (token.substr (0, slash), n)
            || (slash != std::string::npos && ! readRatioPart (token.substr (slash + 1), d)))
            return "'" + token + "' is neither cents nor a ratio of positive whole numbers";
        // Example: "3/2" gives 1200 * log2 1.5, about 701.955 cents; a bare numerator keeps d at
        // 1.
        cents = 1200.0 * std::log2 (n / d);
    }

    // "10/1" is about 3986 cents and passes; "2048" is 13200 cents and is refused.
    if (! (std::abs (cents) <= ScalaLimits::maxCents))
        return "'" + token + "' is more than ten octaves away";
    return {};
}
} // namespace

double ScalaScale::degreeCents (int degree) const noexcept
{
    const int n = size();
    // With no pitches, every degree is one equal-tempered semitone.
    if (n == 0)
        return 100.0 * degree;
    // Uses floor division: with 12 degrees, degree -1 gives periods -1 and step 11, that is
    // cents[10] minus one period.
    const int periods = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    const int step = degree - periods * n;
    // Step 0 is the period boundary itself, 0 cents above the whole periods.
    return periods * period() + (step == 0 ? 0.0 : cents[(size_t) step - 1]);
}

KeyboardMapping KeyboardMapping::standard (double a4)
{
    KeyboardMapping m;
    // Every other field keeps its default: size 0, keys 0..127, middle key 60, reference key 69,
    // octave degree 0.
    m.referenceFrequency = a4;
    return m;
}

std::string readScalaScale (const std::string& text, ScalaScale& scale)
{
    if (text.size() > ScalaLimits::maxFileBytes)
        return "the scale file is too large";
    if (text.find ('\0') != std::string::npos)
        return "the scale file is not text";

    // lines[0] is the description and lines[1] the count, even when either is blank.
    const auto lines = contentLines (text);
    if (lines.size() < 2)
        return "the scale file has no count of pitches";

    long long count = 0;
    if (! readInteger (firstToken (lines[1]), count))
        return "the count of pitches '" + trimmed (lines[1]) + "' is not a whole number";
    if (count < 1)
        return "the scale has no pitches (count " + std::to_string (count) + ")";
    if (count > ScalaLimits::maxDegrees)
        return "the scale has " + std::to_string (count) + " pitches; at most "
               + std::to_string (ScalaLimits::maxDegrees) + " are read";

    ScalaScale result;
    result.description = trimmed (lines[0]);
    // Stops once count pitches are read, so later lines are ignored. Blank lines are skipped and
    // do not count.
    for (size_t i = 2; i < lines.size() && (long long) result.cents.size() < count; ++i)
    {
        if (trimmed (lines[i]).empty())
            continue;
        double cents = 0.0;
        if (const auto problem = readPitch (lines[i], cents); ! problem.empty())
            return "pitch " + std::to_string (result.cents.size() + 1) + ": " + problem;
        result.cents.push_back (cents);
    }

    // Example: a count of 5 with four pitch lines reports "promises 5 ... but lists 4".
    if ((long long) result.cents.size() < count)
        return "the scale promises " + std::to_string (count) + " pitches but lists "
               + std::to_string (result.cents.size());
    // The period is the last pitch; one below a cent, or a descending last pitch, is refused.
    if (! (result.period() >= ScalaLimits::minPeriodCents))
        return "the last pitch (the period) must lie above 1/1";

    scale = std::move (result);
    return {};
}

std::string readKeyboardMapping (const std::string& text, KeyboardMapping& mapping)
{
    if (text.size() > ScalaLimits::maxFileBytes)
        return "the mapping file is too large";
    if (text.find ('\0') != std::string::npos)
        return "the mapping file is not text";

    std::vector<std::string> values;
    for (const auto& line : contentLines (text))
        if (! trimmed (line).empty())
            values.push_back (firstToken (line));

    // Each non-blank line gives only its first token. The first seven tokens are the header in
    // this order; the rest are map entries.
    static const char* const headerNames[] = { "map size", "first key", "last key", "middle key",
                                                "reference key", "reference frequency", "formal octave degree" };
    // values.size() is below 7 here, so it indexes the name of the first missing header field.
    if (values.size() < 7)
        return "the mapping file ends before its " + std::string (headerNames[values.size()]);

    KeyboardMapping m;
    long long header[7] {};
    for (int i = 0; i < 7; ++i)
    {
        // Index 5, the reference frequency, is a decimal and is read below.
        if (i == 5)
            continue;
        if (! readInteger (values[(size_t) i], header[i]))
            return "the " + std::string (headerNames[i]) + " '" + values[(size_t) i] + "' is not a whole number";
    }
    // A map size of 0 is allowed and leaves degrees empty.
    if (header[0] < 0 || header[0] > ScalaLimits::maxDegrees)
        return "the map size " + std::to_string (header[0]) + " is out of range";
    for (int i = 1; i <= 4; ++i)
        if (header[i] < 0 || header[i] > 127)
            return "the " + std::string (headerNames[i]) + " " + std::to_string (header[i]) + " is not a MIDI key";
    // The middle and reference keys need not lie between the first and last key.
    if (header[1] > header[2])
        return "the first key lies above the last key";
    if (header[6] < 0 || header[6] > ScalaLimits::maxDegrees)
        return "the formal octave degree " + std::to_string (header[6]) + " is out of range";

    double frequency = 0.0;
    if (! readDecimal (values[5], frequency))
        return "the reference frequency '" + values[5] + "' is not a number";
    if (! (frequency >= ScalaLimits::minFrequency && frequency <= ScalaLimits::maxFrequency))
        return "the reference frequency " + values[5] + " Hz is out of range";

    m.size = (int) header[0];
    m.firstKey = (int) header[1];
    m.lastKey = (int) header[2];
    m.middleKey = (int) header[3];
    m.referenceKey = (int) header[4];
    m.referenceFrequency = frequency;
    m.octaveDegree = (int) header[6];

    // Entries left out at the end are unmapped keys.
    m.degrees.assign ((size_t) m.size, KeyboardMapping::unmapped);
    // Reads at most size entries; missing ones stay unmapped and extra tokens are ignored.
    for (int i = 0; i < m.size && 7 + (size_t) i < values.size(); ++i)
    {
        const auto& v = values[7 + (size_t) i];
        // "x" leaves the key unmapped. Degrees are limited to 0..ScalaLimits::maxDegrees here, not
        // to the scale's size.
        if (v == "x" || v == "X")
            continue;
        long long degree = 0;
        if (! readInteger (v, degree) || degree < 0 || degree > ScalaLimits::maxDegrees)
            return "map entry " + std::to_string (i) + " '" + v + "' is neither a scale degree nor x";
        m.degrees[(size_t) i] = (int) degree;
    }

    mapping = std::move (m);
    return {};
}
} // namespace dolm
