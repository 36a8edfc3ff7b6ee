#include "voice/WaveVoice.h"

#include "dsp/FastMath.h"
#include "voice/VoiceFluctuation.h"
#include "voice/WaveSound.h"
#include "voice/WaveSynth.h"

#include <cmath>

namespace dolm
{
namespace
{
constexpr double twoPi = 6.283185307179586;

inline double limitUnit (double v) noexcept { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

inline int roundedParameter (float v, int lo, int hi) noexcept
{
    const int n = std::isfinite (v) ? (int) std::lround (v) : lo;
    return n < lo ? lo : (n > hi ? hi : n);
}

/** Samples of a ramp lasting `seconds` (truncated; never negative). */
inline int rampSamples (double seconds, double rate) noexcept
{
    const double n = std::floor (seconds * rate);
    return n > 0.0 ? (n < 1.0e9 ? (int) n : 1000000000) : 0;
}

/** A modulation factor: amount m > 0 lowers the gain as the source x falls, m < 0 as it rises. */
inline float gainFactor (float m, float x) noexcept
{
    return m > 0.0f ? 1.0f - (1.0f - x) * m : 1.0f + x * m;
}

inline double noteFrequency (int midiNote) noexcept
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}
} // namespace

/** Everything a sub-voice reads per sample that stays fixed for the block. */
struct WaveVoice::BlockSettings
{
    float pitchAdsrWeight = 0.0f;
    float vowel = 0.0f, vowelAdsrWeight = 0.0f, velocityVowel = 0.0f, ctrl1Vowel = 0.0f, ctrl2Vowel = 0.0f;
    float dynamics = 0.0f, dynamicsAdsrWeight = 0.0f, velocityDynamics = 0.0f, ctrl1Dynamics = 0.0f, ctrl2Dynamics = 0.0f;
    float velocityGain = 0.0f, ctrl1Gain = 0.0f, ctrl2Gain = 0.0f;
    LfoSettings lfo;
    Vec4 lfoIncrement;
    float dwellFactor = 100.0f;
    float fluctuationBlend = 1.0f;
    const LfoCoefficientTable::Reader* lfoTable = nullptr;
};

//==============================================================================
WaveVoice::WaveVoice (const WaveletBank& bank, const PlainValues& parameters, WaveSynth& synthToUse,
                      LfoCoefficientTable& table)
    : params (parameters),
      synth (synthToUse),
      lfoTable (table),
      grid (std::make_unique<WaveletSlotGrid>()),
      positionByFrequency (bank.getPositionByFrequency())
{
    bank.fillSlotGrid (*grid);
    for (int k = 0; k < 2; ++k)
        subVoices[(size_t) k].reference = &grid->reference (k);

    scratch.allocate ((size_t) maxBlockSize * 6, true);
    bendRatio = scratch.get();
    ctrl1 = bendRatio + maxBlockSize;
    ctrl2 = ctrl1 + maxBlockSize;
    frequency = ctrl2 + maxBlockSize;
    work = frequency + maxBlockSize; // 2 * maxBlockSize

    resetBreathFilter();
}

WaveVoice::~WaveVoice() = default;

bool WaveVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<WaveSound*> (sound) != nullptr;
}

//==============================================================================
void WaveVoice::setCurrentPlaybackSampleRate (double newRate)
{
    // The framework synthesiser reports 0 until it is prepared: keep the previous rate then.
    if (! (newRate > 0.0 && std::isfinite (newRate)))
        return;

    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    rate = newRate;
    for (auto& sv : subVoices)
        sv.envelope.setSampleRate ((float) rate);

    for (int p = 0; p < grid->filesPerLayer; ++p)
        for (int l = 0; l < grid->layerCount; ++l)
            grid->at (p, l).resetPlayback ((float) rate); // loaded sets hold at least nine wavelets

    resetBreathFilter();
}

