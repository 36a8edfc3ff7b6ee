#include "room/RoomConvolutions.h"

#include "resources/Resources.h"
#include "room/FftEngine.h"

#include <cstring>

namespace dolm
{
namespace
{
    constexpr std::array<const char*, numRooms> names { "Wooden", "Bright", "Spacey", "Song Booth", "Closet" };
    constexpr std::array<const char*, numRooms> resources { "home_office_wav", "bright_room_wav", "large_room_wav",
                                                            "studio_wav", "small_booth_wav" };
} // namespace

const char* roomName (int index) noexcept { return names[(size_t) validRoomIndex (index)]; }
const char* roomResourceName (int index) noexcept { return resources[(size_t) validRoomIndex (index)]; }

namespace
{
    /** Zero latency either way. With FFTW, the first 4096 samples of a response are convolved
        in host-block partitions and the rest in 4096-sample partitions, which costs far less
        per sample than host-block partitions throughout (above all with small host blocks).
        The framework's own FFT is slow at the larger size, so without FFTW every partition
        has the host block's size. */
    juce::dsp::Convolution makeRoom (juce::dsp::ConvolutionMessageQueue& queue, bool fastLargeFfts)
    {
        if (fastLargeFfts)
            return juce::dsp::Convolution { juce::dsp::Convolution::NonUniform { 4096 }, queue };
        return juce::dsp::Convolution { queue };
    }
} // namespace

RoomConvolutions::RoomConvolutions() : RoomConvolutions (std::strcmp (activeFftEngine(), "FFTW") == 0) {}

RoomConvolutions::RoomConvolutions (bool fastLargeFfts)
    : rooms { makeRoom (loaderQueue, fastLargeFfts), makeRoom (loaderQueue, fastLargeFfts),
              makeRoom (loaderQueue, fastLargeFfts), makeRoom (loaderQueue, fastLargeFfts),
              makeRoom (loaderQueue, fastLargeFfts) }
{
}

RoomConvolutions::~RoomConvolutions() = default;

int RoomConvolutions::loadImpulseResponses()
{
    int found = 0;
    for (int i = 0; i < numRooms; ++i)
    {
        const Resource ir = lookupResource (roomResourceName (i));
        if (! ir.isValid())
            continue;

        rooms[(size_t) i].loadImpulseResponse (ir.data, ir.size, juce::dsp::Convolution::Stereo::yes,
                                               juce::dsp::Convolution::Trim::no, 0,
                                               juce::dsp::Convolution::Normalise::yes);
        ++found;
    }
    return found;
}

void RoomConvolutions::prepare (double workingRate, int maximumBlockSize)
{
    maxBlockSize = juce::jmax (1, maximumBlockSize);
    const juce::dsp::ProcessSpec spec { workingRate, (juce::uint32) maxBlockSize, 2 };
    for (auto& room : rooms)
    {
        room.prepare (spec);
        room.reset();
    }
}

void RoomConvolutions::process (int room, float* left, float* right, int numSamples) noexcept
{
    if (maxBlockSize == 0 || numSamples <= 0)
        return;

    float* channels[] { left, right };
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) juce::jmin (numSamples, maxBlockSize));
    rooms[(size_t) validRoomIndex (room)].process (juce::dsp::ProcessContextReplacing<float> (block));
}

int RoomConvolutions::getCurrentIRSize (int room) const
{
    return rooms[(size_t) validRoomIndex (room)].getCurrentIRSize();
}
} // namespace dolm
