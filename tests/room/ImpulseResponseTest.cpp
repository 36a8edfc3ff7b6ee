/*
 * Checks the room impulse responses stored as resources: each is read as a stereo WAV and checked
 * for rate, bit depth and length, for a mid-band reverberation time near its expected value, for
 * negligible DC, and for weak left-right correlation in its tail. read turns a resource into two
 * double channels, octaveBand filters one, t60 fits its Schroeder decay, and bandT60 averages the
 * two channels' results. Further tests check that the bright room's highs decay no faster than its
 * lows and how room indices map to names and resources.
 */
#include "resources/Resources.h"
#include "room/RoomConvolutions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace dolm
{
namespace
{
    // Reference values per room, checked against what read and bandT60 measure.
    struct Expected
    {
        const char* resource;
        int bits;
        int frames;
        double t60;       // mid bands, seconds
        double mixTime;   // where the diffuse tail has taken over, seconds
    };

    // Listed in room index order: index 0 is the home office, 1 the bright room and 4 the small
    // booth, as the last test expects.
    constexpr Expected rooms[] {
        { "home_office_wav", 24, 17064, 0.40, 0.06 },
        { "bright_room_wav", 16, 12352, 0.45, 0.06 },
        { "large_room_wav", 16, 20384, 0.80, 0.06 },
        { "studio_wav", 16, 10792, 0.30, 0.05 },
        { "small_booth_wav", 24, 12874, 0.10, 0.035 },
    };

    struct Response
    {
        int bits = 0;
        double rate = 0.0;
        std::vector<double> channels[2];
    };

    // Gives an empty Response (rate 0, no samples) if the resource is missing or not stereo, so
    // the callers' rate and length assertions fail instead of reading past the end.
    Response read (const char* name)
    {
        Response r;
        const Resource resource = lookupResource (name);
        if (! resource.isValid())
            return r;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (resource.data, resource.size, false), true));
        if (reader == nullptr || reader->numChannels != 2)
            return r;
        juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
        // Reads every frame of both channels into the float buffer before copying them out as
        // doubles.
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        r.bits = (int) reader->bitsPerSample;
        r.rate = reader->sampleRate;
        for (int c = 0; c < 2; ++c)
            r.channels[c].assign (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
        return r;
    }

    /** Octave band around `centre` (two cascaded band-passes, Q = sqrt 2). */
    std::vector<double> octaveBand (const std::vector<double>& x, double centre, double fs)
    {
        // Band-pass coefficients with b1 = 0 and alpha = sin(w0) / (2Q), for Q = sqrt 2; two
        // passes make the skirts steeper.
        const double w0 = 2.0 * 3.141592653589793 * centre / fs;
        const double alpha = std::sin (w0) / (2.0 * std::sqrt (2.0));
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w0) / a0, a2 = (1.0 - alpha) / a0;
        std::vector<double> y = x;
        for (int pass = 0; pass < 2; ++pass)
        {
            // Each pass starts from zero state and filters y in place, in transposed direct form
            // II.
            double s1 = 0.0, s2 = 0.0;
            for (auto& v : y)
            {
                const double in = v;
                const double out = b0 * in + s1;
                s1 = -a1 * out + s2;
                s2 = b2 * in - a2 * out;
                v = out;
            }
        }
        return y;
    }

    /** Schroeder integration, line fitted between -5 and -25 dB. */
    double t60 (const std::vector<double>& ir, double fs)
    {
        std::vector<double> edc (ir.size() + 1, 0.0);
        for (size_t i = ir.size(); i-- > 0;)
            edc[i] = edc[i + 1] + ir[i] * ir[i];
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int n = 0;
        for (size_t i = 0; i < ir.size(); ++i)
        {
            // Same procedure as the reverb tests' schroederT60: levels relative to the total,
            // fitted from -5 to -25 dB.
            const double level = 10.0 * std::log10 (std::max (edc[i] / edc[0], 1e-30));
            if (level > -5.0) continue;
            if (level < -25.0) break;
            const double t = (double) i / fs;
            sx += t; sy += level; sxx += t * t; sxy += t * level;
            ++n;
        }
        return -60.0 / ((n * sxy - sx * sy) / (n * sxx - sx * sx));
    }

    // Mean of the left and right T60 in one band.
    double bandT60 (const Response& r, double centre)
    {
        double sum = 0.0;
        for (const auto& channel : r.channels)
            sum += t60 (octaveBand (channel, centre, r.rate), r.rate);
        return sum / 2.0;
    }
} // namespace

