/*
 * Runs the four-lane reverb network and keeps its coefficients in step with the settings. Settings
 * are sanitised on the message thread and published through the mailbox; at the start of each
 * block takeNewSettings() turns them into ramp targets, EQ requests and a configuration index.
 * applyConfiguration() places every tap from the configuration table and clears the lines, and the
 * update functions rebuild gains, damping, LFO rates and depths from the ramps' current values.
 * process() splits each block into a per-sample gliding part, run while anything still ramps, and
 * a settled part that runs stage by stage over chunks. prepare() must have allocated the lines
 * first; until then process() and settle() return at once.
 */
#include "reverb/QuadReverb.h"

#include "dsp/RampStep.h"
#include "dsp/ToneFilters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace dolm
{
namespace
{
    // A NaN would pass through std::clamp unchanged, so any non-finite value becomes the fallback
    // instead of being clamped.
    float clampFinite (float v, float lo, float hi, float fallback) noexcept
    {
        return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback;
    }

    ReverbEqSettings sanitised (ReverbEqSettings eq) noexcept
    {
        eq.frequency = clampFinite (eq.frequency, 20.0f, 20000.0f, 1000.0f);
        eq.q = clampFinite (eq.q, 0.1f, 5.0f, 0.1f);
        eq.gainDecibels = clampFinite (eq.gainDecibels, -16.0f, 16.0f, 0.0f);
        // An out-of-range filter type falls back to 0, so the bands' setType() only ever receives
        // a type in [0, numEqTypes).
        eq.type = (eq.type >= 0 && eq.type < numEqTypes) ? eq.type : 0;
        return eq;
    }

    ReverbSettings sanitised (ReverbSettings s) noexcept
    {
        // The 300 ms ceiling fits inside the 0.31 s pre-delay line that prepare() allocates at any
        // rate.
        s.preDelayMs = clampFinite (s.preDelayMs, 0.0f, 300.0f, 0.0f);
        s.dampingHz = clampFinite (s.dampingHz, 0.0f, 20000.0f, 20000.0f);
        s.diffusion = clampFinite (s.diffusion, 0.0f, 1.0f, 1.0f);
        s.width = clampFinite (s.width, 0.0f, 1.0f, 0.7f);
        s.modRateHz = clampFinite (s.modRateHz, 0.0f, 10.0f, 0.2f);
        s.modDepth = clampFinite (s.modDepth, 0.0f, 1.0f, 0.0f);
        s.erLateMix = clampFinite (s.erLateMix, 0.0f, 1.0f, 0.5f);
        s.preEq = sanitised (s.preEq);
        s.postEq = sanitised (s.postEq);
        // Keeps the index handed to reverbConfiguration() within [0, numReverbConfigurations).
        s.configuration = (s.configuration >= 0 && s.configuration < numReverbConfigurations) ? s.configuration : 0;
        return s;
    }

    // Rounds up so that a delay of exactly `seconds` fits: 0.1 s at 44100 Hz gives 4410 frames,
    // and 0.196006 s at 48000 Hz (9408.288) gives 9409.
    int framesFor (double seconds, double rate) noexcept { return (int) std::ceil (seconds * rate); }

    /** The moving tap's largest distance behind the fixed one, in seconds, at full depth. */
    constexpr float deepestModulation = 0.015f;

    /** The longest fixed delay of a modulated comb in any configuration, in seconds. */
    double longestModulatedDelay() noexcept
    {
        // Starts at 0 and scans every lane of every configuration, so the modulated lines fit
        // whichever configuration is chosen later.
        float longest = 0.0f;
        for (int i = 0; i < numReverbConfigurations; ++i)
            for (float seconds : reverbConfiguration (i).modDelay)
                longest = std::max (longest, seconds);
        return longest;
    }

    // Combined with each configuration's outScale, this inverts lanes 1 and 3 of the late output
    // before the pairs are summed.
    const Vec4 lateSigns { 1.0f, -1.0f, 1.0f, -1.0f };
} // namespace

// Only publishes; nothing reaches the ramps or lines until prepare() or process() takes the
// settings.
QuadReverb::QuadReverb()
{
    // The initial settings match the ramps' initial values, so the first block changes nothing
    // until a preset is applied.
    applySettings (ReverbSettings {});
}

void QuadReverb::applySettings (const ReverbSettings& settings)
{
    // The whole sanitised struct is published at once, so the audio thread never sees half of one
    // update.
    mailbox.publish (sanitised (settings));
}

void QuadReverb::setDecayTimeTarget (float seconds) noexcept
{
    // A non-finite target is ignored and the previous target stays; finite ones are clamped to [0,
    // 60] s.
    if (std::isfinite (seconds))
        decayTime.setTarget (std::clamp (seconds, 0.0f, 60.0f), rampLength);
}

void QuadReverb::setWidthTarget (float newWidth) noexcept
{
    if (std::isfinite (newWidth))
        width.setTarget (std::clamp (newWidth, 0.0f, 1.0f), rampLength);
}

Vec4 QuadReverb::seconds (const ReverbTypeConfig::Lanes& lanes) const noexcept
{
    // Converts per-lane seconds to samples at the current rate, e.g. 0.01 s at 48000 Hz gives 480
    // samples, so `rate` must be set before any call.
    return Vec4 (lanes[0], lanes[1], lanes[2], lanes[3]) * Vec4 (rate);
}

//==============================================================================
void QuadReverb::prepare (double hostRate)
{
    const double newRate = workingSampleRate (hostRate);
    if (newRate == sampleRate)
        return;

    // The lines' memory goes back first; until they all have new memory the reverb counts as
    // unprepared.
    sampleRate = 0.0;
    // sampleRate is 0 while the arena is released and refilled, which makes process() and settle()
    // return early.
    lineMemory.release();

    preDelay.allocate (framesFor (0.31, newRate), lineMemory);
    // The early reflections get their own memory rather than frames from the arena.
    earlyReflections.allocate (framesFor (0.08, newRate));
    allpass1.allocate (framesFor (0.1, newRate), lineMemory);
    allpass2.allocate (framesFor (0.1, newRate), lineMemory);
    // One frame beyond the longest comb delay (0.196006 s), so its whole part fits at any rate.
    const int combFrames = framesFor (0.196006, newRate) + 1;
    for (int k = 0; k < combsPerSide; ++k)
    {
        combsLeft[k].allocate (combFrames, lineMemory);
        combsRight[k].allocate (combFrames, lineMemory);
    }
    // The moving tap reads the fixed delay plus the deepest modulation and one frame more;
    // nothing longer, so that the lines stay small enough for the cache.
    const int modFrames = framesFor (longestModulatedDelay() + deepestModulation, newRate) + 2;
    modLeft.allocate (modFrames, lineMemory);
    modRight.allocate (modFrames, lineMemory);

    // Set only after every line has its frames, so a non-zero sampleRate means the network is
    // allocated.
    sampleRate = newRate;
    rate = (float) newRate;

    // Fixed second-allpass delays, e.g. 0.00938 s × 48000 = 450.24 samples, with coefficients of
    // alternating sign per lane.
    allpass2.setDelay (Vec4 (0.00938f, 0.011f, 0.00938f, 0.011f) * Vec4 (rate));
    allpass2.setCoefficient (Vec4 (-0.6f, 0.6f, -0.6f, 0.6f));
    preEq.setSampleRate (rate);
    postEq.setSampleRate (rate);

    // Processing is stopped, so this thread may take the reader's side for once.
    takeNewSettings();

    // The lines are fresh, so the pre-delay jumps straight to its target instead of crossfading.
    preDelayMs.reset (preDelayMs.getTarget());
    preDelay.setDelayImmediately (Vec4 (preDelayMs.getTarget() * 0.001f * rate));

    // The rate changed, so taps, feedback gains, damping, LFO increments and depths are all
    // rebuilt from the current ramp values.
    applyConfiguration (typeIndex);
    updateDamping();
    updatePhaseIncrements();
    updateDepths();
}

void QuadReverb::settle() noexcept
{
    if (sampleRate <= 0.0)
        return;

    takeNewSettings();
    // A different configuration clears every line as it places the new taps.
    if (typeIndex != appliedTypeIndex)
        applyConfiguration (typeIndex);

    // Once every ramp sits at its target, samplesUntilSettled() can report no remaining glide and
    // process() takes the settled path.
    for (auto* ramp : { &preDelayMs, &decayTime, &dampingHz, &width, &modRateHz, &modDepth, &diffusion, &erLateMix })
        ramp->reset (ramp->getTarget());
    preDelay.setDelayImmediately (Vec4 (preDelayMs.getTarget() * 0.001f * rate));

    updateEqBands();
    preEq.jumpToTargets();
    postEq.jumpToTargets();

    // These read getCurrent(), so they run only after the ramps above have been reset.
    updateFeedbackGains();
    updateDamping();
    updatePhaseIncrements();
    updateDepths();
    updateLeftErGains (width.getCurrent());
}

void QuadReverb::takeNewSettings() noexcept
{
    ReverbSettings s;
    // Nothing new leaves every target as it was; a width sent here replaces one from
    // setWidthTarget(), whichever came last.
    if (! mailbox.fetchIfNew (s))
        return;

    preDelayMs.setTarget (s.preDelayMs, rampLength);
    diffusion.setTarget (s.diffusion, rampLength);
    width.setTarget (s.width, rampLength);
    dampingHz.setTarget (s.dampingHz, rampLength);
    modRateHz.setTarget (s.modRateHz, rampLength);
    modDepth.setTarget (s.modDepth, rampLength);
    erLateMix.setTarget (s.erLateMix, rampLength);
    // EQ requests are only recorded here; updateEqBands() hands them to the bands.
    preEqRequested = s.preEq;
    postEqRequested = s.postEq;
    // Applied by the caller, which compares it with appliedTypeIndex.
    typeIndex = s.configuration;
}

//==============================================================================
void QuadReverb::applyConfiguration (int index) noexcept
{
    // Set first because updateLeftErGains() below reads the configuration through
    // appliedTypeIndex.
    appliedTypeIndex = index;
    const auto& c = reverbConfiguration (index);

    // Clearing first lets every tap be placed relative to the fresh write index.
    clearLines();

    // Relies on erTapCount being at most maxErTaps, the array's size.
    Vec4 erDelays[ReverbTypeConfig::maxErTaps];
    for (int j = 0; j < c.erTapCount; ++j)
    {
        erDelays[j] = seconds (c.erDelay[(size_t) j]);
        const auto& g = c.erGain[(size_t) j];
        // The right gains come straight from the table; the left gains are derived from them
        // according to the width.
        erGainRight[j] = Vec4 (g[0], g[1], g[2], g[3]);
    }
    earlyReflections.setTaps (erDelays, c.erTapCount);
    updateLeftErGains (width.getCurrent());

    // Negative delays in the table are raised to 0.
    allpass1.setDelay (max (seconds (c.allpass1Delay), Vec4 (0.0f)));
    const auto& ap = c.allpass1Coefficient;
    allpass1.setCoefficient (Vec4 (ap[0], ap[1], ap[2], ap[3]));

    // Only the first combCount combs per side are processed; the rest are still cleared but not
    // used.
    combCount = c.combCount;
    for (int k = 0; k < combCount; ++k)
    {
        combsLeft[k].setDelay (seconds (c.combDelayLeft[(size_t) k]));
        combsRight[k].setDelay (seconds (c.combDelayRight[(size_t) k]));
    }
    // Both sides share the fixed delay; they differ through their LFO rate and depth offsets.
    modLeft.setDelay (seconds (c.modDelay));
    modRight.setDelay (seconds (c.modDelay));
    lateScale = Vec4 (c.outScale) * lateSigns;

    // Feedback gains depend on the delays just set, so this must follow them.
    updateFeedbackGains();

    // Filter states are zeroed, then the coefficients jump to their targets, leaving no EQ glide
    // over the cleared lines.
    preEq.reset();
    postEq.reset();
    preEq.jumpToTargets();
    postEq.jumpToTargets();
}

void QuadReverb::clearLines() noexcept
{
    // Only the delay memory is cleared; the EQ states, ramps and LFO phases stay.
    preDelay.clear();
    earlyReflections.clear();
    allpass1.clear();
    allpass2.clear();
    for (int k = 0; k < combsPerSide; ++k)
    {
        combsLeft[k].clear();
        combsRight[k].clear();
    }
    modLeft.clear();
    modRight.clear();
}

void QuadReverb::clear() noexcept
{
    clearLines();
    preEq.reset();
    postEq.reset();
}

void QuadReverb::reset() noexcept
{
    // settle() may apply a new configuration, which clears the lines again; the LFOs restart last,
    // after everything else is settled.
    clear();
    settle();
    modLeft.restartModulation();
    modRight.restartModulation();
}

void QuadReverb::restartModulation() noexcept
{
    // 0.05 s at 48000 Hz is 2400 samples; at least 1 even at very low rates.
    const int fade = std::max (1, (int) std::lround (restartFadeSeconds * rate));
    modLeft.restartModulationSmoothly (fade);
    modRight.restartModulationSmoothly (fade);
}

void QuadReverb::startPendingPreDelayChange() noexcept
{
    // Runs only when the pre-delay ramp has a new target and no crossfade is running, so a change
    // made during a crossfade waits for a later block.
    if (! preDelayMs.isRamping() || preDelay.isCrossfading())
        return;

    const float target = preDelayMs.getTarget();
    // The ramp jumps to its target because the line's crossfade does the gliding; this is also why
    // samplesUntilSettled() leaves preDelayMs out.
    preDelayMs.reset (target);
    preDelay.startCrossfade (Vec4 (target * 0.001f * rate));
}

void QuadReverb::updateEqBands() noexcept
{
    // Calls a band's setter only for values that differ from those last handed to it; bypass is
    // compared with the band's own state instead.
    const auto update = [] (EqBand4& band, const ReverbEqSettings& requested, ReverbEqSettings& applied)
    {
        if (requested.type != applied.type)
        {
            applied.type = requested.type;
            band.setType (requested.type);
        }
        if (requested.bypass != band.isBypassed())
            band.setBypass (requested.bypass);
        applied.bypass = requested.bypass;

        // The assignment inside the call records the value as applied.
        if (requested.frequency != applied.frequency)
            band.setFrequency (applied.frequency = requested.frequency);
        if (requested.q != applied.q)
            band.setQ (applied.q = requested.q);
        if (requested.gainDecibels != applied.gainDecibels)
            band.setGainDecibels (applied.gainDecibels = requested.gainDecibels);
    };

    update (preEq, preEqRequested, preEqApplied);
    update (postEq, postEqRequested, postEqApplied);
}

//==============================================================================
void QuadReverb::updateFeedbackGains() noexcept
{
    // Each comb's feedback gain is 10^(-3 × delay / T), which gives 60 dB of decay after T
    // seconds: a 0.03 s delay with T = 1.5 s gives 10^-0.06 ≈ 0.871.
    const float t = std::max (decayTime.getCurrent(), 0.001f);
    const Vec4 scale = fastLog4 (Vec4 (10.0f));
    const Vec4 perSecond = Vec4 (-3000.0f) / Vec4 (t * 1000.0f);
    const Vec4 fs (rate);

    const auto gainFor = [&] (Vec4 delaySamples) { return fastExp4 (scale * (delaySamples / fs) * perSecond); };

    for (int k = 0; k < combsPerSide; ++k)
    {
        combsLeft[k].feedback.gain = gainFor (combsLeft[k].getDelay());
        combsRight[k].feedback.gain = gainFor (combsRight[k].getDelay());
    }
    modLeft.feedback.gain = gainFor (modLeft.getDelay());
    modRight.feedback.gain = gainFor (modRight.getDelay());
}

void QuadReverb::updateDamping() noexcept
{
    // Forms the pole p = c - sqrt(c² - 1) with c = 2 - cos(omega) of a one-pole lowpass; at 0 Hz,
    // omega = 0, c = 1 and p = 1, so onePlusK becomes 0.
    const float wholeRate = std::trunc (rate);
    const Vec4 omega (6.28318531f * dampingHz.getCurrent() / wholeRate);
    const Vec4 c = Vec4 (2.0f) - fastSinCos4 (omega).cos;
    const Vec4 p = c - sqrt (c * c - Vec4 (1.0f));
    const Vec4 k = -p;
    const Vec4 onePlusK = Vec4 (1.0f) + k;

    const auto set = [&] (CombFeedback4& f) { f.k = k; f.onePlusK = onePlusK; };
    for (int i = 0; i < combsPerSide; ++i)
    {
        set (combsLeft[i].feedback);
        set (combsRight[i].feedback);
    }
    set (modLeft.feedback);
    set (modRight.feedback);
}

void QuadReverb::updatePhaseIncrements() noexcept
{
    // The increment in table entries is Hz × 65536 / rate: 0.2 Hz at 48000 Hz gives about 0.273
    // per sample. The per-lane offsets of up to ±0.02 Hz keep the eight LFOs apart.
    const Vec4 r (modRateHz.getCurrent());
    const Vec4 scale ((float) SineTable::size / rate);
    modLeft.setPhaseIncrement ((r + Vec4 (-0.02f, -0.01f, 0.0f, 0.01f)) * scale);
    modRight.setPhaseIncrement ((r + Vec4 (0.01f, 0.0f, -0.01f, -0.02f)) * scale);
}

void QuadReverb::updateDepths() noexcept
{
    // Depth in samples is 0.015 × rate × modDepth: 0.25 at 48000 Hz gives 180 samples, less the
    // small per-lane offsets.
    const Vec4 d (deepestModulation * rate * modDepth.getCurrent());
    modLeft.setDepth (d + Vec4 (-0.05f, -0.03f, 0.0f, -0.02f));
    modRight.setDepth (d + Vec4 (-0.02f, 0.0f, -0.03f, -0.05f));
}

void QuadReverb::updateLeftErGains (float w) noexcept
{
    // The exponent 0.115129255 × dB equals a gain of 10^(dB/20); the dB interpolates from 1 dB at
    // width 0 to the table's value at width 1.
    const auto& c = reverbConfiguration (appliedTypeIndex);
    const Vec4 wv (w), rest (1.0f - w);
    for (int j = 0; j < earlyReflections.getTapCount(); ++j)
    {
        const auto& db = c.erWidthDb[(size_t) j];
        const Vec4 dB (db[0], db[1], db[2], db[3]);
        erGainLeft[j] = erGainRight[j] * fastExp4 (Vec4 (0.115129255f) * (dB * wv + rest));
    }
}

//==============================================================================
void QuadReverb::process (float* left, float* right, int numSamples) noexcept
{
    // When unprepared or given an empty block, the buffers are left as they are.
    if (sampleRate <= 0.0 || numSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // All parameter work happens before the first sample, in this order: settings, configuration
    // (which clears the lines), pre-delay crossfade, EQ bands.
    takeNewSettings();
    if (typeIndex != appliedTypeIndex)
        applyConfiguration (typeIndex);
    startPendingPreDelayChange();
    updateEqBands();

    // With a 512-sample block and 100 samples of glide left, 100 samples run per sample and 412
    // run in chunks; with the shortcuts off, the whole block glides.
    const int gliding = idleShortcuts ? std::min (numSamples, samplesUntilSettled()) : numSamples;
    processGliding (left, right, gliding);
    processSettled (left + gliding, right + gliding, numSamples - gliding);
}

int QuadReverb::samplesUntilSettled() const noexcept
{
    // Settled means both EQs and every ramp that drives a coefficient have finished.
    int n = std::max (preEq.samplesUntilSettled(), postEq.samplesUntilSettled());
    for (const auto* ramp : { &width, &erLateMix, &diffusion, &decayTime, &dampingHz, &modRateHz, &modDepth })
        n = std::max (n, ramp->getRemaining());
    return n;
}

/** Every per-sample step, with the glides and the coefficients that follow them. */
void QuadReverb::processGliding (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];

        // Checked before the step, so the step that reaches the target still recomputes the
        // early-reflection gains.
        const bool widthMoving = width.isRamping();
        const float w = nextLanded (width);
        if (widthMoving)
            updateLeftErGains (w);
        const float m = nextLanded (erLateMix);
        const float d = nextLanded (diffusion);

        // Each coefficient group is recomputed every sample, but only while its own ramp moves.
        if (decayTime.isRamping()) { decayTime.next(); updateFeedbackGains(); }
        if (dampingHz.isRamping()) { dampingHz.next(); updateDamping(); }
        if (modRateHz.isRamping()) { modRateHz.next(); updatePhaseIncrements(); }
        if (modDepth.isRamping())  { modDepth.next();  updateDepths(); }

        // Each channel is spread over two lanes as {L, L, R, R}.
        const Vec4 y = preEq.process (preDelay.process (Vec4 (xL, xL, xR, xR)));
        const Vec4 yPair = duplicateEvenLanes (y); // {yL, yL, yR, yR}

        // Early reflections: one multi-tap group per side.
        Vec4 sumLeft, sumRight;
        alignas (16) float yLanes[4];
        y.store (yLanes);
        earlyReflections.process (yLanes[0], yLanes[2], erGainLeft, erGainRight, sumLeft, sumRight);
        const Vec4 early = earlyPairSums (sumLeft, sumRight); // {E1, E1, E2, E2}

        // Diffusion decides how much of the comb input comes through the allpass.
        const Vec4 a = allpass1.process (early);
        // At d = 0 the combs get only the pre-EQ signal; at d = 1 they get only the diffused early
        // reflections.
        const Vec4 mix = Vec4 (1.0f - d) * yPair + Vec4 (d) * duplicateEvenLanes (a);
        const Vec4 mixL = broadcastLane<0> (mix);
        const Vec4 mixR = broadcastLane<2> (mix);

        // The modulated comb starts each side's sum and the fixed combs add to it.
        Vec4 lateL = modLeft.process (mixL);
        Vec4 lateR = modRight.process (mixR);
        for (int k = 0; k < combCount; ++k)
        {
            lateL += combsLeft[k].process (mixL);
            lateR += combsRight[k].process (mixR);
        }

        const Vec4 z = allpass2.process (pairSums (lateL * lateScale, lateR * lateScale));
        const Vec4 q = postEq.process (duplicateEvenLanes (z));

        alignas (16) float out[4];
        (Vec4 (1.1f) * (Vec4 (m) * q + Vec4 ((1.0f - m) * 0.707f) * early)).store (out);
        const float outL = out[0];
        const float outR = out[2];
        // At w = 1 the outputs pass unchanged; with outL = 1, outR = 0 and w = 0.5, mid is 0.177,
        // giving left 0.677 and right 0.177.
        const float mid = (outL + outR) * 0.707f * (1.0f - w);
        left[i] = outL * w + mid;
        right[i] = outR * w + mid;
    }
}

