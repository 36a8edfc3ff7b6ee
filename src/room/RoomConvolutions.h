#pragma once

// The five rooms: stereo impulse responses compiled into the program, each convolved by its own
// engine. One background loader thread (shared by the five) decodes the responses and builds
// the engines; each engine swaps its response in during process().
//
// Threads: constructor, loadImpulseResponses(), prepare(): message thread (prepare() while
// processing is stopped). process(): audio thread.

#include <juce_dsp/juce_dsp.h>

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

class RoomConvolutions
{
public:
    RoomConvolutions();
    ~RoomConvolutions();

    /** Hands every room its compiled-in response (stereo, untrimmed, normalised). Loading
        finishes asynchronously. Returns the number of responses found. */
    int loadImpulseResponses();

    /** Prepares and resets every room for the working rate and the largest block process()
        will be given. */
    void prepare (double workingRate, int maximumBlockSize);
    int getMaximumBlockSize() const noexcept { return maxBlockSize; }

    /** Convolves the two channels in place with the room's response. numSamples must not
        exceed the prepared maximum block size. Does nothing before prepare(). */
    void process (int room, float* left, float* right, int numSamples) noexcept;

    /** The length of the response the room currently uses (1 until its response is in place). */
    int getCurrentIRSize (int room) const;

private:
    explicit RoomConvolutions (bool fastLargeFfts);

    juce::dsp::ConvolutionMessageQueue loaderQueue;
    std::array<juce::dsp::Convolution, numRooms> rooms;
    int maxBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (RoomConvolutions)
};
} // namespace dolm