TEST (RoomImpulseResponses, FormatLengthAndReverberationTime)
{
    for (const auto& room : rooms)
    {
        SCOPED_TRACE (room.resource);
        const Response r = read (room.resource);
        // An ASSERT leaves the whole test, so a failure here skips the remaining rooms.
        ASSERT_EQ (r.rate, 44100.0);
        EXPECT_EQ (r.bits, room.bits);
        ASSERT_EQ ((int) r.channels[0].size(), room.frames);

        // Mean of the 500 Hz and 1 kHz bands, within 20 %, e.g. 0.32 to 0.48 s for the home
        // office.
        const double mid = 0.5 * (bandT60 (r, 500.0) + bandT60 (r, 1000.0));
        EXPECT_NEAR (mid, room.t60, 0.2 * room.t60);
    }
}

TEST (RoomImpulseResponses, NoDcAndDecorrelatedTails)
{
    for (const auto& room : rooms)
    {
        SCOPED_TRACE (room.resource);
        const Response r = read (room.resource);
        ASSERT_EQ ((int) r.channels[0].size(), room.frames);

        for (const auto& channel : r.channels)
        {
            double sum = 0.0, squares = 0.0;
            for (double v : channel)
            {
                sum += v;
                squares += v * v;
            }
            // The response at 0 Hz, against its typical magnitude over all frequencies.
            EXPECT_LT (std::abs (sum), 0.01 * std::sqrt (squares));
        }

        // Normalised cross-correlation of the tails within +-1 ms, with every sample weighted by
        // the inverse of the local energy so that the whole decay counts, not just its start.
        const auto& left = r.channels[0];
        const auto& right = r.channels[1];
        // The tail starts at mixTime, e.g. 0.06 s at 44100 Hz is sample 2646.
        const size_t from = (size_t) (room.mixTime * r.rate);
        // A 256-sample energy window and a 44-sample lag bound, 1 ms at 44100 Hz.
        const size_t window = 256, maxLag = 44;
        std::vector<double> weight (left.size(), 0.0);
        // Stopping maxLag samples before the end keeps right[i + lag] in range for positive lags.
        for (size_t i = from; i + maxLag < left.size(); ++i)
        {
            double local = 1e-20;
            for (size_t k = i - window / 2; k < i + window / 2 && k < left.size(); ++k)
                local += 0.5 * (left[k] * left[k] + right[k] * right[k]);
            // window / local is the inverse of the mean local power; the 1e-20 start keeps it
            // finite where the response is silent.
            weight[i] = (double) window / local;
        }
        double worst = 0.0;
        // The largest normalised correlation over lags -44 to +44 must stay below 0.3.
        for (long lag = -(long) maxLag; lag <= (long) maxLag; ++lag)
        {
            double lr = 0.0, ll = 0.0, rr = 0.0;
            for (size_t i = from; i + maxLag < left.size(); ++i)
            {
                const double x = left[i], y = right[(size_t) ((long) i + lag)];
                lr += weight[i] * x * y;
                ll += weight[i] * x * x;
                rr += weight[i] * y * y;
            }
            worst = std::max (worst, std::abs (lr) / std::sqrt (ll * rr));
        }
        EXPECT_LT (worst, 0.3);
    }
}

TEST (RoomImpulseResponses, BrightRoomKeepsItsHighs)
{
    const Response r = read ("bright_room_wav");
    ASSERT_FALSE (r.channels[0].empty());
    // The bright room's 4 kHz T60 must be at least 95 % of its 250 Hz T60.
    EXPECT_GE (bandT60 (r, 4000.0), 0.95 * bandT60 (r, 250.0));
}

TEST (RoomImpulseResponses, RoomListNamesItsResponses)
{
    EXPECT_STREQ (roomName (1), "Bright");
    EXPECT_STREQ (roomResourceName (1), "bright_room_wav");
    EXPECT_STREQ (roomResourceName (0), "home_office_wav");
    EXPECT_STREQ (roomResourceName (4), "small_booth_wav");
    // Index 5 is past the list and falls back to room 0's resource, as does -1 below.
    EXPECT_STREQ (roomResourceName (5), "home_office_wav") << "out of range selects room 0";
    EXPECT_EQ (validRoomIndex (-1), 0);
}
} // namespace dolm
