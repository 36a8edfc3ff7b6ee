#pragma once

#include "bank/WaveletBank.h"
#include "dsp/LinearRamp.h"
#include "params/ParameterTable.h"
#include "voice/BreathAndBody.h"
#include "voice/LegatoVoice.h"
#include "voice/LfoCoefficientTable.h"
#include "voice/RandomSource.h"
#include "voice/SubVoice.h"
#include "voice/VoiceScratch.h"

#include <array>
#include <memory>

namespace dolm
{
class WaveSynth;
class BankReader;
struct CycleFrequencies;

/** One sung note: a pitch-synchronous wavelet oscillator with one or two unison layers
    (SubVoices, "Num Voices"), followed by breath noise and the pitch-tracking "Body" filter.

    Each layer plays single recorded periods cyclically at the wanted frequency and every few
    dozen cycles crossfades to the next wavelet along the vowel axis, blending the two file
    positions around the pitch and the two dynamics layers around the dynamics (WaveletBank).

    Threads: built on the message thread when the singer material is loaded; every other call
    comes from the synthesiser under its lock on the audio thread. Nothing here allocates after
    construction. Blocks are limited to maxBlockSize samples (start + count, since the scratch
    arrays are indexed by the sample position within the output buffer); the scratch is the
    synthesiser's, shared by all of its voices. */
class WaveVoice : public LegatoVoice
{
public:
    static constexpr int maxBlockSize = VoiceScratch::maxBlockSize;

    /** Samples between two evaluations of the slow modulation (envelopes, LFOs, Body filter);
        straight lines in between. 32 samples (0.7 ms at 48 kHz) keep the sung pitch within
        0.35 cent of the rendering at every sample and the sound within -75 dB of it; at 48 the
        pitch strays more than half a cent. */
    static constexpr int defaultControlInterval = 32;

    /** The voice copies its two reference slots from `bank` and keeps references to everything
        else (the bank's slot records among them); all of them must outlive it. */
    WaveVoice (const WaveletBank& bank, const PlainValues& parameters, WaveSynth& synth,
               LfoCoefficientTable& lfoTable);
    ~WaveVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** A block in two halves, so that the synthesiser can run the filters of four voices side by
        side: first the layers, summed into the scratch's work lane `lane` (0..3), which returns
        the filter lane to hand to BreathAndBody::processLanes (count 0: nothing sounds). The
        voice's note ends in this call if its last layer ends in the block. */
    BreathAndBody::Lane renderLayersInto (int lane, int startSample, int numSamples) noexcept;
    void setCurrentPlaybackSampleRate (double newRate) override;

    void legatoNoteChange (int midiNote, float velocity) override;
    bool isNoteReleased() const noexcept override { return released; }
    int getCurrentNote() const noexcept override { return currentNote; }
    void tuningChanged() noexcept override;
    void setIntonation (float cents, int glideSamples) noexcept override;

    /** "Random pan" starts on the same side again and every slot's wavelet oscillator starts
        from its first wavelet, as in a fresh voice. */
    void forgetHistory() noexcept override;

    //==============================================================================
    // Inspection (tests, benchmarks).
    int getSubVoiceCount() const noexcept { return subVoiceCount; }
    const SubVoice& getSubVoice (int k) const noexcept { return subVoices[(size_t) (k & 1)]; }
    double getPlaybackRate() const noexcept { return rate; }
    /** The pure-intonation offset in cents the voice is at or gliding towards. */
    float getIntonationTarget() const noexcept { return intonation.getTarget(); }

    /** 1 evaluates the modulation at every sample. Takes effect at the next control point. */
    void setControlInterval (int samples) noexcept { controlInterval = juce::jlimit (1, 256, samples); }

    /** The rendering every speed-up is measured against: the modulation evaluated at every
        sample and each wavelet phase step computed by its straight formula. */
    void setReferenceRendering (bool shouldUseReference) noexcept
    {
        referenceRendering = shouldUseReference;
        setControlInterval (shouldUseReference ? 1 : defaultControlInterval);
    }

private:
    static constexpr int chunkSize = VoiceChunk::size;
    using Chunk = VoiceChunk;
    struct NoteStart;
    struct BlockSettings;
    struct ControlConstants;
    struct InputTerms;
    struct LayerTerms;
    struct Oscillator;
    struct Layer;
    template <bool plainSteps>
    struct CycleRun;

