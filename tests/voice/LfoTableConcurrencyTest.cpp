#include "voice/LfoCoefficientTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dolm
{
// The editor swaps shapes while the audio thread renders: every block must see one complete
// table (all values from either the old or the new shapes, never a mixture or a half-built entry),
// and the writer must never rewrite a table a block is still reading.
TEST (LfoTableConcurrency, ShapeSwapsWhileTheAudioThreadReads)
{
    LfoCoefficientTable table;
    const std::array<int, 4> shapeSets[2] = { { 0, 0, 0, 0 }, { 2, 3, 1, 2 } };
    table.setShapes (shapeSets[0]);

    // Expected values of both shape sets at a handful of phases spread over the table.
    const float phases[] = { 0.0f, 0.13f, 0.31f, 0.5f, 0.62f, 0.77f, 0.9f, 0.99f };
    constexpr int numPhases = (int) std::size (phases);
    float expected[2][numPhases][4];
    for (int set = 0; set < 2; ++set)
        for (int lane = 0; lane < 4; ++lane)
        {
            const LfoCurve c = LfoCurve::forShape ((LfoShape) shapeSets[set][(size_t) lane]);
            for (int i = 0; i < numPhases; ++i)
                expected[set][i][lane] = c.evaluate (phases[i]);
        }

    auto matches = [&] (int set, int i, Vec4 v)
    {
        for (int lane = 0; lane < 4; ++lane)
            if (std::abs (v[lane] - expected[set][i][lane]) > 1e-6f)
                return false;
        return true;
    };

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, torn { 0 }, newSetSeen { 0 };

    std::thread audio ([&]
    {
        while (! stop.load())
        {
            LfoCoefficientTable::Reader reader (table);
            int set = -1;
            for (int sample = 0; sample < 256; ++sample)
            {
                const int i = sample % numPhases;
                const Vec4 v = reader.evaluate (Vec4 (phases[i], phases[i], phases[i], phases[i]));
                if (set < 0)
                    set = matches (0, i, v) ? 0 : (matches (1, i, v) ? 1 : 2);
                if (set > 1 || ! matches (set, i, v))
                {
                    torn.fetch_add (1);
                    break;
                }
            }
            if (set == 1)
                newSetSeen.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    for (int swap = 1; swap <= 11; ++swap)
        table.setShapes (shapeSets[swap % 2]); // ends on the second set

    // Let the reader run a few blocks on the final table before stopping.
    const int blocksBefore = blocks.load();
    while (blocks.load() < blocksBefore + 3)
        std::this_thread::yield();
    stop.store (true);
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (newSetSeen.load(), 0);
}

// Readers nest (a block pins once, each voice pins again): the inner reader must see the same
// table and must not release the outer one's pin.
TEST (LfoTableConcurrency, NestedReadersShareOnePin)
{
    LfoCoefficientTable table;
    table.setShapes ({ 1, 1, 1, 1 });
    LfoCoefficientTable::Reader outer (table);
    {
        LfoCoefficientTable::Reader inner (table);
        EXPECT_EQ (inner.data(), outer.data());
    }
    std::thread writer ([&] { table.setShapes ({ 3, 3, 3, 3 }); });
    writer.join(); // publishes into the spare; never waits for, nor touches, the pinned table
    const Vec4 v = outer.evaluate (Vec4 (0.0f));
    EXPECT_NEAR (v[0], LfoCurve::forShape (LfoShape::triangle).y[0], 1e-6f);
}
} // namespace dolm
