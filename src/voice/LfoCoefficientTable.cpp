#include "voice/LfoCoefficientTable.h"

#include "platform/LargeMemory.h"

#include <chrono>
#include <new>
#include <thread>
#include <type_traits>

namespace dolm
{
namespace
{
    constexpr size_t tableBytes = sizeof (LfoCoefficientTable::Entry) * (size_t) LfoCoefficientTable::numEntries;

    /** Zeroed memory for a table, touched only when a table is built into it: the spare is not
        paid for until the first shape change. Every entry is written before it is read. */
    LfoCoefficientTable::Entry* allocateTable()
    {
        static_assert (sizeof (LfoCoefficientTable::Entry) == 8 * sizeof (Vec4), "entries are packed");
        static_assert (alignof (LfoCoefficientTable::Entry) >= 16, "entries are 16-byte aligned");
        static_assert (std::is_trivially_copyable_v<LfoCoefficientTable::Entry>, "entries live in raw memory");
        return static_cast<LfoCoefficientTable::Entry*> (LargeMemory::allocate (tableBytes));
    }
} // namespace

void LfoCoefficientTable::EntryArrayDeleter::operator() (Entry* p) const noexcept
{
    LargeMemory::release (p, tableBytes);
}

LfoCoefficientTable::LfoCoefficientTable()
{
    for (auto& t : tables)
        t.reset (allocateTable());

    curves.fill (LfoCurve::flat());
    for (auto& s : shapes)
        s.store ((int) LfoShape::sine, std::memory_order_relaxed);

    build (tables[0].get(), curves);
    current.store (tables[0].get(), std::memory_order_seq_cst);
}

LfoCoefficientTable::~LfoCoefficientTable() = default;

void LfoCoefficientTable::setShape (int lfo, int shapeValue)
{
    if (lfo < 0 || lfo >= numLfos)
        return;

    const LfoShape shape = lfoShapeFromInt (shapeValue);
    const LfoCurve curve = LfoCurve::forShape (shape);

    const std::lock_guard<std::mutex> lock (writerLock);
    auto newCurves = curves;
    newCurves[(size_t) lfo] = curve;
    shapes[(size_t) lfo].store ((int) shape, std::memory_order_relaxed);
    publish (newCurves);
}

void LfoCoefficientTable::setShapes (const std::array<int, numLfos>& shapeValues)
{
    std::array<LfoCurve, numLfos> newCurves;
    std::array<LfoShape, numLfos> newShapes;
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        newShapes[i] = lfoShapeFromInt (shapeValues[i]);
        newCurves[i] = LfoCurve::forShape (newShapes[i]);
    }

    const std::lock_guard<std::mutex> lock (writerLock);
    for (size_t i = 0; i < (size_t) numLfos; ++i)
        shapes[i].store ((int) newShapes[i], std::memory_order_relaxed);
    publish (newCurves);
}

void LfoCoefficientTable::setCurves (const std::array<LfoCurve, numLfos>& newCurves)
{
    const std::lock_guard<std::mutex> lock (writerLock);
    publish (newCurves);
}

LfoShape LfoCoefficientTable::getShape (int lfo) const noexcept
{
    if (lfo < 0 || lfo >= numLfos)
        return LfoShape::sine;
    return lfoShapeFromInt (shapes[(size_t) lfo].load (std::memory_order_relaxed));
}

LfoCurve LfoCoefficientTable::getCurve (int lfo) const
{
    const std::lock_guard<std::mutex> lock (writerLock);
    return (lfo >= 0 && lfo < numLfos) ? curves[(size_t) lfo] : LfoCurve::flat();
}

void LfoCoefficientTable::publish (const std::array<LfoCurve, numLfos>& newCurves)
{
    // Called with writerLock held. Only writers store `current`, so a relaxed load is enough here.
    const Entry* live = current.load (std::memory_order_relaxed);
    Entry* spare = live == tables[0].get() ? tables[1].get() : tables[0].get();

    // The audio thread may still be in a block that pinned the spare before the last
    // publication; that block ends soon and never pins the spare again.
    while (inUse.load (std::memory_order_seq_cst) == spare)
        std::this_thread::sleep_for (std::chrono::microseconds (200));

    build (spare, newCurves);
    curves = newCurves;
    current.store (spare, std::memory_order_seq_cst);
}

void LfoCoefficientTable::build (Entry* table, const std::array<LfoCurve, numLfos>& newCurves) noexcept
{
    // Each lane depends only on its own LFO's segment, so the 16 segments of every LFO are worked
    // out once and the entries are assembled from them.
    alignas (16) float value[4][LfoCurve::numPoints][numLfos];
    alignas (16) float warp[4][LfoCurve::numPoints][numLfos];
    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        for (int s = 0; s < LfoCurve::numPoints; ++s)
        {
            const SplineSegment v = newCurves[(size_t) lfo].valueSegment (s);
            const SplineSegment w = newCurves[(size_t) lfo].warpSegment (s);
            const float vc[4] = { v.q1, v.c1, v.c2, v.c3 };
            const float wc[4] = { w.q1, w.c1, w.c2, w.c3 };
            for (int k = 0; k < 4; ++k)
            {
                value[k][s][lfo] = vc[k];
                warp[k][s][lfo] = wc[k];
            }
        }
    }

    for (int index = 0; index < numEntries; ++index)
    {
        const int s0 = index & 15, s1 = (index >> 4) & 15, s2 = (index >> 8) & 15, s3 = (index >> 12) & 15;
        Entry& e = table[index];
        for (int k = 0; k < 4; ++k)
        {
            e.value[k] = Vec4 (value[k][s0][0], value[k][s1][1], value[k][s2][2], value[k][s3][3]);
            e.warp[k] = Vec4 (warp[k][s0][0], warp[k][s1][1], warp[k][s2][2], warp[k][s3][3]);
        }
    }
}

//==============================================================================
LfoCoefficientTable::Reader::Reader (LfoCoefficientTable& table) noexcept
    : owner (table)
{
    if (owner.readerDepth++ > 0)
    {
        entries = owner.pinned;
        return;
    }

    const Entry* candidate = owner.current.load (std::memory_order_seq_cst);
    for (;;)
    {
        owner.inUse.store (candidate, std::memory_order_seq_cst);
        const Entry* confirmed = owner.current.load (std::memory_order_seq_cst);
        if (confirmed == candidate)
            break;
        candidate = confirmed; // a writer published meanwhile
    }
    owner.pinned = candidate;
    entries = candidate;
}

LfoCoefficientTable::Reader::~Reader()
{
    if (--owner.readerDepth > 0)
        return;

    owner.pinned = nullptr;
    owner.inUse.store (nullptr, std::memory_order_release);
}
} // namespace dolm