void WaveVoice::resetBreathFilter() noexcept
{
    const double k = std::tan (juce::MathConstants<double>::pi * 7000.0 / rate);
    const double norm = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * k + k * k);
    breathB0 = (float) norm;
    breathB1 = (float) (-2.0 * norm);
    breathB2 = (float) norm;
    breathA1 = (float) (2.0 * (k * k - 1.0) * norm);
    breathA2 = (float) ((1.0 - juce::MathConstants<double>::sqrt2 * k + k * k) * norm);
    breath = {};
}

void WaveVoice::updateSubVoiceCount (int count) noexcept
{
    for (int k = count; k < subVoiceCount; ++k)
        subVoices[(size_t) k].envelope.deactivate();
    subVoiceCount = count;
}

//==============================================================================
void WaveVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition)
{
    auto& random = synth.getRandomSource();
    const double R = limitUnit (params[Param::voiceRandomness]);

    currentNote = midiNoteNumber;
    released = false;

    const int n = roundedParameter (params[Param::numVoices], 1, 2);
    updateSubVoiceCount (n);

    bendRamp.reset ((float) (pitchWheelPosition - 8192) / 8192.0f);
    ctrl1Ramp.reset (synth.getControllerValue (1));
    ctrl2Ramp.reset (synth.getControllerValue (2));

    const double fNote = noteFrequency (midiNoteNumber);
    const auto envelopeSettings = EnvelopeSettings::fromPlainValues (params);
    const int spatialType = spatialTypeFromPlainValue (params[Param::spatialType]);
    const float width = params[Param::spatialWidth];
    const double vowel = limitUnit (params[Param::vowel]);

    for (int k = 0; k < n; ++k)
    {
        auto& sv = subVoices[(size_t) k];

        const double v = velocity * (1.0 - 0.4 * R * std::abs (random.nextBipolar()));
        sv.velocity.reset ((float) v);

        sv.envelope.start (envelopeSettings, (float) v, (float) rate, random);

        alignas (16) float lfoDraws[4];
        for (auto& d : lfoDraws)
            d = random.nextBipolar();
        sv.lfo.start ((float) R, Vec4::load (lfoDraws));

        const double f = n > 1 ? (1.0 + 0.01 * R * random.nextBipolar()) * fNote : fNote;

        // The note starts up to 2.5 % off pitch and slides onto it within up to half a second.
        const double s = (1.0 + 0.025 * R * random.nextBipolar()) * f;
        const int glide = (int) std::floor (R * std::abs (lfoDraws[k]) * rate * 0.5 + 0.1);
        sv.pitch.reset ((float) s);
        if ((float) s != (float) f)
        {
            // A zero-length slide (tiny draw) lands on pitch at once instead of dividing by 0.
            if (glide > 0)
                sv.pitch.rampFrom ((float) s, (float) f, (float) ((f - s) / glide), glide);
            else
                sv.pitch.reset ((float) f);
        }

        LayerPlacement placement;
        placement.spatialType = spatialType;
        placement.width = width;
        placement.layerCount = n;
        placement.layer = k;
        placement.frequencyHz = f;
        placement.draw0 = lfoDraws[0];
        placement.draw1 = lfoDraws[1];
        sv.pan = placeLayer (placement, randomPanToggle);

        auto& slot = *sv.reference;
        if (slot.count >= 2)
        {
            slot.currentIndex = juce::jmin ((int) std::floor (slot.count * vowel), slot.count - 2);
            slot.nextIndex = slot.targetIndex = slot.currentIndex + 1;
            slot.countdown = 0;
            slot.phase = 0.0f;
            slot.phaseIncrement = 0.0f;
        }
    }

    body = {};
    resetBreathFilter();
}

void WaveVoice::stopNote (float, bool allowTailOff)
{
    released = true;

    if (allowTailOff)
    {
        for (int k = 0; k < subVoiceCount; ++k)
            if (! subVoices[(size_t) k].envelope.isReleased())
                subVoices[(size_t) k].envelope.release();
        return;
    }

    for (auto& sv : subVoices)
        sv.envelope.deactivate();
    clearCurrentNote();
}

void WaveVoice::pitchWheelMoved (int newPitchWheelValue)
{
    bendRamp.setTarget ((float) (newPitchWheelValue - 8192) / 8192.0f,
                        rampSamples (params[Param::pitchBendAttack], rate));
}

