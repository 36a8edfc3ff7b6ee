#include "voice/WaveVoice.h"

#include "dsp/FastMath.h"
#include "params/ParameterLaws.h"
#include "voice/BankReader.h"
#include "voice/VoiceFluctuation.h"
#include "voice/WaveSound.h"
#include "voice/WaveSynth.h"

#include <cmath>
#include <optional>

namespace dolm
{
namespace
{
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
} // namespace

/** The two wavelets a reference slot crossfades between, as the oscillator needs them: their
    frequencies pulled towards the file frequency, and the period of the one being left. */
struct CycleFrequencies
{
    float current = 0.0f, next = 0.0f, currentPeriodLength = 1.0f;

    void update (const WaveletSet& set, int currentIndex, int nextIndex, float fileFrequency, float blend) noexcept
    {
        const auto& a = set[currentIndex];
        const auto& b = set[nextIndex];
        current = a.waveletFrequency + (fileFrequency - a.waveletFrequency) * blend;
        next = b.waveletFrequency + (fileFrequency - b.waveletFrequency) * blend;
        currentPeriodLength = a.periodLength;
    }
};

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

/** The block's modulation amounts and the reference slot's sizes, as vectors ready for four
    samples at a time (formed once per block: inside the loop they would not stay in registers
    across the stores into the chunk). */
struct WaveVoice::ControlConstants
{
    Vec4 fileFrequency, waveletCount, lastWavelet, lastPosition, lastLayer;
    Vec4 pitchWeight, vowel, vowelWeight, velocityVowel, ctrl1Vowel, ctrl2Vowel;
    Vec4 dynamics, dynamicsWeight, velocityDynamics, ctrl1Dynamics, ctrl2Dynamics;
    Vec4 lfoRange[4], lfoCtrl1Range[4];
    float velocityGain, ctrl1Gain, ctrl2Gain;

    ControlConstants (const BlockSettings& block, const WaveletSlot& S, const WaveletSlotGrid& grid) noexcept
        : fileFrequency (S.fileFrequency),
          waveletCount ((float) S.count), lastWavelet ((float) (S.count - 1)),
          lastPosition ((float) (grid.filesPerLayer - 1)), lastLayer ((float) (grid.layerCount - 1)),
          pitchWeight (block.pitchAdsrWeight), vowel (block.vowel), vowelWeight (block.vowelAdsrWeight),
          velocityVowel (block.velocityVowel), ctrl1Vowel (block.ctrl1Vowel), ctrl2Vowel (block.ctrl2Vowel),
          dynamics (block.dynamics), dynamicsWeight (block.dynamicsAdsrWeight), velocityDynamics (block.velocityDynamics),
          ctrl1Dynamics (block.ctrl1Dynamics), ctrl2Dynamics (block.ctrl2Dynamics),
          velocityGain (block.velocityGain), ctrl1Gain (block.ctrl1Gain), ctrl2Gain (block.ctrl2Gain)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            lfoRange[lane] = Vec4 (block.lfo.range[lane]);
            lfoCtrl1Range[lane] = Vec4 (block.lfo.ctrl1Range[lane]);
        }
    }

    /** A gain modulation amount m > 0 lowers the gain as its source falls, m < 0 as it rises. */
    static Vec4 gainFactor (float m, Vec4 x) noexcept
    {
        return m > 0.0f ? Vec4 (1.0f) - (Vec4 (1.0f) - x) * Vec4 (m) : Vec4 (1.0f) + x * Vec4 (m);
    }
};

//==============================================================================
WaveVoice::WaveVoice (const WaveletBank& bank, const PlainValues& parameters, WaveSynth& synthToUse,
                      LfoCoefficientTable& table)
    : params (parameters),
      synth (synthToUse),
      lfoTable (table),
      grid (bank.getBankSlots()),
      positionByFrequency (bank.getPositionByFrequency()),
      scratch (synthToUse.getVoiceScratch()),
      bendRatio (scratch.bendRatio),
      ctrl1 (scratch.ctrl1),
      ctrl2 (scratch.ctrl2),
      chunks (scratch.chunks.data())
{
    // The slot records are the bank's, shared by all voices; each layer's playback state is the
    // voice's own, in a copy of its reference slot.
    for (size_t k = 0; k < references.size(); ++k)
    {
        const auto& record = grid.at (0, (int) k);
        references[k].set = record.set;
        references[k].count = record.count;
        references[k].fileFrequency = record.fileFrequency;
        subVoices[k].reference = &references[k];
    }

    filters.setSampleRate (rate);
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

    restartSlots();
    filters.setSampleRate (rate);
}

void WaveVoice::forgetHistory() noexcept
{
    randomPanToggle = false;
    currentNote = -1;
    released = false;
    restartSlots();
}

void WaveVoice::restartSlots() noexcept
{
    for (auto& slot : references)
        slot.resetPlayback ((float) rate); // loaded sets hold at least nine wavelets
}


