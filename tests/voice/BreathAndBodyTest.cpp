#include "voice/BreathAndBody.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace dolm
{
namespace
{
constexpr int bufferLength = 600;

/** One voice's input: its summed layers and a play frequency that glides, so that the Body
    coefficients differ at every control point. */
struct VoiceInput
{
    std::vector<float> left, right, frequency;

    explicit VoiceInput (int voice)
        : left ((size_t) bufferLength), right ((size_t) bufferLength), frequency ((size_t) bufferLength)
    {
        for (int j = 0; j < bufferLength; ++j)
        {
            const double t = j / 48000.0;
            const double f = 150.0 * (voice + 1) * (1.0 + 0.5 * j / bufferLength);
            frequency[(size_t) j] = (float) f;
            left[(size_t) j] = (float) (0.3 * std::sin (2.0 * 3.14159265 * f * t));
            right[(size_t) j] = (float) (0.2 * std::sin (2.0 * 3.14159265 * f * t + voice));
        }
    }

    BreathAndBody::Input in() const { return { left.data(), right.data(), frequency.data() }; }
};

struct LaneCase
{
    const char* what;
    int voices;
    int interval;
    bool stereo;
    std::array<int, 4> counts; // samples each voice sounds in the block
};
} // namespace

// Voices whose filters run side by side must sound, sample for sample, as if each had been
// processed alone and their outputs added one after another: different control-point phases,
// voices ending inside the block (their state handed back where they end), and the next block
// going on from the state each lane left.
TEST (BreathAndBody, LanesSoundAsVoicesProcessedOneAfterAnother)
{
    const LaneCase cases[] = {
        { "four voices, one ending inside a chunk", 4, 16, true, { 300, 131, 300, 300 } },
        { "three voices, a control point every sample, mono", 3, 1, false, { 300, 300, 7 } },
        { "one voice", 1, 16, true, { 250, 0, 0, 0 } },
        { "a voice with nothing to sound", 4, 16, true, { 300, 0, 300, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RandomSource shared;
        std::vector<BreathAndBody> alone ((size_t) c.voices);
        std::vector<VoiceInput> inputs;
        std::vector<float> scratch ((size_t) bufferLength);
        for (int v = 0; v < c.voices; ++v)
        {
            auto& f = alone[(size_t) v];
            f.setSampleRate (48000.0);
            f.startNote (shared);
            inputs.emplace_back (v);
            // Each voice has run a different number of samples: its control points fall elsewhere.
            f.process (inputs.back().in(), scratch.data(), nullptr, 0, 3 + 5 * v, 0.2f + 0.2f * v, c.interval);
        }
        std::vector<BreathAndBody> together = alone;

        for (int block = 0; block < 2; ++block)
        {
            constexpr int start = 5;
            std::vector<float> expectedLeft ((size_t) bufferLength), expectedRight ((size_t) bufferLength);
            std::vector<float> left ((size_t) bufferLength), right ((size_t) bufferLength);
            std::array<BreathAndBody::Lane, 4> lanes;
            for (int v = 0; v < c.voices; ++v)
            {
                const int count = block == 0 ? c.counts[(size_t) v] : 200;
                const float body = 0.2f + 0.2f * v;
                alone[(size_t) v].process (inputs[(size_t) v].in(), expectedLeft.data(),
                                           c.stereo ? expectedRight.data() : nullptr, start, count, body, c.interval);
                lanes[(size_t) v] = { &together[(size_t) v], inputs[(size_t) v].in(), count, body, c.interval };
            }
            BreathAndBody::processLanes (lanes.data(), c.voices, left.data(), c.stereo ? right.data() : nullptr, start);

            int differing = 0;
            for (size_t j = 0; j < left.size(); ++j)
                differing += (left[j] != expectedLeft[j]) + (right[j] != expectedRight[j]);
            EXPECT_EQ (differing, 0) << "block " << block;
            EXPECT_NE (left[(size_t) start + 10], 0.0f);
        }
    }
}
} // namespace dolm