void WaveVoice::legatoNoteChange (int midiNote, float velocity)
{
    auto& random = synth.getRandomSource();
    const double R = limitUnit (params[Param::voiceRandomness]);

    currentNote = midiNote;
    random.nextBipolar(); // drawn and not used, keeping the draw sequence of a note change

    const double fNote = noteFrequency (midiNote);
    const double glideTime = params[Param::legatoPitchGlideTime];
    const double tweenTime = params[Param::legatoVelocityTweenTime];
    const int glide = rampSamples (glideTime * glideTime, rate);
    const int tween = rampSamples (tweenTime * tweenTime, rate);

    for (int k = 0; k < subVoiceCount; ++k)
    {
        auto& sv = subVoices[(size_t) k];
        const double target = subVoiceCount > 1 ? (1.0 + 0.01 * R * random.nextBipolar()) * fNote : fNote;
        sv.pitch.setTarget ((float) target, glide);
        sv.velocity.setTarget (velocity, tween);
    }
}

//==============================================================================
void WaveVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    bool anyActive = false;
    for (auto& sv : subVoices)
        anyActive = anyActive || sv.isActive();

    if (! anyActive)
    {
        if (getCurrentlyPlayingNote() >= 0) // nothing left to sound: never keep a silent note
            clearCurrentNote();
        return;
    }

    // The scratch arrays are indexed by buffer position; the caller keeps blocks within them.
    jassert (startSample >= 0 && startSample + numSamples <= maxBlockSize);
    if (numSamples <= 0 || startSample < 0 || startSample + numSamples > maxBlockSize)
        return;

    std::fill (work + 2 * startSample, work + 2 * (startSample + numSamples), 0.0f);

    const int bendRange = roundedParameter (params[Param::pitchBendRange], 0, 24);
    updateSubVoiceCount (roundedParameter (params[Param::numVoices], 1, 2));

    LfoCoefficientTable::Reader lfoReader (lfoTable);

    BlockSettings block;
    block.pitchAdsrWeight = params[Param::pitchAdsrWeight];
    block.vowel = params[Param::vowel];
    block.vowelAdsrWeight = params[Param::vowelAdsrWeight];
    block.velocityVowel = params[Param::velocityVowelMod];
    block.ctrl1Vowel = params[Param::ctrl1VowelMod];
    block.ctrl2Vowel = params[Param::ctrl2VowelMod];
    block.dynamics = params[Param::dynamics];
    block.dynamicsAdsrWeight = params[Param::dynamicsAdsrWeight];
    block.velocityDynamics = params[Param::velocityDynamicsMod];
    block.ctrl1Dynamics = params[Param::ctrl1DynamicsMod];
    block.ctrl2Dynamics = params[Param::ctrl2DynamicsMod];
    block.velocityGain = params[Param::velocityGainMod];
    block.ctrl1Gain = params[Param::ctrl1GainMod];
    block.ctrl2Gain = params[Param::ctrl2GainMod];
    block.lfo = LfoSettings::fromPlainValues (params);
    block.lfoIncrement = block.lfo.phaseIncrement ((float) rate);
    block.dwellFactor = (float) dwellFactor (params[Param::voiceFluctuation]);
    block.fluctuationBlend = (float) fluctuationBlend (params[Param::voiceFluctuation]);
    block.lfoTable = &lfoReader;

    ctrl1Ramp.setTarget (synth.getControllerValue (1), rampSamples (params[Param::ctrl1Attack], rate));
    ctrl2Ramp.setTarget (synth.getControllerValue (2), rampSamples (params[Param::ctrl2Attack], rate));

    const float semitonesPerUnit = (float) bendRange / 12.0f;
    float bend = bendRamp.next();
    float ratio = std::exp2 (bend * semitonesPerUnit);
    const int end = startSample + numSamples;
    for (int j = startSample; j < end; ++j)
    {
        if (j > startSample)
        {
            // A steady wheel (the usual case) needs no new exponential.
            const float nextBend = bendRamp.next();
            if (nextBend != bend)
            {
                bend = nextBend;
                ratio = std::exp2 (bend * semitonesPerUnit);
            }
        }
        bendRatio[j] = ratio;
        ctrl1[j] = ctrl1Ramp.next();
        ctrl2[j] = ctrl2Ramp.next();
    }

    // A voice whose last layer ends inside the block stops there: what follows would be silence,
    // and stopping keeps the sound (and the shared random draws) independent of the block size.
    int soundingEnd = startSample;
    for (auto& sv : subVoices)
        if (sv.isActive())
            soundingEnd = juce::jmax (soundingEnd, renderSubVoice (sv, block, startSample, numSamples));

    applyBreathAndBody (output, startSample, soundingEnd - startSample);

    bool stillActive = false;
    for (auto& sv : subVoices)
        stillActive = stillActive || sv.isActive();
    if (! stillActive)
        clearCurrentNote();
}