void WaveVoice::updateSubVoiceCount (int count) noexcept
{
    for (int k = count; k < subVoiceCount; ++k)
        subVoices[(size_t) k].stop();
    subVoiceCount = count;
}

//==============================================================================
/** What every layer of a starting note reads. */
struct WaveVoice::NoteStart
{
    explicit NoteStart (RandomSource& source) noexcept : random (source) {}

    RandomSource& random;
    double randomness = 0.0, noteFrequency = 440.0, vowel = 0.0, velocity = 0.0;
    int layerCount = 1;
    EnvelopeSettings envelope;
    int spatialType = 0;
    float width = 0.0f;
};

void WaveVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition)
{
    NoteStart note (synth.getRandomSource());
    note.randomness = limitUnit (params[Param::voiceRandomness]);
    note.noteFrequency = noteHz = synth.getTuning().frequency (midiNoteNumber);
    note.vowel = limitUnit (params[Param::vowel]);
    note.velocity = velocity;
    note.layerCount = roundedParameter (params[Param::numVoices], 1, 2);
    note.envelope = EnvelopeSettings::fromPlainValues (params);
    note.spatialType = spatialTypeFromPlainValue (params[Param::spatialType]);
    note.width = params[Param::spatialWidth];

    currentNote = midiNoteNumber;
    released = false;
    freshNote = true;
    intonation.reset (0.0f);
    updateSubVoiceCount (note.layerCount);

    bendRamp.reset ((float) (pitchWheelPosition - 8192) / 8192.0f);
    ctrl1Ramp.reset (synth.getControllerValue (1));
    ctrl2Ramp.reset (synth.getControllerValue (2));

    for (int k = 0; k < note.layerCount; ++k)
        startSubVoice (k, note);

    filters.startNote (note.random);
}

void WaveVoice::startSubVoice (int k, const NoteStart& note) noexcept
{
    auto& sv = subVoices[(size_t) k];
    auto& random = note.random;
    const double R = note.randomness;

    // The draws keep their order: velocity, envelope, LFO phases, unison detune, start pitch.
    const double v = note.velocity * (1.0 - 0.4 * R * std::abs (random.nextBipolar()));
    sv.velocity.reset ((float) v);
    sv.envelope.start (note.envelope, (float) v, (float) rate, random);

    alignas (16) float lfoDraws[4];
    for (auto& d : lfoDraws)
        d = random.nextBipolar();
    sv.lfo.start ((float) R, Vec4::load (lfoDraws));
    startControl (sv);

    const double f = note.layerCount > 1 ? (1.0 + 0.01 * R * random.nextBipolar()) * note.noteFrequency : note.noteFrequency;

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
    placement.spatialType = note.spatialType;
    placement.width = note.width;
    placement.layerCount = note.layerCount;
    placement.layer = k;
    placement.frequencyHz = f;
    placement.draw0 = lfoDraws[0];
    placement.draw1 = lfoDraws[1];
    sv.pan = placeLayer (placement, randomPanToggle);

    auto& slot = *sv.reference;
    if (slot.count >= 2)
    {
        slot.currentIndex = juce::jmin ((int) std::floor (slot.count * note.vowel), slot.count - 2);
        slot.nextIndex = slot.targetIndex = slot.currentIndex + 1;
        slot.countdown = 0;
        slot.phase = 0.0f;
        slot.phaseIncrement = 0.0f;
    }
}

void WaveVoice::stopNote (float, bool allowTailOff)
{
    released = true;

    if (allowTailOff)
    {
        for (int k = 0; k < subVoiceCount; ++k)
            subVoices[(size_t) k].release();
        return;
    }

    for (auto& sv : subVoices)
        sv.stop();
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

    const double fNote = noteHz = synth.getTuning().frequency (midiNote);
    const double glideTime = params[Param::legatoPitchGlideTime];
    const double tweenTime = params[Param::legatoVelocityTweenTime];
    const int glide = rampSamples (legatoSeconds (glideTime), rate);
    const int tween = rampSamples (legatoSeconds (tweenTime), rate);

    for (int k = 0; k < subVoiceCount; ++k)
    {
        auto& sv = subVoices[(size_t) k];
        const double target = subVoiceCount > 1 ? (1.0 + 0.01 * R * random.nextBipolar()) * fNote : fNote;
        sv.pitch.setTarget ((float) target, glide);
        sv.velocity.setTarget (velocity, tween);
    }
}

void WaveVoice::tuningChanged() noexcept
{
    if (currentNote < 0)
        return;
    const double hz = synth.getTuning().frequency (currentNote);
    if (hz == noteHz)
        return;
    const auto ratio = (float) (hz / noteHz);
    for (auto& sv : subVoices)
        sv.pitch.scale (ratio);
    noteHz = hz;
}

