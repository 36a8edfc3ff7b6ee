// The audio callback must never allocate. This file replaces the global allocation functions of the
// test program with ones that count while `countAllocations` is set (only around processBlock
// below), and otherwise behave exactly like the standard ones. Without a sanitizer (which brings
// its own) it also replaces C's malloc family, which the framework calls directly in places.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Set only around processBlock on the test thread. Every replaced allocation function checks it,
// so building events, buffers and MIDI data is not counted.
std::atomic<bool> countAllocations { false };
// Never reset. After the first counted allocation, every later check in the test fails as well.
std::atomic<int> allocationCount { 0 };

void* allocate (std::size_t size)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    // A zero-size request becomes one byte so a distinct non-null pointer comes back, as operator
    // new requires. A null from malloc becomes std::bad_alloc.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    // posix_memalign needs an alignment that is a power of two and a multiple of sizeof(void*).
    // Raising smaller alignments to sizeof(void*) keeps the call from failing.
    const auto a = juce::jmax ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    // posix_memalign returns zero on success. Its memory is released with free, like every other
    // allocation here.
    if (posix_memalign (&p, a, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// With glibc and no sanitizer, malloc, calloc and realloc also count and then forward to glibc's
// own entry points, so direct C allocation inside processBlock is seen. Because allocate calls
// std::malloc, a counted operator new then adds two, which does not matter since only zero is
// accepted.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_realloc (p, size);
}
}
#endif

// Every form of new goes through allocate or allocateAligned, so plain, array and aligned
// allocations are all counted.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn a failed allocation into a null return instead of an exception.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form frees with std::free, matching malloc and posix_memalign in the allocators.
// The size and alignment arguments are not needed for that.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace dolm
{
namespace
{
/** Tuning messages as a sequencer sends them: a real-time change of one key (12 bytes on the
    wire) and a bulk dump of all 128 keys (408 bytes), `cents` off equal temperament. */
juce::MidiMessage singleNoteRetune (int key, int cents)
{
    // Fraction of a semitone in 1/16384 steps, kept non-negative. For cents = -30, (-30 % 100 +
    // 100) % 100 = 70, so fraction = 16384 × 70 / 100 = 11468. whole = key - 1 because cents / 100
    // truncates to 0, giving 70 cents above the key below.
    const int fraction = (16384 * ((cents % 100 + 100) % 100)) / 100;
    const int whole = key + (cents < 0 ? -1 : 0) + cents / 100;
    // The fraction fits in 14 bits and goes out as two 7-bit bytes, high then low.
    const uint8_t body[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 1, (uint8_t) key, (uint8_t) whole,
                             (uint8_t) (fraction >> 7), (uint8_t) (fraction & 0x7f) };
    return juce::MidiMessage::createSysExMessage (body, (int) sizeof (body));
}

juce::MidiMessage bulkRetune (int cents)
{
    std::vector<uint8_t> body { 0x7e, 0x7f, 0x08, 0x01, 0x00 };
    body.insert (body.end(), 16, (uint8_t) ' ');
    // Every key gets the same upward offset. With cents from 0 to 29 here, fraction stays below
    // 4916.
    const int fraction = (16384 * cents) / 100;
    for (int key = 0; key < 128; ++key)
        body.insert (body.end(), { (uint8_t) key, (uint8_t) (fraction >> 7), (uint8_t) (fraction & 0x7f) });
    // The last byte is the XOR of every body byte, keeping only the low 7 bits because a system
    // exclusive data byte cannot have its top bit set.
    uint8_t checksum = 0;
    for (auto b : body)
        checksum ^= b;
    body.push_back (checksum & 0x7f);
    return juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
}

/** A busy minute of playing, block by block: chords, legato runs, controller sweeps, pitch bends,
    channel pressure, pedals, learning, all-notes-off and tuning messages, on many channels. */
std::vector<test::TimedMidi> busySequence (int blocks, int blockSize, juce::Random& random)
{
    std::vector<test::TimedMidi> events;
    const int total = blocks * blockSize;
    // A group starts every 997 samples, which is not a multiple of the 480-sample blocks, so
    // starts fall at varying offsets within blocks. Note-offs and pedal releases that land after
    // the last block are never sent, leaving notes held.
    for (int t = 0; t < total; t += 997)
    {
        const int channel = 1 + random.nextInt (16);
        const int note = 36 + random.nextInt (48);
        switch (random.nextInt (9))
        {
            case 0: // a chord
                for (int k : { 0, 4, 7, 11 })
                {
                    // Velocities run from 40 to 126, and each chord note ends 4000 to 12999
                    // samples later, so chords overlap later groups.
                    events.push_back ({ t, juce::MidiMessage::noteOn (channel, note + k, (juce::uint8) (40 + random.nextInt (87))) });
                    events.push_back ({ t + 4000 + random.nextInt (9000), juce::MidiMessage::noteOff (channel, note + k) });
                }
                break;
            case 1: // a legato run
                for (int k = 0; k < 6; ++k)
                {
                    // Each note lasts 900 samples but the next starts after 700, so neighbours
                    // overlap by 200 samples and form a legato line.
                    events.push_back ({ t + k * 700, juce::MidiMessage::noteOn (channel, note + 2 * k, (juce::uint8) 90) });
                    events.push_back ({ t + k * 700 + 900, juce::MidiMessage::noteOff (channel, note + 2 * k) });
                }
                break;
            case 2: // controller sweeps
                for (int k = 0; k < 32; ++k)
                    events.push_back ({ t + k * 17, juce::MidiMessage::controllerEvent (channel, k % 2 == 0 ? 1 : 11, k * 4) });
                break;
            case 3: // pitch bend
                for (int k = 0; k < 16; ++k)
                    events.push_back ({ t + k * 40, juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)) });
                break;
            case 4:
                events.push_back ({ t, juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)) });
                events.push_back ({ t + 3, juce::MidiMessage::aftertouchChange (channel, note, random.nextInt (128)) });
                break;
            case 5: // sustain pedal
                events.push_back ({ t, juce::MidiMessage::controllerEvent (channel, 64, 127) });
                events.push_back ({ t + 5000, juce::MidiMessage::controllerEvent (channel, 64, 0) });
                break;
            case 6:
                events.push_back ({ t, juce::MidiMessage::allNotesOff (channel) });
                break;
            case 7: // tuning messages while notes sound
                // A single key is retuned by -40 to 39 cents, then a bulk dump applies 0 to 29
                // cents 300 samples later.
                events.push_back ({ t, singleNoteRetune (note, random.nextInt (80) - 40) });
                events.push_back ({ t + 300, bulkRetune (random.nextInt (30)) });
                break;
            default: // a single long note
                events.push_back ({ t, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 127) });
                events.push_back ({ t + 20000, juce::MidiMessage::noteOff (channel, note) });
                break;
        }
    }
    return events;
}

