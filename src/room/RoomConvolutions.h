#pragma once

// The five rooms: stereo impulse responses compiled into the program, each convolved with zero
// latency by a pair of partitioned convolvers (one per channel). The responses are decoded once;
// prepare() resamples and normalises them for the working rate and builds the convolvers, so a
// room sounds from the first block on.
//
// Threads: constructor, loadImpulseResponses(), prepare(): message thread (prepare() while
// processing is stopped). process(): audio thread. clear() allocates nothing and may run on
// either (never at the same time as process()).

#include "room/PartitionedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace dolm
{
inline constexpr int numRooms = 5;

/** "Wooden", "Bright", "Spacey", "Song Booth", "Closet"; out of range gives "Wooden". */
const char* roomName (int index) noexcept;

/** The impulse response of a room: "home_office_wav", "bright_room_wav", ... */
const char* roomResourceName (int index) noexcept;

/** A room index from any source: outside 0..4 becomes 0. */
inline int validRoomIndex (int index) noexcept { return index >= 0 && index < numRooms ? index : 0; }

/** A decoded response made ready for `rate`: resampled from its own rate, then scaled so that
    its louder channel has an energy of 1/64 (a response of silence is left as it is). */
juce::AudioBuffer<float> prepareImpulseResponse (const juce::AudioBuffer<float>& decoded, double decodedRate, double rate);

class RoomConvolutions
{
public:
    RoomConvolutions();
    ~RoomConvolutions();

    /** Decodes every room's compiled-in response (a room without one passes its input
        through). Returns the number of responses found. They sound from the next prepare(). */
    int loadImpulseResponses();

    /** Builds every room for the working rate and the largest block process() will usually be
        given, with silent memories. With the rate and block of the last build it only silences
        the memories. */
    void prepare (double workingRate, int maximumBlockSize);
    int getMaximumBlockSize() const noexcept { return maxBlockSize; }

    /** Silences every room's memory. Allocates nothing. */
    void clear() noexcept;

    /** Convolves the two channels in place with the room's response. Does nothing before
        prepare(). */
    void process (int room, float* left, float* right, int numSamples) noexcept;

    /** The length of the response the room uses at the working rate (0 before prepare()). */
    int getCurrentIRSize (int room) const;

    /** The response a room uses at the working rate, as prepared (empty before prepare()). */
    const juce::AudioBuffer<float>& getPreparedResponse (int room) const { return rooms[(size_t) validRoomIndex (room)].prepared; }

    /** The convolver of one channel of a room, for inspection. */
    const PartitionedConvolver& getConvolver (int room, int channel) const
    {
        return rooms[(size_t) validRoomIndex (room)].channels[(size_t) (channel & 1)];
    }

private:
    struct Room
    {
        juce::AudioBuffer<float> decoded, prepared;
        double decodedRate = 44100.0;
        std::array<PartitionedConvolver, 2> channels;
    };

    MemoryArena memory; // the convolvers' stages; declared first, so it outlives them
    std::array<Room, numRooms> rooms;
    int maxBlockSize = 0;
    double preparedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (RoomConvolutions)
};
} // namespace dolm
