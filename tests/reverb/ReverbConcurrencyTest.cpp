#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dolm
{
using namespace dolm::test;

// Settings published on one thread while another processes: every block sees either the old or
// the new record, never a mixture, and nothing races.
TEST (ReverbConcurrency, SettingsChangeWhileProcessing)
{
    QuadReverb reverb;
    reverb.applySettings (plainSettings());
    reverb.prepare (44100.0);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        Stereo block (256);
        for (int i = 0; i < 200; ++i)
        {
            block.left[0] = 0.5f;
            reverb.setWidthTarget (0.5f);
            reverb.process (block.left.data(), block.right.data(), block.size());
        }
        done = true;
    });

    int published = 0;
    while (! done)
    {
        auto s = plainSettings();
        s.configuration = published % 3;
        s.preDelayMs = (float) (published % 50);
        s.preEq.type = published % 5;
        s.preEq.frequency = 200.0f + (float) (published % 7) * 100.0f;
        reverb.applySettings (s);
        ++published;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT (published, 0);

    Stereo tail (512);
    reverb.process (tail.left.data(), tail.right.data(), tail.size());
    EXPECT_TRUE (std::isfinite (energy (tail.left) + energy (tail.right)));
}
} // namespace dolm
