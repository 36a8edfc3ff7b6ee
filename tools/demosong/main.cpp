// dolm-demosong: writes the demo song, a Standard MIDI File (format 0, one track).
//
// Four bars of choir chords, four bars of a legato melody over a mod-wheel swell with a pitch-bend
// scoop, and a final chord. Chord notes are pressed from the bottom up, so in legato mode the
// instrument sings the top line of the chords and in polyphonic mode the full chords.
//
// Two load tests, the passages whose rendering speed the performance notes quote:
//   --chord-passage  a minute of changing eight-note chords (one a bar);
//   --big-chord      one 24-note chord over four octaves, held ten seconds.
// Both begin with program change 52 ("Choir Aahs" in General MIDI), which the instrument ignores,
// so a General MIDI sample player sings the same file with a choir patch for comparison.
//
// Usage: dolm-demosong [--chord-passage | --big-chord] <output.mid>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int bar = 4 * ticksPerQuarter;
constexpr int beatsPerMinute = 84;

struct Event
{
    int tick;
    int order; // at the same tick: note-offs, then controllers, then note-ons
    std::vector<uint8_t> bytes;
};

class Song
{
public:
    void note (int tick, int length, int key, int velocity)
    {
        events.push_back ({ tick, 2, { 0x90, (uint8_t) key, (uint8_t) velocity } });
        events.push_back ({ tick + length, 0, { 0x80, (uint8_t) key, 64 } });
    }

    void controller (int tick, int number, int value)
    {
        events.push_back ({ tick, 1, { 0xb0, (uint8_t) number, (uint8_t) value } });
    }

    void programChange (int tick, int program)
    {
        events.push_back ({ tick, 1, { 0xc0, (uint8_t) program } });
    }

    void pitchBend (int tick, int value)
    {
        events.push_back ({ tick, 1, { 0xe0, (uint8_t) (value & 0x7f), (uint8_t) ((value >> 7) & 0x7f) } });
    }

    std::vector<uint8_t> toFile() const
    {
        auto sorted = events;
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Event& a, const Event& b)
                          { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });

        std::vector<uint8_t> track;
        const int microsecondsPerQuarter = 60000000 / beatsPerMinute;
        appendVariableLength (track, 0);
        track.insert (track.end(), { 0xff, 0x51, 0x03, (uint8_t) (microsecondsPerQuarter >> 16),
                                     (uint8_t) (microsecondsPerQuarter >> 8), (uint8_t) microsecondsPerQuarter });
        appendVariableLength (track, 0);
        track.insert (track.end(), { 0xff, 0x58, 0x04, 4, 2, 24, 8 }); // 4/4

        int lastTick = 0;
        for (const auto& e : sorted)
        {
            appendVariableLength (track, (uint32_t) (e.tick - lastTick));
            track.insert (track.end(), e.bytes.begin(), e.bytes.end());
            lastTick = e.tick;
        }
        appendVariableLength (track, 0);
        track.insert (track.end(), { 0xff, 0x2f, 0x00 });

        std::vector<uint8_t> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                    (uint8_t) (ticksPerQuarter >> 8), (uint8_t) ticksPerQuarter,
                                    'M', 'T', 'r', 'k' };
        appendBigEndian32 (file, (uint32_t) track.size());
        file.insert (file.end(), track.begin(), track.end());
        return file;
    }

private:
    static void appendVariableLength (std::vector<uint8_t>& out, uint32_t value)
    {
        uint8_t groups[5];
        int n = 0;
        do
        {
            groups[n++] = (uint8_t) (value & 0x7f);
            value >>= 7;
        } while (value != 0);
        while (n > 1)
            out.push_back ((uint8_t) (groups[--n] | 0x80));
        out.push_back (groups[0]);
    }

    static void appendBigEndian32 (std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back ((uint8_t) (value >> shift));
    }

    std::vector<Event> events;
};