int WaveVoice::renderSubVoice (SubVoice& sv, const BlockSettings& block, int start, int count) noexcept
{
    WaveletSlot& S = *sv.reference;
    const int N = S.count;
    const float Ff = S.fileFrequency;
    const bool playable = N >= 2 && S.set != nullptr && Ff > 0.0f && grid->filesPerLayer > 0 && grid->layerCount > 0;
    const WaveletSet* set = S.set;
    const float invSlotRate = S.sampleRate > 0.0f ? 1.0f / S.sampleRate : 1.0f / (float) rate;

    const float pitchWeight = block.pitchAdsrWeight;
    const float blend = block.fluctuationBlend;
    const int filesPerLayer = grid->filesPerLayer;
    const int layerCount = grid->layerCount;

    for (int j = start; j < start + count; ++j)
    {
        alignas (16) float e[4];
        sv.envelope.step().store (e); // gain, pitch, vowel, dynamics; gain 0 on the step that ends

        if (! sv.envelope.isActive())
        {
            frequency[j] = sv.pitch.next() * bendRatio[j];
            return j + 1; // the layer has ended: silent from here, skipped from the next block
        }

        const float vel = sv.velocity.next();
        const float f = sv.pitch.next() * bendRatio[j];
        const float c1 = ctrl1[j];
        const float c2 = ctrl2[j];

        alignas (16) float o[4];
        sv.lfo.next (*block.lfoTable, block.lfoIncrement, block.lfo.depth (c1)).store (o); // pitch, vowel, dynamics, gain

        if (! playable)
        {
            frequency[j] = f;
            continue;
        }

        const float ratio = (1.0f + (1.0f - e[1]) * pitchWeight) * (1.0f + o[0]) * f / Ff;

        double u = limitUnit ((double) e[2] * block.vowelAdsrWeight + block.vowel);
        u = limitUnit (u + o[1]);
        u = limitUnit (u + (double) block.velocityVowel * vel);
        u = limitUnit (u + (double) block.ctrl1Vowel * c1 + (double) block.ctrl2Vowel * c2);
        S.targetIndex = juce::jlimit (1, N - 1, (int) (u * N));

        const float playFrequency = Ff * ratio;
        frequency[j] = playFrequency;
        const BankSplit position = WaveletBank::splitPosition (positionByFrequency.positionFor (playFrequency), filesPerLayer);

        double d = limitUnit ((double) e[3] * block.dynamicsAdsrWeight + block.dynamics);
        d = limitUnit (d + o[2]);
        d = limitUnit (d + (double) block.velocityDynamics * vel);
        d = juce::jlimit (0.0, 0.999, d + (double) block.ctrl1Dynamics * c1 + (double) block.ctrl2Dynamics * c2);
        const BankSplit layer = WaveletBank::splitDynamics ((float) d, layerCount);

        // Wavelet cycle: at each period start the countdown steps; when it has run out, the pair
        // moves on towards the wanted wavelet and a new dwell begins.
        float carried;
        if (! S.inCycle)
        {
            S.inCycle = true;
            const int before = S.countdown--;
            if (before <= 0)
            {
                S.currentIndex = S.nextIndex;
                S.nextIndex = S.targetIndex;
                const float cycles = (*set)[S.currentIndex].periodLength * S.phaseIncrement * block.dwellFactor;
                S.countdown = S.dwellLength = cycles > 0.0f ? (cycles < 1.0e6f ? (int) cycles : 1000000) : 0;
            }
            carried = S.phase - 1.0f > 0.0f ? S.phase - 1.0f : 0.0f;
        }
        else
        {
            carried = S.phase;
        }

        const float b = ((float) (S.dwellLength - S.countdown) + carried) / (float) (S.dwellLength + 1);

        const auto& current = (*set)[S.currentIndex];
        const auto& next = (*set)[S.nextIndex];
        const float gCurrent = current.waveletFrequency + (Ff - current.waveletFrequency) * blend;
        const float gNext = next.waveletFrequency + (Ff - next.waveletFrequency) * blend;
        S.phaseIncrement = ((1.0f - b) * gCurrent + b * gNext) * ratio * invSlotRate;
        S.phase = carried + S.phaseIncrement;

        float readPhase = S.phase;
        if (! (S.phase < 1.0f))
        {
            S.inCycle = false;
            readPhase = 0.0f;
            if (! std::isfinite (S.phase))
                S.phase = 0.0f; // a broken ratio must not silence the slot for good
        }

        const float value = WaveletBank::read (*grid, N, S.currentIndex, S.nextIndex, readPhase, b, position, layer);

        const float gain = gainFactor (block.velocityGain, vel) * gainFactor (block.ctrl1Gain, c1)
                           * gainFactor (block.ctrl2Gain, c2);
        const float out = (1.0f - o[3]) * value * e[0] * gain;

        work[2 * j] += out * sv.pan.left;
        work[2 * j + 1] += out * sv.pan.right;
    }
    return start + count;
}

