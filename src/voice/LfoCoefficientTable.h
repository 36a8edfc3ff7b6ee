#pragma once

// The coefficient table that lets a sub-voice evaluate its four LFOs (lanes: pitch, vowel,
// dynamics, gain) in one Vec4 operation.
//
// For every combination of the four LFOs' current spline segments (16^4 = 65536 entries, index
// s_pitch + 16 s_vowel + 256 s_dynamics + 4096 s_gain) an entry holds eight Vec4s: the
// coefficients q1, c1, c2, c3 of the four value splines and of the four warp splines. One lookup
// per step fetches all four LFOs' coefficients at once. A table is 8 MiB.
//
// Shape changes and the audio thread
// ----------------------------------
// Two tables are allocated once, in the constructor. One is "current" (published through an
// atomic pointer); the other is the spare. The audio thread never blocks, never allocates and
// never frees; writers never touch a table the audio thread may be reading:
//
//  * Audio thread (Reader, once per rendered block, may nest): loads `current`, announces it in
//    the hazard slot `inUse`, then re-loads `current`; if it changed in between, it tries again
//    (a writer published meanwhile; this retries at most once per publication). The pinned table
//    stays valid until the outermost Reader of the block ends and clears `inUse`.
//  * Writers (message thread or state-restore thread, serialised by `writerLock`, which the
//    audio thread never takes): wait until `inUse` is not the spare (the audio thread can only
//    hold the spare if it pinned it before the previous publication, so this waits at most until
//    the end of one block), build the new coefficients into the spare, then publish it as
//    `current`. The previous current table becomes the spare and is rewritten only by a later
//    change, after the same check.
//
// The `current` store and the `inUse` load of a writer, and the `inUse` store and `current`
// re-load of a reader, are sequentially consistent: either the reader sees the new `current` and
// retries, or the writer sees the reader's announcement and waits.
//
// Writers must not hold a lock the audio thread needs to finish its block (such as the
// synthesiser lock) while changing a shape, and must not change a shape from inside a Reader's
// scope, or the wait could never end.

#include "dsp/Vec4.h"
#include "voice/LfoCurve.h"

