// dolm-resgen: turns a readable word list into a little-endian binary resource.
//
// Input: whitespace-separated tokens. "f32" and "i32" choose how the numbers after them are
// written (4 bytes each, little-endian); '#' starts a comment that runs to the end of the line.
// The output is written to a temporary file and renamed into place, so a failed run never leaves
// a half-written resource behind.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The low byte is written first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
void appendWord (std::vector<unsigned char>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((unsigned char) ((w >> (8 * i)) & 0xff));
}

bool parse (std::istream& in, std::vector<unsigned char>& out, std::string& error)
{
    // The mode carries across tokens and lines until another "f32" or "i32" appears; a number read
    // while it is still none is an error.
    enum class Mode { none, f32, i32 } mode = Mode::none;
    std::string line;
    int lineNumber = 0;

    while (std::getline (in, line))
    {
        ++lineNumber;
        // Everything from the first '#' is dropped before splitting, so a comment may follow
        // numbers on the same line.
        if (auto hash = line.find ('#'); hash != std::string::npos)
            line.erase (hash);

        std::istringstream tokens (line);
        std::string token;
        while (tokens >> token)
        {
            if (token == "f32") { mode = Mode::f32; continue; }
            if (token == "i32") { mode = Mode::i32; continue; }

            char* end = nullptr;
            // strtof and strtol set errno only on failure, so it is cleared first; otherwise a
            // stale error could reject a good value.
            errno = 0;
            if (mode == Mode::f32)
            {
                const float v = std::strtof (token.c_str(), &end);
                // end must reach the terminator, so "1.5x" fails; isfinite also rejects "inf" and
                // "nan", which strtof would otherwise accept.
                if (*end != 0 || errno != 0 || ! std::isfinite (v))
                {
                    error = "line " + std::to_string (lineNumber) + ": bad float '" + token + "'";
                    return false;
                }
                uint32_t w;
                std::memcpy (&w, &v, 4);
                appendWord (out, w);
            }
            else if (mode == Mode::i32)
            {
                const long v = std::strtol (token.c_str(), &end, 10);
                // The explicit bounds catch values that fit a long but not 32 bits, such as
                // 3000000000 where long is 64-bit.
                if (*end != 0 || errno != 0 || v < INT32_MIN || v > INT32_MAX)
                {
                    error = "line " + std::to_string (lineNumber) + ": bad integer '" + token + "'";
                    return false;
                }
                // Negative values keep their two's-complement bits, so -1 is written as ff ff ff
                // ff.
                appendWord (out, (uint32_t) (int32_t) v);
            }
            else
            {
                error = "line " + std::to_string (lineNumber) + ": a number before f32/i32";
                return false;
            }
        }
    }
    // Input with no numbers still succeeds and produces an empty output.
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 marks a usage error, and 1 marks any read, parse, write or rename failure.
    if (argc != 3)
    {
        std::cerr << "usage: dolm-resgen <source.txt> <output>\n";
        return 2;
    }

    std::ifstream in (argv[1]);
    if (! in)
    {
        std::cerr << "dolm-resgen: cannot read " << argv[1] << "\n";
        return 1;
    }

    std::vector<unsigned char> bytes;
    std::string error;
    if (! parse (in, bytes, error))
    {
        std::cerr << "dolm-resgen: " << argv[1] << ": " << error << "\n";
        return 1;
    }

    const std::string temp = std::string (argv[2]) + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out (temp, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
        if (! out.good())
        {
            std::cerr << "dolm-resgen: cannot write " << temp << "\n";
            std::remove (temp.c_str());
            return 1;
        }
    }
    // If the rename fails, the temporary file is removed as well.
    if (std::rename (temp.c_str(), argv[2]) != 0)
    {
        std::cerr << "dolm-resgen: cannot rename into " << argv[2] << "\n";
        std::remove (temp.c_str());
        return 1;
    }
    return 0;
}