void WaveVoice::setIntonation (float cents, int glideSamples) noexcept
{
    if (freshNote)
        intonation.reset (cents);
    else
        intonation.setTarget (cents, glideSamples);
}

//==============================================================================
WaveVoice::BlockSettings WaveVoice::readBlockSettings() const noexcept
{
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
    return block;
}

void WaveVoice::fillControllerRamps (int start, int end) noexcept
{
    ctrl1Ramp.setTarget (synth.getControllerValue (1), rampSamples (params[Param::ctrl1Attack], rate));
    ctrl2Ramp.setTarget (synth.getControllerValue (2), rampSamples (params[Param::ctrl2Attack], rate));
    const int bendRange = roundedParameter (params[Param::pitchBendRange], 0, 24);
    const float semitonesPerUnit = (float) bendRange / 12.0f;

    // The wheel bends along the tuning: by plain semitones in an equal tuning, otherwise to the
    // tuned frequency of the (fractional) key it reaches.
    const auto& tuning = synth.getTuning();
    const bool equalSteps = tuning.equalSteps;
    const int note = currentNote;
    auto pitchRatio = [&] (float bend, float cents) noexcept -> float {
        if (equalSteps)
            return cents == 0.0f ? std::exp2 (bend * semitonesPerUnit)
                                 : std::exp2 (bend * semitonesPerUnit + cents * (1.0f / 1200.0f));
        const double r = tuning.bendRatio (note, (double) bend * bendRange);
        return (float) (cents == 0.0f ? r : r * std::exp2 (cents / 1200.0));
    };

    controllersSteady = ! bendRamp.isRamping() && ! ctrl1Ramp.isRamping() && ! ctrl2Ramp.isRamping()
                        && ! intonation.isRamping();
    if (controllersSteady)
    {
        // Steady wheel and controllers, the usual case.
        std::fill (bendRatio + start, bendRatio + end, pitchRatio (bendRamp.next(), intonation.next()));
        std::fill (ctrl1 + start, ctrl1 + end, ctrl1Ramp.next());
        std::fill (ctrl2 + start, ctrl2 + end, ctrl2Ramp.next());
        return;
    }

    float bend = bendRamp.next();
    float cents = intonation.next();
    float ratio = pitchRatio (bend, cents);
    for (int j = start; j < end; ++j)
    {
        if (j > start)
        {
            // A wheel at rest needs no new exponential.
            const float nextBend = bendRamp.next();
            const float nextCents = intonation.next();
            if (nextBend != bend || nextCents != cents)
            {
                bend = nextBend;
                cents = nextCents;
                ratio = pitchRatio (bend, cents);
            }
        }
        bendRatio[j] = ratio;
        ctrl1[j] = ctrl1Ramp.next();
        ctrl2[j] = ctrl2Ramp.next();
    }
}

void WaveVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const auto lane = renderLayersInto (0, startSample, numSamples);
    if (lane.count > 0)
        BreathAndBody::processLanes (&lane, 1, output.getWritePointer (0),
                                     output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr, startSample);
}

BreathAndBody::Lane WaveVoice::renderLayersInto (int lane, int startSample, int numSamples) noexcept
{
    BreathAndBody::Lane result;
    bool anyActive = false;
    for (auto& sv : subVoices)
        anyActive = anyActive || sv.isActive();

    if (! anyActive)
    {
        if (getCurrentlyPlayingNote() >= 0) // nothing left to sound: never keep a silent note
            clearCurrentNote();
        return result;
    }

    // The scratch arrays are indexed by buffer position; the caller keeps blocks within them.
    jassert (startSample >= 0 && startSample + numSamples <= maxBlockSize);
    jassert (lane >= 0 && lane < VoiceScratch::lanes);
    if (numSamples <= 0 || startSample < 0 || startSample + numSamples > maxBlockSize || lane < 0 || lane >= VoiceScratch::lanes)
        return result;

    const auto& work = scratch.work[(size_t) lane];
    workLeft = work.left;
    workRight = work.right;
    frequency = work.frequency;
    std::fill (workLeft + startSample, workLeft + startSample + numSamples, 0.0f);
    std::fill (workRight + startSample, workRight + startSample + numSamples, 0.0f);
    updateSubVoiceCount (roundedParameter (params[Param::numVoices], 1, 2));

    LfoCoefficientTable::Reader lfoReader (lfoTable);
    BlockSettings block = readBlockSettings();
    block.lfoTable = &lfoReader;
    fillControllerRamps (startSample, startSample + numSamples);

    // A voice whose last layer ends inside the block stops there: what follows would be silence,
    // and stopping keeps the sound (and the breath-noise draws) independent of the block size.
    const int soundingEnd = renderLayers (block, startSample, numSamples);

    result.filters = &filters;
    result.in = { workLeft, workRight, frequency };
    result.count = soundingEnd - startSample;
    result.bodyAmount = params[Param::body];
    result.interval = controlInterval;

    freshNote = false;

    bool stillActive = false;
    for (auto& sv : subVoices)
        stillActive = stillActive || sv.isActive();
    if (! stillActive)
        clearCurrentNote();
    return result;
}