TEST (RealtimeAllocation, ProcessBlockNeverAllocates)
{
    test::SyntheticSingerFolders folders;
    BramorAudioProcessor processor;
    ASSERT_TRUE (processor.isSingerMaterialLoaded());
    test::setPlain (processor, Param::numVoices, 2.0f);
    test::setPlain (processor, Param::pitchLfoRange, 0.02f);
    test::setPlain (processor, Param::gainLfoRange, 0.2f);

    constexpr int blockSize = 480;
    constexpr int blocksPerMode = 300;
    processor.prepareToPlay (48000.0, blockSize);

    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The MIDI buffer's storage is reserved once, before any counted block.
    midi.ensureSize (1 << 16);

    int blocksRun = 0;
    for (bool legato : { true, false })
    {
        processor.setLegatoMode (legato);
        TuningSettings tuning; // the second pass with chords tuned pure, retuning at every change
        tuning.mode = legato ? TuningMode::equal : TuningMode::pure;
        // setTuning returns an empty string on success.
        ASSERT_EQ (processor.setTuning (tuning), "");
        processor.setCtrlLearnArmed (2, true); // learning happens on the audio thread too
        // The generator carries on from the first pass, so the second pass plays a different
        // sequence.
        const auto events = busySequence (blocksPerMode, blockSize, random);

        for (int b = 0; b < blocksPerMode; ++b)
        {
            midi.clear();
            // Each block takes the events whose sample falls inside it, shifted to block-relative
            // positions, all outside the counted window.
            for (const auto& e : events)
                if (e.sample >= b * blockSize && e.sample < (b + 1) * blockSize)
                    midi.addEvent (e.message, e.sample - b * blockSize);

            countAllocations = true;
            processor.processBlock (buffer, midi);
            countAllocations = false;
            ++blocksRun;
            // blocksRun keeps counting across both passes, so the message names a block from 1 to
            // 600.
            ASSERT_EQ (allocationCount.load(), 0) << "in block " << blocksRun;
        }
    }

    // A long host block, rendered in slices.
    juce::AudioBuffer<float> longBuffer (2, 30000);
    midi.clear();
    for (int k = 0; k < 200; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1 + k % 16, 40 + k % 40, (juce::uint8) 100), k * 150);
    countAllocations = true;
    processor.processBlock (longBuffer, midi);
    countAllocations = false;
    EXPECT_EQ (allocationCount.load(), 0);
    // Some output must be non-zero, so a zero count cannot come from a processor that produced
    // nothing.
    EXPECT_GT (buffer.getMagnitude (0, blockSize) + longBuffer.getMagnitude (0, 30000), 0.0f);
}
} // namespace
} // namespace dolm
