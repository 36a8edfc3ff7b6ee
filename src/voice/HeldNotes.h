#pragma once

#include <array>
#include <cstddef>

namespace dolm
{
/** The keys held in legato mode, in the order they were pressed. Fixed capacity so that the audio
    thread never allocates: when a stream of note-ons without note-offs fills it, the oldest entry
    is dropped to make room (the most recent keys are the ones a release returns to). */
class HeldNotes
{
public:
    static constexpr int capacity = 256;

    void append (int note) noexcept
    {
        if (count == capacity)
        {
            for (int i = 1; i < count; ++i)
                notes[(std::size_t) i - 1] = notes[(std::size_t) i];
            --count;
        }
        notes[(std::size_t) count++] = note;
    }

    /** Removes every entry equal to `note`, scanning from the end; returns how many went. */
    int removeAll (int note) noexcept
    {
        int removed = 0;
        for (int i = count - 1; i >= 0; --i)
        {
            if (notes[(std::size_t) i] != note)
                continue;
            for (int j = i + 1; j < count; ++j)
                notes[(std::size_t) j - 1] = notes[(std::size_t) j];
            --count;
            ++removed;
        }
        return removed;
    }

    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    int last() const noexcept { return notes[(std::size_t) count - 1]; }
    int operator[] (int index) const noexcept { return notes[(std::size_t) index]; }

private:
    std::array<int, capacity> notes {};
    int count = 0;
};
} // namespace dolm