void WaveVoice::startControl (SubVoice& sv) noexcept
{
    LfoCoefficientTable::Reader reader (lfoTable);
    sv.control = {};
    sv.control.envelope = Vec4 (0.0f); // every lane starts from the attack's start level, 0
    sv.control.lfo = sv.lfo.shapes (reader);
}

void WaveVoice::beginControlInterval (SubVoice& sv, const BlockSettings& block) noexcept
{
    auto& c = sv.control;
    int taken = 1;
    c.envelopeTarget = sv.envelope.advance (controlInterval, taken);
    taken = juce::jmax (1, taken);
    c.length = c.left = taken;
    c.endsNote = ! sv.envelope.isActive();

    const Vec4 perSample (1.0f / (float) taken);
    c.envelopeFrom = c.envelope;
    c.lfoFrom = c.lfo;
    c.envelopeStep = (c.envelopeTarget - c.envelope) * perSample;
    c.lfoTarget = sv.lfo.advance (*block.lfoTable, block.lfoIncrement, taken);
    c.lfoStep = (c.lfoTarget - c.lfo) * perSample;
}

/** Writes samples first..first+count-1 of a straight line into the chunk's per-lane arrays:
    sample q of the interval (1-based) is from + q * step, whichever block it falls in. */
void WaveVoice::writeLines (Chunk& c, int i, int first, int count, Vec4 envelopeFrom, Vec4 envelopeStep,
                            Vec4 lfoFrom, Vec4 lfoStep) noexcept
{
    alignas (16) float from[8], step[8];
    envelopeFrom.store (from);
    lfoFrom.store (from + 4);
    envelopeStep.store (step);
    lfoStep.store (step + 4);
    float* const lanes[8] = { c.eGain, c.ePitch, c.eVowel, c.eDynamics, c.oPitch, c.oVowel, c.oDynamics, c.oGain };

    // Four samples at a time; the arrays have room for the up to three written past the end.
    const Vec4 ramp (0.0f, 1.0f, 2.0f, 3.0f);
    for (int k = 0; k < count; k += 4)
    {
        const Vec4 q = ramp + Vec4 ((float) (first + k));
        for (int lane = 0; lane < 8; ++lane)
            (Vec4 (from[lane]) + q * Vec4 (step[lane])).storeUnaligned (lanes[lane] + i + k);
    }
}

void WaveVoice::writeValues (Chunk& c, int i, Vec4 envelope, Vec4 lfo) noexcept
{
    alignas (16) float v[8];
    envelope.store (v);
    lfo.store (v + 4);
    c.eGain[i] = v[0];
    c.ePitch[i] = v[1];
    c.eVowel[i] = v[2];
    c.eDynamics[i] = v[3];
    c.oPitch[i] = v[4];
    c.oVowel[i] = v[5];
    c.oDynamics[i] = v[6];
    c.oGain[i] = v[7];
}

int WaveVoice::modulateChunk (SubVoice& sv, const BlockSettings& block, Chunk& c, int c0, int n) noexcept
{
    auto& control = sv.control;
    int sounding = n;
    for (int i = 0; i < n;)
    {
        if (control.left == 0)
            beginControlInterval (sv, block);

        // Straight lines up to the interval's last sample, which takes the exact values.
        const int done = control.length - control.left;
        const int run = juce::jmin (n - i, control.left - 1);
        if (run > 0)
        {
            writeLines (c, i, done + 1, run, control.envelopeFrom, control.envelopeStep, control.lfoFrom, control.lfoStep);
            const Vec4 q ((float) (done + run));
            control.envelope = control.envelopeFrom + q * control.envelopeStep;
            control.lfo = control.lfoFrom + q * control.lfoStep;
            i += run;
            control.left -= run;
        }

        if (i < n)
        {
            control.envelope = control.envelopeTarget;
            control.lfo = control.lfoTarget;
            control.left = 0;
            if (control.endsNote)
            {
                sounding = i; // the gain envelope ends on this sample: silent from here on
                control.endsNote = false;
                break;
            }
            writeValues (c, i++, control.envelope, control.lfo);
        }
    }

    LinearRamp<float> pitchRamp = sv.pitch, velocityRamp = sv.velocity;
    if (! pitchRamp.isRamping() && ! velocityRamp.isRamping())
    {
        // No glide and no velocity move (the usual case): the ramps rest on their targets.
        const float pitch = pitchRamp.getTarget();
        std::fill (c.velocity, c.velocity + sounding, velocityRamp.getTarget());
        for (int i = 0; i < sounding; ++i)
            c.pitch[i] = pitch * bendRatio[c0 + i];
    }
    else
    {
        for (int i = 0; i < sounding; ++i)
        {
            c.velocity[i] = velocityRamp.next();
            c.pitch[i] = pitchRamp.next() * bendRatio[c0 + i];
        }
    }
    if (sounding < n)
        frequency[c0 + sounding] = pitchRamp.next() * bendRatio[c0 + sounding];
    sv.pitch = pitchRamp;
    sv.velocity = velocityRamp;
    return sounding;
}

