#pragma once

// The processor's algorithmic reverb: crossfading pre-delay, pre-EQ, two early-reflection
// multi-tap groups, an allpass diffuser, damped comb lines and one modulated comb per side, a
// second allpass, post-EQ, early/late mix and width. Every stage works on four lanes; the left
// and right signals are spread over two lanes each. The output replaces the input: it is the
// reverb return only, with no dry signal.
//
// Threads:
//  - constructor, prepare(), applySettings(), getSettings(): message thread. prepare() runs
//    while processing is stopped; applySettings() may run at any time.
//  - process(), setDecayTimeTarget(), setWidthTarget() and the inspection getters: audio thread.
// Settings published on the message thread reach the audio thread at the start of its next
// block, all of them together. Nothing allocates after prepare().

#include "dsp/EqBand4.h"
#include "dsp/LinearRamp.h"
#include "platform/MemoryArena.h"
#include "reverb/EarlyReflections.h"
#include "reverb/ModCombLine4.h"
#include "reverb/ReverbConfigurations.h"
#include "reverb/ReverbSettings.h"
#include "reverb/SettingsMailbox.h"

namespace dolm
{
class QuadReverb
{
public:
    static constexpr int rampLength = 256;
    static constexpr int combsPerSide = ReverbTypeConfig::maxCombs;

    QuadReverb();

    //==============================================================================
    // Message thread.

    /** Builds the network for max(44100, hostRate). A repeated call at the same working rate
        does nothing; a new rate reallocates the lines and clears the tail. */
    void prepare (double hostRate);

    /** Ends every glide at its target: the settings published last, the decay time and width
        targets, the EQ bands and the pre-delay take effect at once, with their coefficients.
        For the start of playback (prepareToPlay), where there is no tail to glide under: the
        first blocks then run the settled path. A change of configuration clears the lines.
        Processing must be stopped meanwhile. */
    void settle() noexcept;

    /** The working rate, or 0 before the first prepare(). */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Publishes new settings (clamped to their ranges) for the audio thread's next block. */
    void applySettings (const ReverbSettings& settings);

    /** The settings last published. */
    ReverbSettings getSettings() const { return mailbox.latest(); }

    //==============================================================================
    // Audio thread.

    /** Decay time of the late field in seconds (a 256-sample glide; 0 acts as 0.001 s). */
    void setDecayTimeTarget (float seconds) noexcept;

    /** Stereo width 0..1 (a 256-sample glide). */
    void setWidthTarget (float width) noexcept;

    /** Silences the tail: every line, the damping and EQ filter states. Settings, glides and
        the modulation phases stay. Allocates nothing. */
    void clear() noexcept;

    /** As at the start of playback: the tail silenced, every glide ended at its target (as
        settle()) and the modulation back at its first phase, so that what follows depends only
        on the input, the settings and the rate. Allocates nothing; process() must not run
        meanwhile. */
    void reset() noexcept;

    /** The modulation back at its first phase while the tail rings on: each modulated comb's
        output crossfades from the old phase to the new one over restartFadeSeconds, so nothing
        jumps. The tail, the settings and the glides stay. Allocates nothing. */
    void restartModulation() noexcept;
    static constexpr float restartFadeSeconds = 0.05f;

    /** Replaces both channels with the reverb return. Any block length. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** With the shortcuts on (the default), samples on which no setting glides skip every
        per-sample check and run the lines a block at a time. The output is the same either
        way; off is for comparison. */
    void setIdleShortcuts (bool enabled) noexcept { idleShortcuts = enabled; }

    int getAppliedConfiguration() const noexcept { return appliedTypeIndex; }
    const EqBand4& getPreEq() const noexcept { return preEq; }
    const EqBand4& getPostEq() const noexcept { return postEq; }
    const PreDelay4& getPreDelay() const noexcept { return preDelay; }
    const LinearRamp<float>& getWidthRamp() const noexcept { return width; }
    const LinearRamp<float>& getDecayTimeRamp() const noexcept { return decayTime; }
    const LinearRamp<float>& getPreDelayRamp() const noexcept { return preDelayMs; }

private:
    void takeNewSettings() noexcept;
    int samplesUntilSettled() const noexcept;
    void processGliding (float* left, float* right, int n) noexcept;
    void processSettled (float* left, float* right, int n) noexcept;
    void preprocessChunk (const float* left, const float* right, int n) noexcept;
    void applyConfiguration (int index) noexcept;
    void clearLines() noexcept;
    void startPendingPreDelayChange() noexcept;
    void updateEqBands() noexcept;
    void updateFeedbackGains() noexcept;
    void updateDamping() noexcept;
    void updatePhaseIncrements() noexcept;
    void updateDepths() noexcept;
    void updateLeftErGains (float currentWidth) noexcept;
    Vec4 seconds (const ReverbTypeConfig::Lanes& lanes) const noexcept;

    double sampleRate = 0.0;
    float rate = 48000.0f;

    SineTable sineTable;
    MemoryArena lineMemory; // every line's frames; declared before the lines, so it outlives them
    PreDelay4 preDelay;
    EarlyReflections earlyReflections;
    Vec4 erGainLeft[ReverbTypeConfig::maxErTaps], erGainRight[ReverbTypeConfig::maxErTaps];
    Allpass4 allpass1, allpass2;
    CombLine4 combsLeft[combsPerSide], combsRight[combsPerSide];
    int combCount = 5;
    ModCombLine4 modLeft { sineTable }, modRight { sineTable };
    EqBand4 preEq, postEq;
    Vec4 lateScale;

    int typeIndex = 0, appliedTypeIndex = 0;

    LinearRamp<float> preDelayMs { 0.01f }, decayTime { 1.3f }, dampingHz { 0.8f }, width { 0.7f },
                      modRateHz { 0.2f }, modDepth { 0.25f }, diffusion { 1.0f }, erLateMix { 0.5f };

    // EQ settings as requested and as last handed to the bands.
    ReverbEqSettings preEqRequested, postEqRequested, preEqApplied, postEqApplied;

    SettingsMailbox<ReverbSettings> mailbox;

    // Settled processing: stage by stage over chunks of this many samples.
    static constexpr int chunkLength = 256;
    bool idleShortcuts = true;
    Vec4 chunkInput[chunkLength], chunkEarly[chunkLength], chunkMixLeft[chunkLength], chunkMixRight[chunkLength],
         chunkLateLeft[chunkLength], chunkLateRight[chunkLength];
};
} // namespace dolm