Song composeDemo()
{
    Song song;

    // Bars 1-4: D minor, B flat, F, C (choir voicings, bottom up).
    const std::vector<std::vector<int>> chords { { 50, 57, 62, 65 }, { 46, 58, 62, 65 },
                                                 { 53, 57, 60, 65 }, { 48, 55, 60, 64 } };
    int tick = 0;
    for (const auto& chord : chords)
    {
        int velocity = 70;
        for (int key : chord)
            song.note (tick, bar - ticksPerQuarter / 8, key, velocity += 4);
        tick += bar;
    }

    // Bars 5-8: a legato melody, each note overlapping the next by a sixteenth.
    struct MelodyNote { int key; int quarters; int velocity; };
    const MelodyNote melody[] { { 62, 2, 80 }, { 65, 1, 84 }, { 69, 1, 90 }, { 67, 3, 88 }, { 65, 1, 80 },
                                { 64, 2, 82 }, { 65, 1, 86 }, { 67, 1, 90 }, { 69, 4, 96 },
                                { 70, 1, 92 }, { 69, 1, 88 }, { 67, 1, 84 }, { 65, 1, 80 }, { 64, 2, 78 },
                                { 62, 2, 74 } };
    const int overlap = ticksPerQuarter / 4;
    const int melodyStart = tick;
    for (const auto& n : melody)
    {
        const int length = n.quarters * ticksPerQuarter;
        song.note (tick, length + overlap, n.key, n.velocity);
        tick += length;
    }

    // Mod wheel swell over the melody; a pitch-bend scoop into its long high note.
    for (int step = 0; step <= 32; ++step)
        song.controller (melodyStart + step * (tick - melodyStart) / 32, 1, step <= 16 ? step * 6 : (32 - step) * 6);
    const int highNote = melodyStart + 8 * ticksPerQuarter;
    song.pitchBend (highNote - ticksPerQuarter / 8, 8192 - 2048);
    song.pitchBend (highNote + ticksPerQuarter / 4, 8192);

    // Bar 9: the final D minor chord, held for two bars.
    tick += overlap;
    int velocity = 60;
    for (int key : { 50, 57, 62, 65, 69 })
        song.note (tick, 2 * bar, key, velocity += 4);

    return song;
}
constexpr int generalMidiChoirAahs = 52;

Song composeChordPassage()
{
    // 21 bars at 84 beats per minute: one minute. Eight voices a chord, spread over three octaves.
    const int roots[] { 50, 46, 53, 48, 45, 50, 43 };
    const int minorOrMajor[] { 3, 4, 4, 4, 3, 3, 4 };
    Song song;
    song.programChange (0, generalMidiChoirAahs);
    for (int b = 0; b < 21; ++b)
    {
        const int root = roots[b % 7], third = minorOrMajor[b % 7];
        const int voicing[] { root - 12, root - 5, root, root + third, root + 7, root + 12, root + 12 + third, root + 19 };
        for (int key : voicing)
            song.note (b * bar, bar - ticksPerQuarter / 8, key, 80 + (key % 5) * 4);
    }
    return song;
}
Song composeBigChord()
{
    // D major with its sixth, ninth and major seventh, six keys an octave from D2 up: 24 voices.
    // 14 beats at 84 per minute: ten seconds.
    Song song;
    song.programChange (0, generalMidiChoirAahs);
    for (int octave = 0; octave < 4; ++octave)
        for (int interval : { 0, 2, 4, 7, 9, 11 })
        {
            const int key = 38 + 12 * octave + interval;
            song.note (0, 14 * ticksPerQuarter, key, 76 + (key % 5) * 4);
        }
    return song;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string passage = argc == 3 ? argv[1] : "";
    if (! (argc == 2 || passage == "--chord-passage" || passage == "--big-chord"))
    {
        std::fprintf (stderr, "usage: dolm-demosong [--chord-passage | --big-chord] <output.mid>\n");
        return 2;
    }

    const std::filesystem::path out (argv[argc - 1]);
    std::error_code ec;
    if (out.has_parent_path())
        std::filesystem::create_directories (out.parent_path(), ec);

    const auto song = passage == "--chord-passage" ? composeChordPassage()
                      : passage == "--big-chord"   ? composeBigChord()
                                                   : composeDemo();
    const auto bytes = song.toFile();
    const auto temp = out.string() + ".part";
    {
        std::ofstream file (temp, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
        if (! file)
        {
            std::fprintf (stderr, "dolm-demosong: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::filesystem::rename (temp, out, ec);
    if (ec)
    {
        std::fprintf (stderr, "dolm-demosong: cannot write %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