void WaveVoice::applyBreathAndBody (juce::AudioBuffer<float>& output, int start, int count) noexcept
{
    auto& random = synth.getRandomSource();

    const float A = (float) std::sqrt (std::pow (10.0, (24.0 * params[Param::body] - 12.0) / 20.0));
    const Vec4 invA (1.0f / A), gainA (A);
    const Vec4 angleScale ((float) (twoPi / rate));

    float* left = output.getWritePointer (0);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;

    const int end = start + count;
    for (int j0 = start; j0 < end; j0 += 4)
    {
        // The peaking filter follows the note: coefficients for four samples at a time.
        const int lanes = juce::jmin (4, end - j0);
        alignas (16) float f0[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int i = 0; i < lanes; ++i)
            f0[i] = juce::jmin (frequency[j0 + i], 10000.0f);

        const auto sc = fastSinCos4 (Vec4::load (f0) * angleScale);
        const Vec4 inverseA0 = Vec4 (1.0f) / (Vec4 (1.0f) + sc.sin * invA);
        alignas (16) float b0[4], b1[4], b2[4], a2[4];
        ((Vec4 (1.0f) + sc.sin * gainA) * inverseA0).store (b0);
        (Vec4 (-2.0f) * sc.cos * inverseA0).store (b1); // a1 is the same
        ((Vec4 (1.0f) - sc.sin * gainA) * inverseA0).store (b2);
        ((Vec4 (1.0f) - sc.sin * invA) * inverseA0).store (a2);

        for (int i = 0; i < lanes; ++i)
        {
            const int j = j0 + i;
            const float r = random.nextBipolar();
            const float noise = breathB0 * r + breath.s1;
            breath.s1 = breathB1 * r - breathA1 * noise + breath.s2;
            breath.s2 = breathB2 * r - breathA2 * noise;

            for (int ch = 0; ch < 2; ++ch)
            {
                const float w = work[2 * j + ch];
                const float x = w + 0.01f * std::abs (w) * noise;
                auto& s = body[(size_t) ch];
                const float y = b0[i] * x + s.s1;
                s.s1 = b1[i] * x - b1[i] * y + s.s2;
                s.s2 = b2[i] * x - a2[i] * y;

                if (ch == 0)
                    left[j] += y;
                else if (right != nullptr)
                    right[j] += y;
            }
        }
    }
}
} // namespace dolm
