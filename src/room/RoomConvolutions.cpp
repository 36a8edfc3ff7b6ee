#include "room/RoomConvolutions.h"

#include "resources/Resources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace dolm
{
namespace
{
    constexpr std::array<const char*, numRooms> names { "Wooden", "Bright", "Spacey", "Song Booth", "Closet" };
    constexpr std::array<const char*, numRooms> resources { "home_office_wav", "bright_room_wav", "large_room_wav",
                                                            "studio_wav", "small_booth_wav" };

    /** One or two channels of a WAV file in memory, at full length; empty if unreadable. */
    juce::AudioBuffer<float> decode (const void* data, size_t size, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
            return {};

        rate = reader->sampleRate;
        juce::AudioBuffer<float> result (juce::jlimit (1, 2, (int) reader->numChannels), (int) reader->lengthInSamples);
        reader->read (result.getArrayOfWritePointers(), result.getNumChannels(), 0, result.getNumSamples());
        return result;
    }

    /** A one-sample unit impulse: a room without a response passes its input through. */
    juce::AudioBuffer<float> unitImpulse()
    {
        juce::AudioBuffer<float> b (1, 1);
        b.setSample (0, 0, 1.0f);
        return b;
    }
} // namespace

const char* roomName (int index) noexcept { return names[(size_t) validRoomIndex (index)]; }
const char* roomResourceName (int index) noexcept { return resources[(size_t) validRoomIndex (index)]; }

juce::AudioBuffer<float> prepareImpulseResponse (const juce::AudioBuffer<float>& decoded, double decodedRate, double rate)
{
    juce::AudioBuffer<float> result;
    if (decodedRate != rate && decoded.getNumSamples() > 0)
    {
        // Band-limited interpolation with the framework's resampler, to the rounded length. The
        // source only reads the decoded samples, through a view of them rather than a copy.
        const double ratio = decodedRate / rate;
        juce::AudioBuffer<float> source (const_cast<float* const*> (decoded.getArrayOfReadPointers()),
                                         decoded.getNumChannels(), decoded.getNumSamples());
        juce::MemoryAudioSource memory (source, false);
        juce::ResamplingAudioSource resampler (&memory, false, decoded.getNumChannels());
        const int length = juce::roundToInt (juce::jmax (1.0, decoded.getNumSamples() / ratio));
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (length, decodedRate);
        result.setSize (decoded.getNumChannels(), length, false, false, true);
        resampler.getNextAudioBlock ({ &result, 0, length });
    }
    else
    {
        result = decoded;
    }

    float loudest = 0.0f;
    for (int c = 0; c < result.getNumChannels(); ++c)
    {
        float sum = 0.0f;
        for (int i = 0; i < result.getNumSamples(); ++i)
            sum += result.getSample (c, i) * result.getSample (c, i);
        loudest = juce::jmax (loudest, sum);
    }
    if (loudest >= 1e-8f)
        result.applyGain (0.125f / std::sqrt (loudest));
    return result;
}

RoomConvolutions::RoomConvolutions()
{
    for (auto& room : rooms)
        room.decoded = unitImpulse();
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

        double rate = 44100.0;
        auto decoded = decode (ir.data, ir.size, rate);
        if (decoded.getNumSamples() == 0)
            continue;

        rooms[(size_t) i].decoded = std::move (decoded);
        rooms[(size_t) i].decodedRate = rate;
        ++found;
    }
    if (found > 0)
        preparedRate = 0.0; // the next prepare() builds the new responses, whatever its rate
    return found;
}

void RoomConvolutions::prepare (double workingRate, int maximumBlockSize)
{
    const int blockSize = juce::jmax (1, maximumBlockSize);
    if (workingRate == preparedRate && blockSize == maxBlockSize)
    {
        // Hosts prepare again on many occasions (a transport start, a changed setting) with the
        // same rate and block: the rooms as built serve, with silent memories.
        clear();
        return;
    }
    maxBlockSize = 0; // unprepared until every convolver is built again
    preparedRate = 0.0;

    // All the rooms' convolvers in one arena: a few huge pages rather than a thousand small ones.
    for (auto& room : rooms)
        for (auto& channel : room.channels)
            channel.release();
    memory.release();

    for (auto& room : rooms)
    {
        const bool unit = room.decoded.getNumSamples() == 1 && room.decoded.getSample (0, 0) == 1.0f;
        room.prepared = unit ? room.decoded : prepareImpulseResponse (room.decoded, room.decodedRate, workingRate);
        for (int c = 0; c < 2; ++c)
        {
            const int source = juce::jmin (c, room.prepared.getNumChannels() - 1); // a mono response serves both
            room.channels[(size_t) c].build (room.prepared.getReadPointer (source), room.prepared.getNumSamples(), blockSize,
                                             memory);
        }
    }
    maxBlockSize = blockSize;
    preparedRate = workingRate;
}

void RoomConvolutions::clear() noexcept
{
    for (auto& room : rooms)
        for (auto& channel : room.channels)
            channel.clear();
}

void RoomConvolutions::process (int room, float* left, float* right, int numSamples) noexcept
{
    if (maxBlockSize == 0 || numSamples <= 0)
        return;

    auto& r = rooms[(size_t) validRoomIndex (room)];
    r.channels[0].process (left, numSamples);
    r.channels[1].process (right, numSamples);
}

int RoomConvolutions::getCurrentIRSize (int room) const
{
    return maxBlockSize == 0 ? 0 : rooms[(size_t) validRoomIndex (room)].prepared.getNumSamples();
}
} // namespace dolm