/** The wavelet cycle of one reference slot, in locals while a block renders. */
struct WaveVoice::Oscillator
{
    float phase, phaseIncrement;
    int countdown, dwellLength, currentIndex, nextIndex;
    bool inCycle;

    // Within one period the crossfade b = (cycles done + phase carried in) / (dwell + 1) is a
    // straight function of the carried phase, and so is the step, ((1 - b) f_current + b f_next)
    // times ratio / rate. Written as step = (base + carried * slope) * ratio / rate, the phase
    // that depends on the previous sample costs one product and two sums per sample.
    float perDwell = 0.0f, cyclesDone = 0.0f, slope = 0.0f, base = 0.0f;

    void startPeriod (const CycleFrequencies& pair) noexcept
    {
        perDwell = 1.0f / (float) (dwellLength + 1);
        cyclesDone = (float) (dwellLength - countdown);
        slope = (pair.next - pair.current) * perDwell;
        base = pair.current + cyclesDone * slope;
    }

    explicit Oscillator (const WaveletSlot& s) noexcept
        : phase (s.phase), phaseIncrement (s.phaseIncrement), countdown (s.countdown), dwellLength (s.dwellLength),
          currentIndex (s.currentIndex), nextIndex (s.nextIndex), inCycle (s.inCycle) {}

    void storeTo (WaveletSlot& s) const noexcept
    {
        s.phase = phase;
        s.phaseIncrement = phaseIncrement;
        s.countdown = countdown;
        s.dwellLength = dwellLength;
        s.currentIndex = currentIndex;
        s.nextIndex = nextIndex;
        s.inCycle = inCycle;
    }
};

int WaveVoice::targetWavelet (const Chunk& c, const ControlConstants& k, int i, int j) const noexcept
{
    // The vowel position, each step limited to 0..1, picks the wanted wavelet 1 .. N-1. Only a
    // new dwell asks for it, so it is worked out for that sample alone.
    const Vec4 zero (0.0f), one (1.0f);
    auto unit = [zero, one] (Vec4 v) noexcept { return min (max (v, zero), one); };
    const Vec4 c1 (ctrl1[j]), c2 (ctrl2[j]);
    Vec4 u = unit (Vec4 (c.eVowel[i]) * k.vowelWeight + k.vowel);
    u = unit (u + Vec4 (c.oVowel[i]) * (k.lfoRange[1] + c1 * k.lfoCtrl1Range[1]));
    u = unit (u + k.velocityVowel * Vec4 (c.velocity[i]));
    u = unit (u + k.ctrl1Vowel * c1 + k.ctrl2Vowel * c2);
    return truncateToInt (min (max (u * k.waveletCount, one), k.lastWavelet))[0];
}

/** What one sounding layer works with while a block renders. */
struct WaveVoice::Layer
{
    Layer (SubVoice& s, const WaveletSlotGrid& grid, const BlockSettings& block, Chunk& c) noexcept
        : sv (s), slot (*s.reference),
          playable (slot.count >= 2 && slot.set != nullptr && slot.fileFrequency > 0.0f && grid.filesPerLayer > 0
                    && grid.layerCount > 0),
          osc (slot), reader (grid, slot.count), constants (block, slot, grid), chunk (c)
    {
        sv.lfo.forgetTableEntries(); // the table may have changed since the last block
        if (playable)
            pair.update (*slot.set, osc.currentIndex, osc.nextIndex, slot.fileFrequency, block.fluctuationBlend);
    }

    SubVoice& sv;
    WaveletSlot& slot;
    const bool playable;
    Oscillator osc;
    BankReader reader;
    CycleFrequencies pair;
    const ControlConstants constants;
    Chunk& chunk;
    int sounding = 0;   // samples of the current chunk that sound
    int end = -1;       // once the layer has ended: the sample after its last
};

/** One layer's wavelet cycle over a chunk, a sample per step(), so that the two layers of a voice
    run in one loop: each step hangs on the layer's previous one through a few products and sums,
    and two such chains side by side keep the processor busy where one alone would wait.
    plainSteps: each phase step as the straight formula writes it (the reference), not in the form
    with the short sample-to-sample chain. */
template <bool plainSteps>
struct WaveVoice::CycleRun
{
    const WaveVoice& voice;
    Layer& layer;
    Oscillator o; // a copy in locals: the stores into the chunk cannot change it
    const float invSlotRate, dwellFactor, blend;
    const int c0;