    void updateSubVoiceCount (int count) noexcept;
    /** Every slot's wavelet oscillator back at its first wavelet, at the current rate. */
    void restartSlots() noexcept;
    void startSubVoice (int k, const NoteStart&) noexcept;
    BlockSettings readBlockSettings() const noexcept;
    /** Pitch-wheel ratio (times the pure-intonation offset) and Ctrl 1 / Ctrl 2 for every sample
        of the block. */
    void fillControllerRamps (int start, int end) noexcept;
    /** Adds the sounding layers into the work buffer; returns the end of their sounding part
        (start + count, or the sample after the one on which the last gain envelope ended). */
    int renderLayers (const BlockSettings&, int start, int count) noexcept;
    void startControl (SubVoice&) noexcept;
    void beginControlInterval (SubVoice&, const BlockSettings&) noexcept;
    /** Envelopes, LFO shapes and ramps of one chunk; returns how many of its samples sound. */
    int modulateChunk (SubVoice&, const BlockSettings&, Chunk&, int c0, int n) noexcept;
    static void writeLines (Chunk&, int i, int first, int count, Vec4 envelopeFrom, Vec4 envelopeStep, Vec4 lfoFrom, Vec4 lfoStep) noexcept;
    static void writeValues (Chunk&, int i, Vec4 envelope, Vec4 lfo) noexcept;
    /** The wavelet oscillators of `count` (1 or 2) layers over a chunk, side by side. */
    template <bool plainSteps>
    void runWaveletCycles (Layer* const* layers, int count, const BlockSettings&, int c0) const noexcept;
    /** The wavelet the vowel position of chunk sample i (buffer sample j) asks for. */
    int targetWavelet (const Chunk&, const ControlConstants&, int i, int j) const noexcept;
    void readWavelets (BankReader&, const Chunk&, PanGains, int c0, int n) noexcept;
    /** Per-sample control values of a chunk; steadyInputs: velocity, pitch, wheel and Ctrl 1 / 2
        hold still over it. */
    void computeControls (Chunk&, const ControlConstants&, bool steadyInputs, int start, int count) noexcept;
    /** steady: the input terms of the chunk's first sample (all of its samples' when
        steadyInputs). */
    template <bool steadyInputs, bool steadyLayers>
    void computeControlsOf (Chunk&, const ControlConstants&, const InputTerms& steady, int start, int count) noexcept;

    const PlainValues& params;
    WaveSynth& synth;
    LfoCoefficientTable& lfoTable;

    double rate = 44100.0;
    int currentNote = -1;
    double noteHz = 440.0;  // the tuning's frequency of currentNote when it was last read
    bool freshNote = false; // started and not yet rendered
    bool released = false;
    int subVoiceCount = 1;
    bool randomPanToggle = false;
    int controlInterval = defaultControlInterval;
    bool controllersSteady = false; // this block's wheel and Ctrl 1 / 2 hold still
    bool referenceRendering = false;

    LinearRamp<float> bendRamp;  // pitch wheel, -1..1
    LinearRamp<float> ctrl1Ramp; // 0..1
    LinearRamp<float> ctrl2Ramp; // 0..1
    LinearRamp<float> intonation; // pure intonation, cents

    std::array<SubVoice, 2> subVoices;
    const WaveletSlotGrid& grid;              // the bank's slot records
    std::array<WaveletSlot, 2> references {}; // each layer's reference slot, with its playback state
    const PositionByFrequency& positionByFrequency;

    // The synthesiser's block scratch (VoiceScratch), maxBlockSize samples each.
    VoiceScratch& scratch;
    float* const bendRatio;
    float* const ctrl1;
    float* const ctrl2;
    Chunk* const chunks; // one per layer
    // The work lane of the block being rendered.
    float* frequency = nullptr;
    float* workLeft = nullptr;
    float* workRight = nullptr;

    BreathAndBody filters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveVoice)
};
} // namespace dolm