/** The same steps with nothing gliding: no checks, and every stage runs over a whole chunk at a
    time with its state in registers. Nothing feeds back from a later stage to an earlier one,
    so running stage after stage over a chunk gives exactly the per-sample result. The pre-EQ
    of each chunk after the first runs beside the previous chunk's post-EQ: two feedback chains
    that overlap. */
void QuadReverb::processSettled (float* left, float* right, int numSamples) noexcept
{
    // Nothing ramps here, so the targets are the values in effect.
    const float w = width.getTarget(), m = erLateMix.getTarget(), d = diffusion.getTarget();
    const Vec4 dry (1.0f - d), diffused (d), late (m), wet (1.1f), early ((1.0f - m) * 0.707f);
    // The chunk is capped at both chunkLength and the early reflections' longest run, and is at
    // least 1.
    const int chunk = std::max (1, std::min (chunkLength, earlyReflections.getLongestRun()));

    // The first chunk is pre-delayed and pre-equalised here; each pass of the loop then prepares
    // the chunk after its own.
    int n = std::min (chunk, numSamples);
    if (n > 0)
    {
        preprocessChunk (left, right, n);
        preEq.processSettled (chunkInput, n);
    }

    for (int start = 0; start < numSamples; start += n)
    {
        n = std::min (chunk, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        // chunkInput holds the pre-EQ output; chunkMixLeft {yL, yL, yR, yR} until the mix below.
        alignas (16) float yLeft[chunkLength], yRight[chunkLength], earlyLeft[chunkLength], earlyRight[chunkLength];
        for (int i = 0; i < n; ++i)
        {
            const Vec4 y = chunkInput[i];
            chunkMixLeft[i] = duplicateEvenLanes (y);
            yLeft[i] = y[0];
            yRight[i] = y[2];
        }

        // Early reflections four samples at a time, the rest one by one.
        const int grouped = n & ~3;
        if (grouped > 0)
            earlyReflections.processRun (yLeft, yRight, grouped, erGainLeft, erGainRight, earlyLeft, earlyRight);
        for (int i = grouped; i < n; ++i)
        {
            Vec4 sumLeft, sumRight;
            earlyReflections.process (yLeft[i], yRight[i], erGainLeft, erGainRight, sumLeft, sumRight);
            const Vec4 e = earlyPairSums (sumLeft, sumRight);
            earlyLeft[i] = e[0];
            earlyRight[i] = e[2];
        }

        // Diffusion: the allpass output (in chunkLateLeft for the moment) mixed with the input.
        for (int i = 0; i < n; ++i)
            chunkEarly[i] = Vec4 (earlyLeft[i], earlyLeft[i], earlyRight[i], earlyRight[i]);
        // chunkLateLeft holds the allpass output only until the mix below, before the combs
        // overwrite it.
        allpass1.processBlock (chunkEarly, chunkLateLeft, n);
        for (int i = 0; i < n; ++i)
        {
            const Vec4 mix = dry * chunkMixLeft[i] + diffused * duplicateEvenLanes (chunkLateLeft[i]);
            chunkMixLeft[i] = broadcastLane<0> (mix);
            chunkMixRight[i] = broadcastLane<2> (mix);
        }

        // The modulated combs write the late buffers and the fixed combs then add to them, so
        // these calls must come first.
        modLeft.processBlock (chunkMixLeft, chunkLateLeft, n);
        modRight.processBlock (chunkMixRight, chunkLateRight, n);
        CombLine4::processAddingSideBySide (combsLeft, combCount, chunkMixLeft, chunkLateLeft, n);
        CombLine4::processAddingSideBySide (combsRight, combCount, chunkMixRight, chunkLateRight, n);

        // Second allpass (chunkMixLeft and chunkMixRight are free again), then the post-EQ beside
        // the next chunk's pre-EQ. The next chunk's input is read before this chunk's output is
        // written, and lies behind it.
        for (int i = 0; i < n; ++i)
            chunkMixLeft[i] = pairSums (chunkLateLeft[i] * lateScale, chunkLateRight[i] * lateScale);
        // The second allpass writes chunkMixRight, which then holds the duplicated lanes that feed
        // the post-EQ.
        allpass2.processBlock (chunkMixLeft, chunkMixRight, n);
        for (int i = 0; i < n; ++i)
            chunkMixRight[i] = duplicateEvenLanes (chunkMixRight[i]);
        // On the last chunk this is 0, and the pre-delay and pre-EQ then process nothing.
        const int next = std::min (chunk, numSamples - start - n);
        preprocessChunk (l + n, r + n, next);
        // Post-EQ on this chunk and pre-EQ on the next run in one call, their feedback chains
        // interleaved.
        EqBand4::processSettled (postEq, chunkMixRight, n, preEq, chunkInput, next);

        for (int i = 0; i < n; ++i)
        {
            alignas (16) float out[4];
            (wet * (late * chunkMixRight[i] + early * chunkEarly[i])).store (out);
            // Same width blend as in processGliding.
            const float mid = (out[0] + out[2]) * 0.707f * (1.0f - w);
            l[i] = out[0] * w + mid;
            r[i] = out[2] * w + mid;
        }
    }
}

/** A chunk's input {l, l, r, r} through the pre-delay into chunkInput. */
void QuadReverb::preprocessChunk (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        chunkInput[i] = Vec4 (left[i], left[i], right[i], right[i]);
    // The pre-delay works in place on chunkInput.
    preDelay.processBlock (chunkInput, n);
}
} // namespace dolm