    CycleRun (const WaveVoice& v, Layer& l, const BlockSettings& block, int firstSample) noexcept
        : voice (v), layer (l), o (l.osc),
          invSlotRate (l.slot.sampleRate > 0.0f ? 1.0f / l.slot.sampleRate : 1.0f / (float) v.rate),
          dwellFactor (block.dwellFactor), blend (block.fluctuationBlend), c0 (firstSample)
    {
        o.startPeriod (layer.pair);
    }

    /** At each period start the countdown steps; when it has run out the pair moves on towards
        the wanted wavelet and a new dwell begins. Returns the phase carried into the period. */
    float enterPeriod (int i) noexcept
    {
        o.inCycle = true;
        const int before = o.countdown--;
        if (before <= 0)
        {
            const auto& S = layer.slot;
            o.currentIndex = o.nextIndex;
            o.nextIndex = voice.targetWavelet (layer.chunk, layer.constants, i, c0 + i);
            layer.pair.update (*S.set, o.currentIndex, o.nextIndex, S.fileFrequency, blend);
            const float cycles = layer.pair.currentPeriodLength * o.phaseIncrement * dwellFactor;
            o.countdown = o.dwellLength = cycles > 0.0f ? (cycles < 1.0e6f ? (int) cycles : 1000000) : 0;
        }
        o.startPeriod (layer.pair);
        return o.phase - 1.0f > 0.0f ? o.phase - 1.0f : 0.0f;
    }

    void step (int i) noexcept
    {
        Chunk& c = layer.chunk;
        const float carried = o.inCycle ? o.phase : enterPeriod (i);

        if constexpr (plainSteps)
        {
            const float b = (o.cyclesDone + carried) * o.perDwell;
            o.phaseIncrement = ((1.0f - b) * layer.pair.current + b * layer.pair.next) * c.ratio[i] * invSlotRate;
        }
        else
        {
            // The small products are formed first: a factor (1 + slope * ratio / rate) would round
            // away most of its small part, and the phase would sum that bias into a drifting pitch.
            const float perRate = c.ratio[i] * invSlotRate;
            const float slopeStep = o.slope * perRate, baseStep = o.base * perRate;
            o.phaseIncrement = carried * slopeStep + baseStep;
        }
        o.phase = carried + o.phaseIncrement;

        float readPhase = o.phase;
        if (! (o.phase < 1.0f))
        {
            o.inCycle = false;
            readPhase = 0.0f;
            if (! std::isfinite (o.phase))
                o.phase = 0.0f; // a broken ratio must not silence the slot for good
        }

        c.readPhase[i] = readPhase;
        c.crossfade[i] = (o.cyclesDone + carried) * o.perDwell;
        c.currentIndex[i] = o.currentIndex;
        c.nextIndex[i] = o.nextIndex;
    }

    void finish() noexcept { layer.osc = o; }
};

template <bool plainSteps>
void WaveVoice::runWaveletCycles (Layer* const* layers, int count, const BlockSettings& block, int c0) const noexcept
{
    if (count == 1)
    {
        CycleRun<plainSteps> a (*this, *layers[0], block, c0);
        for (int i = 0; i < layers[0]->sounding; ++i)
            a.step (i);
        a.finish();
        return;
    }

    CycleRun<plainSteps> a (*this, *layers[0], block, c0), b (*this, *layers[1], block, c0);
    const int na = layers[0]->sounding, nb = layers[1]->sounding;
    int i = 0;
    for (; i < na && i < nb; ++i)
    {
        a.step (i);
        b.step (i);
    }
    for (int k = i; k < na; ++k)
        a.step (k);
    for (int k = i; k < nb; ++k)
        b.step (k);
    a.finish();
    b.finish();
}

void WaveVoice::readWavelets (BankReader& reader, const Chunk& c, PanGains pan, int c0, int n) noexcept
{
    float* left = workLeft + c0;
    float* right = workRight + c0;
    auto readOne = [&] (int i) noexcept
    {
        reader.use (c.split[i], c.currentIndex[i], c.nextIndex[i]);
        const float out = reader.read (c.readPhase[i], c.crossfade[i], c.positionWeight[i], c.layerWeight[i]) * c.gain[i];
        left[i] += out * pan.left;
        right[i] += out * pan.right;
    };

    // The reads depend on nothing of the previous sample; while the wavelets stay the same (the
    // usual case) four samples are read at once.
    const Vec4 panLeft (pan.left), panRight (pan.right);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        reader.use (c.split[i], c.currentIndex[i], c.nextIndex[i]);
        if (! reader.isInUse (Int4::loadUnaligned (c.split + i), Int4::loadUnaligned (c.currentIndex + i),
                              Int4::loadUnaligned (c.nextIndex + i)))
        {
            for (int k = i; k < i + 4; ++k)
                readOne (k);
            continue;
        }
        const Vec4 out = reader.readFour (Vec4::load (c.readPhase + i), Vec4::load (c.crossfade + i),
                                          Vec4::load (c.positionWeight + i), Vec4::load (c.layerWeight + i))
                         * Vec4::load (c.gain + i);
        (Vec4::loadUnaligned (left + i) + out * panLeft).storeUnaligned (left + i);
        (Vec4::loadUnaligned (right + i) + out * panRight).storeUnaligned (right + i);
    }
    for (; i < n; ++i)
        readOne (i);
}

