#include "room/OutputChain.h"

#include "dsp/RampStep.h"
#include "dsp/ToneFilters.h"
#include "room/ReverbPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace dolm
{
namespace
{
    /** A parameter's normalised host value, recovered from its plain value. */
    float normalised (const PlainValues& values, int index) noexcept
    {
        const auto& info = parameterTable[(size_t) index];
        const float v = (values[(size_t) index] - info.min) / (info.max - info.min);
        return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
    }

    /** The output gain for the current settings: two unison layers sum louder, so they are
        scaled by 0.707. */
    float outputGainTarget (const PlainValues& values) noexcept
    {
        const bool twoVoices = std::lround (values[Param::numVoices]) == 2;
        return normalised (values, Param::outputGain) * (twoVoices ? 0.707f : 1.0f);
    }
    /** "Reverb Size" as the reverb's decay time in seconds. */
    float decayTimeFor (const PlainValues& values) noexcept
    {
        return 0.1f + 4.8f * normalised (values, Param::reverbSize);
    }
} // namespace

OutputChain::OutputChain()
    : wetLeft ((size_t) wetBufferSize), wetRight ((size_t) wetBufferSize)
{
    applyReverbPreset (reverb, 0);
    reverb.setDecayTimeTarget (2.0f); // nothing else runs yet, so this thread may drive it
    rooms.loadImpulseResponses();
}

void OutputChain::prepare (double hostRate, int maximumBlockSize, const PlainValues& values)
{
    meterPeakL.store (0.0f);
    meterPeakR.store (0.0f);

    workingRate = workingSampleRate (hostRate);
    quietWindow = (int) std::ceil (quietSeconds * workingRate);
    outputLowPass.setCoefficients (outputLowPassCoefficients (workingRate));

    reverb.prepare (hostRate);
    rooms.prepare (workingRate, maximumBlockSize);
    sliceLength = std::min (wetBufferSize, rooms.getMaximumBlockSize());
    prepared = true;

    reset (values);
}

void OutputChain::reset (const PlainValues& values) noexcept
{
    airShelf.reset();
    nosePeak.reset();
    outputLowPass.reset();
    rooms.clear();

    reverbLevelRamp.reset (2.0f * normalised (values, Param::reverbLevel));
    roomLevelRamp.reset (3.0f * normalised (values, Param::roomLevel));

    // Settled on the gain the first block asks for: starting from another value would ramp over
    // the first block, so the start of a render would depend on the host's first block length.
    outputGainRamp.reset (outputGainTarget (values));

    // Playback starts without a tail, so nothing needs to glide into the current settings: the
    // first blocks run at the cost of any other.
    reverb.setDecayTimeTarget (decayTimeFor (values));
    reverb.setWidthTarget (normalised (values, Param::reverbWidth));
    reverb.reset();
    quietSamples = quietWindow;
}

void OutputChain::restart (const PlainValues& values) noexcept
{
    if (isQuiet())
        reset (values);
    else
        reverb.restartModulation();
}

void OutputChain::setReverbType (int index)
{
    const int valid = index >= 0 && index < numReverbPresets ? index : 0;
    reverbType.store (valid, std::memory_order_relaxed);
    applyReverbPreset (reverb, valid);
}

void OutputChain::setRoomType (int index) noexcept
{
    roomType.store (validRoomIndex (index), std::memory_order_relaxed);
}

std::pair<float, float> OutputChain::readAndResetMeterPeaks() noexcept
{
    return { meterPeakL.exchange (0.0f), meterPeakR.exchange (0.0f) };
}

void OutputChain::raise (std::atomic<float>& peak, float value) noexcept
{
    float current = peak.load (std::memory_order_relaxed);
    while (value > current && ! peak.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

//==============================================================================
void OutputChain::process (float* left, float* right, int numSamples, const PlainValues& values) noexcept
{
    if (! prepared)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Tone-filter designs and block-rate targets. The level and gain ramps last exactly one
    // block, so a change lands on the block's last sample.
    airShelf.setCoefficients (airShelfCoefficients (values[Param::air], workingRate));
    nosePeak.setCoefficients (nosePeakCoefficients (values[Param::nose], workingRate));

    const int n = std::max (numSamples, 0);
    outputGainRamp.setTarget (outputGainTarget (values), n);
    reverbLevelRamp.setTarget (2.0f * normalised (values, Param::reverbLevel), n);
    roomLevelRamp.setTarget (3.0f * normalised (values, Param::roomLevel), n);
    reverb.setDecayTimeTarget (decayTimeFor (values));
    reverb.setWidthTarget (normalised (values, Param::reverbWidth));

    if (n == 0)
        return;

    const int room = roomType.load (std::memory_order_relaxed);
    float peakL = 0.0f, peakR = 0.0f;
    for (int start = 0; start < n; start += sliceLength)
        processSlice (left + start, right + start, std::min (sliceLength, n - start), room, peakL, peakR);

    raise (meterPeakL, peakL);
    raise (meterPeakR, peakR);
    quietSamples = std::max (peakL, peakR) < silenceLevel ? std::min (quietSamples + n, quietWindow) : 0;
}

void OutputChain::processSlice (float* left, float* right, int n, int room, float& peakL, float& peakR) noexcept
{
    float* wetL = wetLeft.data();
    float* wetR = wetRight.data();

    // Filters and ramps run on local copies: the sample stores could otherwise alias their
    // state, which would then be stored and reloaded at every sample.
    Biquad4 air = airShelf, nose = nosePeak, lowPass = outputLowPass;
    for (int i = 0; i < n; ++i)
    {
        Vec4 v (left[i], right[i], 0.0f, 0.0f);
        v = lowPass.process (nose.process (air.process (v)));
        alignas (16) float lanes[4];
        v.store (lanes);
        left[i] = wetL[i] = lanes[0];
        right[i] = wetR[i] = lanes[1];
    }
    airShelf = air;
    nosePeak = nose;
    outputLowPass = lowPass;

    rooms.process (room, wetL, wetR, n);

    auto roomLevel = roomLevelRamp;
    for (int i = 0; i < n; ++i)
    {
        const float r = nextLanded (roomLevel);
        left[i] = wetL[i] = left[i] + r * wetL[i];
        right[i] = wetR[i] = right[i] + r * wetR[i];
    }
    roomLevelRamp = roomLevel;

    reverb.process (wetL, wetR, n);

    auto reverbLevel = reverbLevelRamp, gain = outputGainRamp;
    float highestL = peakL, highestR = peakR;
    for (int i = 0; i < n; ++i)
    {
        const float l = nextLanded (reverbLevel);
        const float g = nextLanded (gain);
        const float outL = (left[i] + l * wetL[i]) * g;
        const float outR = (right[i] + l * wetR[i]) * g;
        left[i] = outL;
        right[i] = outR;
        highestL = std::max (highestL, std::abs (outL));
        highestR = std::max (highestR, std::abs (outR));
    }
    reverbLevelRamp = reverbLevel;
    outputGainRamp = gain;
    peakL = highestL;
    peakR = highestR;
}
} // namespace dolm
