#pragma once

// Hands a small settings record from the message thread to the audio thread without locks.
//
// The writer stores the record word by word between two increments of a sequence counter; the
// reader copies the words and keeps the copy only if the counter was even and unchanged, so it
// never sees half of one record and half of another. Every word is an atomic, so there is no
// data race at all. Writers are serialised by a mutex that the reader never touches.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace dolm
{
template <typename Record>
class SettingsMailbox
{
    static_assert (std::is_trivially_copyable_v<Record>, "records are copied word by word");
    static constexpr size_t numWords = (sizeof (Record) + 3) / 4;

public:
    explicit SettingsMailbox (const Record& initial = {}) noexcept { store (initial); }

    /** Any thread but the reader's (normally the message thread). */
    void publish (const Record& record)
    {
        const std::lock_guard<std::mutex> lock (writerLock);
        const uint32_t s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        store (record);
        sequence.store (s + 2, std::memory_order_release);
    }

    /** The last published record (writer side). */
    Record latest() const
    {
        const std::lock_guard<std::mutex> lock (writerLock);
        return load();
    }

    /** Reader side (audio thread): copies the record into `out` when one was published since
        the last successful fetch. Returns false when there is nothing new, or when a publish
        is in progress (try again on the next block). */
    bool fetchIfNew (Record& out) noexcept
    {
        const uint32_t before = sequence.load (std::memory_order_acquire);
        if (before == lastFetched || (before & 1u) != 0)
            return false;

        const Record copy = load();
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != before)
            return false;

        out = copy;
        lastFetched = before;
        return true;
    }

private:
    void store (const Record& record) noexcept
    {
        std::array<uint32_t, numWords> raw {};
        std::memcpy (raw.data(), &record, sizeof (Record));
        for (size_t i = 0; i < numWords; ++i)
            words[i].store (raw[i], std::memory_order_relaxed);
    }

    Record load() const noexcept
    {
        std::array<uint32_t, numWords> raw {};
        for (size_t i = 0; i < numWords; ++i)
            raw[i] = words[i].load (std::memory_order_relaxed);
        Record record;
        std::memcpy (static_cast<void*> (&record), raw.data(), sizeof (Record));
        return record;
    }

    std::array<std::atomic<uint32_t>, numWords> words {};
    std::atomic<uint32_t> sequence { 0 };
    uint32_t lastFetched = 0xffffffffu; // reader-owned
    mutable std::mutex writerLock;
};
} // namespace dolm