int WaveVoice::renderLayers (const BlockSettings& block, int start, int count) noexcept
{
    std::optional<Layer> storage[2];
    Layer* layers[2] {};
    int layerCount = 0;
    for (size_t k = 0; k < subVoices.size(); ++k)
        if (subVoices[k].isActive())
            layers[layerCount++] = &storage[k].emplace (subVoices[k], grid, block, chunks[k]);

    // The block runs in chunks: first each layer's modulation of the chunk (envelopes, LFOs,
    // ramps) and its control values, four samples at a time, then the layers' wavelet oscillators
    // side by side, which depend on their own previous sample, and then the wavelet reads. The
    // layers keep their order in every step, so the sums come out as one layer after the other.
    for (int c0 = start; c0 < start + count; c0 += chunkSize)
    {
        const int n = juce::jmin (chunkSize, start + count - c0);
        Layer* oscillating[2] {};
        int oscillatingCount = 0;
        for (int k = 0; k < layerCount; ++k)
        {
            Layer& L = *layers[k];
            if (L.end >= 0)
                continue;
            const bool steadyInputs = controllersSteady && ! L.sv.pitch.isRamping() && ! L.sv.velocity.isRamping();
            L.sounding = modulateChunk (L.sv, block, L.chunk, c0, n);
            if (! L.playable)
            {
                std::copy (L.chunk.pitch, L.chunk.pitch + L.sounding, frequency + c0);
                continue;
            }
            computeControls (L.chunk, L.constants, steadyInputs, c0, L.sounding);
            oscillating[oscillatingCount++] = &L;
        }

        if (oscillatingCount > 0)
        {
            if (referenceRendering)
                runWaveletCycles<true> (oscillating, oscillatingCount, block, c0);
            else
                runWaveletCycles<false> (oscillating, oscillatingCount, block, c0);
        }

        for (int k = 0; k < layerCount; ++k)
        {
            Layer& L = *layers[k];
            if (L.end >= 0)
                continue;
            if (L.playable)
            {
                L.slot.targetIndex = L.osc.nextIndex;
                readWavelets (L.reader, L.chunk, L.sv.pan, c0, L.sounding);
            }
            if (L.sounding < n)
                L.end = c0 + L.sounding + 1;
        }
    }

    int soundingEnd = start;
    for (int k = 0; k < layerCount; ++k)
    {
        layers[k]->osc.storeTo (layers[k]->slot);
        soundingEnd = juce::jmax (soundingEnd, layers[k]->end >= 0 ? layers[k]->end : start + count);
    }
    return soundingEnd;
}

/** The terms of the control values that depend only on the sample's own inputs (velocity,
    Ctrl 1, Ctrl 2, pitch). */
struct WaveVoice::InputTerms
{
    Vec4 pitchDepth, dynamicsDepth, gainDepth; // LFO depths, which Ctrl 1 deepens
    Vec4 pitch, velocityDynamics, ctrlDynamics, gainFactors;

    InputTerms (const ControlConstants& k, Vec4 velocity, Vec4 c1, Vec4 c2, Vec4 pitchHz) noexcept
        : pitchDepth (k.lfoRange[0] + c1 * k.lfoCtrl1Range[0]),
          dynamicsDepth (k.lfoRange[2] + c1 * k.lfoCtrl1Range[2]),
          gainDepth (k.lfoRange[3] + c1 * k.lfoCtrl1Range[3]),
          pitch (pitchHz),
          velocityDynamics (k.velocityDynamics * velocity),
          ctrlDynamics (k.ctrl1Dynamics * c1 + k.ctrl2Dynamics * c2),
          gainFactors (ControlConstants::gainFactor (k.velocityGain, velocity) * ControlConstants::gainFactor (k.ctrl1Gain, c1)
                       * ControlConstants::gainFactor (k.ctrl2Gain, c2))
    {
    }
};

/** The two dynamics layers around four samples' dynamics and the blend between them. */
struct WaveVoice::LayerTerms
{
    Vec4 lower, upper, weight;

