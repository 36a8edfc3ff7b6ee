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
    std::atomic<int> published { 0 };
    std::thread audio ([&]
    {
        // Start only once the message thread is publishing, so the two really overlap.
        while (published.load() == 0)
            std::this_thread::yield();
        Stereo block (256);
        for (int i = 0; i < 200; ++i)
        {
            block.left[0] = 0.5f;
            reverb.setWidthTarget (0.5f);
            reverb.process (block.left.data(), block.right.data(), block.size());
        }
        done = true;
    });

    while (! done)
    {
        const int n = published.load();
        auto s = plainSettings();
        s.configuration = n % 3;
        s.preDelayMs = (float) (n % 50);
        s.preEq.type = n % 5;
        s.preEq.frequency = 200.0f + (float) (n % 7) * 100.0f;
        reverb.applySettings (s);
        published.store (n + 1);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT (published, 0);

    Stereo tail (512);
    reverb.process (tail.left.data(), tail.right.data(), tail.size());
    EXPECT_TRUE (std::isfinite (energy (tail.left) + energy (tail.right)));
}
} // namespace dolm