#include <array>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace dolm
{
class LfoCoefficientTable
{
public:
    static constexpr int numLfos = 4; // pitch, vowel, dynamics, gain
    static constexpr int numEntries = 65536;

    /** Coefficients for one combination of segments; each Vec4 holds one coefficient of the
        four LFOs (lanes pitch, vowel, dynamics, gain). Index 0..3 = q1, c1, c2, c3. */
    struct alignas (16) Entry
    {
        Vec4 value[4];
        Vec4 warp[4];
    };

    /** Message thread. Allocates both tables and builds them for flat curves (output 0). */
    LfoCoefficientTable();

    /** No Reader may be alive. */
    ~LfoCoefficientTable();

    LfoCoefficientTable (const LfoCoefficientTable&) = delete;
    LfoCoefficientTable& operator= (const LfoCoefficientTable&) = delete;

    //==============================================================================
    // Writers: message thread or state-restore thread. Each call rebuilds and publishes the table
    // once (a few milliseconds); calls from several threads are serialised.

    /** Selects the built-in shape of one LFO (0 pitch, 1 vowel, 2 dynamics, 3 gain). A shape value
        outside 0..3 selects "Sine"; an LFO index outside 0..3 is ignored. */
    void setShape (int lfo, int shapeValue);

    /** Selects all four shapes with one rebuild (state restore). */
    void setShapes (const std::array<int, numLfos>& shapeValues);

    /** Installs arbitrary curves (shapes read back by getShape() are left as they were). */
    void setCurves (const std::array<LfoCurve, numLfos>& curves);

    /** Any thread: the shape last selected for an LFO (Sine for an LFO index outside 0..3). */
    LfoShape getShape (int lfo) const noexcept;

    /** Writer threads: the curve currently in use by an LFO. */
    LfoCurve getCurve (int lfo) const;

    /** The spline coefficients a sub-voice used last, with the entries they came from. Valid only
        while one Reader pins the table: a later table may reuse the address with other curves. */
    struct EntryCache
    {
        const Entry* table = nullptr;
        int warpIndex = -1, valueIndex = -1;
        Vec4 warp[4], value[4];
    };

    //==============================================================================
    /** Audio thread: pins the current table for as long as it lives (normally one block).
        Readers may nest; only one thread reads at a time. */
    class Reader
    {
    public:
        explicit Reader (LfoCoefficientTable& table) noexcept;
        ~Reader();

        Reader (const Reader&) = delete;
        Reader& operator= (const Reader&) = delete;

        /** The four LFO values (lanes pitch, vowel, dynamics, gain) at four phases in 0..1. */
        Vec4 evaluate (Vec4 phase) const noexcept { return evaluateAt (entries, phase); }

        /** The same value, fetching an entry from the table only when a phase has moved to
            another segment (the table is far larger than the caches). */
        Vec4 evaluate (Vec4 phase, EntryCache& cache) const noexcept { return evaluateAt (entries, phase, cache); }

        const Entry* data() const noexcept { return entries; }

    private:
        LfoCoefficientTable& owner;
        const Entry* entries;
    };

    /** The four LFO values of `table` at four phases. Phases are limited to 0..0.9999 for the
        segment choice, so any value indexes inside the table. */
    static inline Vec4 evaluateAt (const Entry* table, Vec4 phase) noexcept;

    static inline Vec4 evaluateAt (const Entry* table, Vec4 phase, EntryCache& cache) noexcept;

    /** Fills `table` (numEntries entries) for the given curves. Pure; any thread. */
    static void build (Entry* table, const std::array<LfoCurve, numLfos>& curves) noexcept;

private:
    static int entryIndex (Vec4 limitedPhase) noexcept
    {
        const Int4 s = truncateToInt (limitedPhase * Vec4 (16.0f));
        alignas (16) int32_t lane[4];
        std::memcpy (lane, &s.v, sizeof (lane));
        return (lane[0] & 15) | ((lane[1] & 15) << 4) | ((lane[2] & 15) << 8) | ((lane[3] & 15) << 12);
    }

    /** Four vectors, register by register: a library copy of 64 bytes costs a call. */
    static void copyCoefficients (const Vec4* from, Vec4* to) noexcept
    {
        const Vec4 a = from[0], b = from[1], c = from[2], d = from[3];
        to[0] = a;
        to[1] = b;
        to[2] = c;
        to[3] = d;
    }

    static Vec4 segmentFor (Vec4 v) noexcept { return min (max (v, Vec4 (0.0f)), Vec4 (0.9999f)); }

    static Vec4 segmentPosition (Vec4 v) noexcept
    {
        const Vec4 scaled = v * Vec4 (16.0f);
        return scaled - toFloat (truncateToInt (scaled));
    }

    static Vec4 spline (const Vec4* c, Vec4 t) noexcept
    {
        return c[0] + Vec4 (0.5f) * t * (c[1] + t * (c[2] + t * c[3]));
    }

    void publish (const std::array<LfoCurve, numLfos>& newCurves);

    struct EntryArrayDeleter { void operator() (Entry* p) const noexcept; };
    std::unique_ptr<Entry[], EntryArrayDeleter> tables[2];

    std::atomic<const Entry*> current { nullptr };
    std::atomic<const Entry*> inUse { nullptr };

    // Audio thread only.
    int readerDepth = 0;
    const Entry* pinned = nullptr;

    // Writers only (under writerLock).
    mutable std::mutex writerLock;
    std::array<LfoCurve, numLfos> curves;
    std::array<std::atomic<int>, numLfos> shapes {};
};

//==============================================================================
inline Vec4 LfoCoefficientTable::evaluateAt (const Entry* table, Vec4 phase) noexcept
{
    // Warp: the phase moves along the warp splines of the segments the phases are in ...
    const Entry& warpEntry = table[entryIndex (segmentFor (phase))];
    const Vec4 warped = spline (warpEntry.warp, segmentPosition (phase));

    // ... and the warped phase picks the value segments.
    const Entry& valueEntry = table[entryIndex (segmentFor (warped))];
    return spline (valueEntry.value, segmentPosition (warped));
}

inline Vec4 LfoCoefficientTable::evaluateAt (const Entry* table, Vec4 phase, EntryCache& cache) noexcept
{
    if (cache.table != table)
    {
        cache.table = table;
        cache.warpIndex = cache.valueIndex = -1;
    }

    const int warpIndex = entryIndex (segmentFor (phase));
    if (warpIndex != cache.warpIndex)
    {
        cache.warpIndex = warpIndex;
        copyCoefficients (table[warpIndex].warp, cache.warp);
    }
    const Vec4 warped = spline (cache.warp, segmentPosition (phase));

    const int valueIndex = entryIndex (segmentFor (warped));
    if (valueIndex != cache.valueIndex)
    {
        cache.valueIndex = valueIndex;
        copyCoefficients (table[valueIndex].value, cache.value);
    }
    return spline (cache.value, segmentPosition (warped));
}
} // namespace dolm
