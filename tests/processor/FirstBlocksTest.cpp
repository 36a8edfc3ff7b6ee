// The first blocks after prepareToPlay must not make the system map memory: a page fault on the
// audio thread costs microseconds (about 11 us on a virtual machine), so buffers the audio thread
// writes are touched where they are allocated. Memory that is allocated but never written - a
// large calloc() above all - is only mapped at its first write.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

#if defined(__linux__)
 #include <sys/resource.h>
#endif

namespace dolm
{
namespace
{
#if defined(__linux__) && defined(RUSAGE_THREAD)
    long pageFaultsOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
#endif

    bool sanitised()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return true; // shadow memory is mapped on first use
#else
        return false;
#endif
    }
} // namespace

TEST (FirstBlocks, VoicesAndChainTakeNoPageFaults)
{
#if defined(__linux__) && defined(RUSAGE_THREAD)
    if (sanitised())
        GTEST_SKIP() << "sanitisers map shadow memory on first use";

    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    ASSERT_TRUE (processor.isSingerMaterialLoaded());
    test::setPlain (processor, Param::numVoices, 2.0f);
    processor.setLegatoMode (false);

    constexpr int blockSize = 64;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // A chord of 20 notes in the first block, then four notes more, which take the four voices
    // that have not sung yet, and a second of playing.
    long faults = 0;
    for (int block = 0; block < 800; ++block)
    {
        midi.clear();
        if (block == 0)
            for (int v = 0; v < 20; ++v)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100), 0);
        if (block == 100)
            for (int v = 0; v < 4; ++v)
                midi.addEvent (juce::MidiMessage::noteOn (1, 41 + v * 2, (juce::uint8) 100), 0);

        const long before = pageFaultsOfThisThread();
        processor.processBlock (buffer, midi);
        faults += pageFaultsOfThisThread() - before;
    }

    // A few code pages of shared libraries may still be mapped on their first call; a buffer
    // left unmapped costs a fault per voice or more.
    EXPECT_LE (faults, 3);
#else
    GTEST_SKIP() << "needs per-thread fault counts";
#endif
}
} // namespace dolm