    LayerTerms (const ControlConstants& k, const InputTerms& t, Vec4 eDynamics, Vec4 oDynamicsShape) noexcept
    {
        const Vec4 zero (0.0f), one (1.0f);
        auto unit = [zero, one] (Vec4 v) noexcept { return min (max (v, zero), one); };

        // Dynamics, the last step limited to 0..0.999, picks the two layers around it.
        Vec4 d = unit (eDynamics * k.dynamicsWeight + k.dynamics);
        d = unit (d + oDynamicsShape * t.dynamicsDepth);
        d = unit (d + t.velocityDynamics);
        d = min (max (d + t.ctrlDynamics, zero), Vec4 (0.999f));
        const Vec4 y = d * k.lastLayer;
        lower = toFloat (truncateToInt (y));
        upper = min (lower + one, k.lastLayer);
        weight = y - lower;
    }
};

namespace
{
/** True when values[0..n) are all equal; may say false for equal ones when n is not a multiple
    of four (it compares the padding after the end too). */
bool holdsStill (const float* values, int n) noexcept
{
    const Vec4 first (values[0]);
    Mask4 equal = Vec4::load (values) == first;
    for (int i = 4; i < n; i += 4)
        equal = equal & (Vec4::load (values + i) == first);
    return allLanes (equal);
}
} // namespace

void WaveVoice::computeControls (Chunk& c, const ControlConstants& k, bool steadyInputs, int c0, int n) noexcept
{
    // Steady inputs (the usual case): their terms are the same for the whole chunk.
    const InputTerms steady (k, Vec4 (c.velocity[0]), Vec4 (ctrl1[c0]), Vec4 (ctrl2[c0]), Vec4 (c.pitch[0]));
    if (! steadyInputs)
    {
        computeControlsOf<false, false> (c, k, steady, c0, n);
        return;
    }

    // With no dynamics LFO (the default) and the dynamics envelope resting (the sustain), the
    // layers are the same for the whole chunk: worked out once, to the bit what every sample
    // would give.
    if (steady.dynamicsDepth[0] == 0.0f && holdsStill (c.eDynamics, n))
        computeControlsOf<true, true> (c, k, steady, c0, n);
    else
        computeControlsOf<true, false> (c, k, steady, c0, n);
}

template <bool steadyInputs, bool steadyLayers>
void WaveVoice::computeControlsOf (Chunk& c, const ControlConstants& k, const InputTerms& steady, int c0, int n) noexcept
{
    const Vec4 zero (0.0f), one (1.0f);
    const LayerTerms steadyLayerTerms (k, steady, Vec4 (c.eDynamics[0]), Vec4 (c.oDynamics[0]));
    PositionByFrequency::Reader positions (positionByFrequency);

    for (int i = 0; i < n; i += 4)
    {
        const int j = c0 + i;
        const InputTerms t = steadyInputs ? steady
                                          : InputTerms (k, Vec4::load (c.velocity + i), Vec4::loadUnaligned (ctrl1 + j),
                                                        Vec4::loadUnaligned (ctrl2 + j), Vec4::load (c.pitch + i));
        const Vec4 oPitch = Vec4::load (c.oPitch + i) * t.pitchDepth;

        // Divided, not multiplied by a reciprocal: the pitch must not pick up a rounding bias,
        // which the wavelet phase would sum up over a long note.
        const Vec4 ratio = (one + (one - Vec4::load (c.ePitch + i)) * k.pitchWeight) * (one + oPitch) * t.pitch / k.fileFrequency;
        ratio.store (c.ratio + i);
        // The play frequency goes straight to the voice's frequency row, past the end of the
        // sounding samples not even by one (the sample after them may hold the release's last).
        const Vec4 playFrequency = k.fileFrequency * ratio;
        if (i + 4 <= n)
            playFrequency.storeUnaligned (frequency + j);
        else
            for (int q = 0; q < n - i; ++q)
                frequency[j + q] = playFrequency[q];

        const LayerTerms layers = steadyLayers ? steadyLayerTerms
                                               : LayerTerms (k, t, Vec4::load (c.eDynamics + i), Vec4::load (c.oDynamics + i));
        layers.weight.store (c.layerWeight + i);
        ((one - Vec4::load (c.oGain + i) * t.gainDepth) * Vec4::load (c.eGain + i) * t.gainFactors).store (c.gain + i);

        // File position from the play frequency; the first and the last position use one file.
        const Vec4 p = min (max (positions.positionsFor (playFrequency), zero), k.lastPosition);
        const Int4 positionLower = truncateToInt (p);
        const Mask4 single = (p == zero) | (p >= k.lastPosition);
        (p - toFloat (positionLower)).store (c.positionWeight + i);
        const Int4 positionUpper = positionLower + Int4 (1) + Int4 (single.m); // a single file: the same twice
        const Int4 split = positionLower + shiftLeft<8> (positionUpper)
                           + shiftLeft<16> (truncateToInt (layers.lower)) + shiftLeft<24> (truncateToInt (layers.upper));
        split.storeUnaligned (c.split + i);
    }
}

} // namespace dolm
