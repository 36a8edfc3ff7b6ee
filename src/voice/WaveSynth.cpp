#include "voice/WaveSynth.h"

#include "tuning/JustIntonation.h"
#include "voice/WaveVoice.h"

#include <algorithm>
#include <array>

namespace dolm
{
WaveSynth::WaveSynth()
{
    // Every event is handled at its own sample. With the framework's default of 32-sample
    // sub-blocks an event close after another one moves to that one's sample, but only when both
    // fall into the same host block, so the timing would follow the host's block boundaries.
    setMinimumRenderingSubdivisionSize (1, false);
}

//==============================================================================
void WaveSynth::setLegatoMode (bool shouldBeOn)
{
    const juce::ScopedLock sl (lock);
    if (legatoMode.load() == shouldBeOn)
        return;

    // Forget the line first, then release under the mode that started the notes.
    forgetHeldNotes();
    allNotesOff (0, true);
    legatoMode.store (shouldBeOn);
}

void WaveSynth::setControllerSource (int control, int code) noexcept
{
    (control == 1 ? ctrl1Source : ctrl2Source).store (code);
}

int WaveSynth::getControllerSource (int control) const noexcept
{
    return (control == 1 ? ctrl1Source : ctrl2Source).load();
}

void WaveSynth::setLearnArmed (int control, bool shouldBeArmed) noexcept
{
    // "learned" first: if a controller arrives in between, the result is a finished learn.
    (control == 1 ? learnedCtrl1 : learnedCtrl2).store (false);
    (control == 1 ? learnCtrl1 : learnCtrl2).store (shouldBeArmed);
}

bool WaveSynth::isLearnArmed (int control) const noexcept
{
    return (control == 1 ? learnCtrl1 : learnCtrl2).load();
}

bool WaveSynth::hasLearned (int control) const noexcept
{
    return (control == 1 ? learnedCtrl1 : learnedCtrl2).load();
}

void WaveSynth::setTuning (const TuningTable& table, bool pure, double glideSeconds)
{
    TuningUpdate update;
    update.table = table;
    update.pure = pure ? 1 : 0;
    update.glideSeconds = (float) glideSeconds;
    tuningMailbox.publish (update);
}

float WaveSynth::getControllerValue (int control) const noexcept
{
    return (control == 1 ? ctrl1Value : ctrl2Value).load (std::memory_order_relaxed);
}

float WaveSynth::keyTrackValue (int midiNote) noexcept
{
    return (float) juce::jmin (52, juce::jmax (0, midiNote - 32)) / 52.001f;
}

//==============================================================================
void WaveSynth::handleMidiEvent (const juce::MidiMessage& message)
{
    pickUpTuning();

    const auto* raw = message.getRawData();
    if (message.getRawDataSize() > 0 && raw[0] < 0xf0)
    {
        // Short channel messages are copied without allocating.
        juce::MidiMessage onChannelOne (message);
        onChannelOne.setChannel (1);
        juce::Synthesiser::handleMidiEvent (onChannelOne);
        if (pureIntonation)
            updateIntonation (false);
        return;
    }
    if (message.isSysEx())
    {
        handleSystemExclusive (message.getRawData(), message.getRawDataSize());
        return;
    }
    juce::Synthesiser::handleMidiEvent (message);
}

juce::SynthesiserVoice* WaveSynth::findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber) const
{
    constexpr size_t capacity = 128;
    if (voices.size() > (int) capacity)
        return juce::Synthesiser::findVoiceToSteal (sound, midiChannel, midiNoteNumber);

    // Candidates oldest first; the lowest and the highest note not yet released are protected.
    std::array<juce::SynthesiserVoice*, capacity> usable {};
    size_t count = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;
    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (sound))
            continue;
        usable[count++] = voice;
        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }
    const auto first = usable.begin(), last = usable.begin() + (std::ptrdiff_t) count;
    std::sort (first, last, [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    if (top == low) // a single note: the lowest takes precedence
        top = nullptr;
    const auto oldestWhere = [&] (auto&& condition) -> juce::SynthesiserVoice* {
        const auto found = std::find_if (first, last, condition);
        return found != last ? *found : nullptr;
    };
    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };
    if (auto* v = oldestWhere ([&] (auto* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v; // the same pitch again
    if (auto* v = oldestWhere ([&] (auto* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v; // released, and not held by the pedal
    if (auto* v = oldestWhere ([&] (auto* c) { return unprotected (c) && ! c->isKeyDown(); }))
        return v; // no finger on it
    if (auto* v = oldestWhere (unprotected))
        return v;
    return top != nullptr ? top : low;
}

void WaveSynth::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    pickUpTuning();

    // Each voice sums its layers into a work lane of the scratch; whenever four lanes are full
    // (and at the end) their breath and Body filters run side by side. The voices' outputs are
    // added in voice order, as if each had rendered alone.
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    std::array<BreathAndBody::Lane, VoiceScratch::lanes> lanes;
    int filled = 0;
    auto runFilters = [&] () noexcept
    {
        BreathAndBody::processLanes (lanes.data(), filled, left, right, startSample);
        filled = 0;
    };

    for (auto* voice : voices)
    {
        auto* waveVoice = dynamic_cast<WaveVoice*> (voice);
        if (waveVoice == nullptr)
        {
            runFilters();
            voice->renderNextBlock (buffer, startSample, numSamples);
            continue;
        }
        const auto lane = waveVoice->renderLayersInto (filled, startSample, numSamples);
        if (lane.count <= 0)
            continue;
        lanes[(size_t) filled++] = lane;
        if (filled == VoiceScratch::lanes)
            runFilters();
    }
    runFilters();
}

//==============================================================================
void WaveSynth::pickUpTuning() noexcept
{
    const bool wasPure = pureIntonation;
    auto& update = incomingTuning;
    if (! tuningMailbox.fetchIfNew (update))
        return;

    tuning = update.table;
    pureIntonation = update.pure != 0;
    pureGlideSeconds = update.glideSeconds;

    for (auto* voice : voices)
        if (auto* legato = dynamic_cast<LegatoVoice*> (voice))
        {
            legato->tuningChanged();
            if (wasPure && ! pureIntonation)
                legato->setIntonation (0.0f, (int) (pureGlideSeconds * getSampleRate()));
        }
    if (pureIntonation)
        updateIntonation (true);
}

void WaveSynth::handleSystemExclusive (const uint8_t* message, int numBytes) noexcept
{
    // The body between the F0 and the closing F7, as the tuning reader takes it.
    if (numBytes < 2 || message[0] != 0xf0)
        return;
    pickUpTuning();
    const int bodyBytes = numBytes - (message[numBytes - 1] == 0xf7 ? 2 : 1);
    const auto result = applyMidiTuningMessage (message + 1, bodyBytes, tuning);
    if (! result.realTime)
        return;

    for (auto* voice : voices)
        if (auto* legato = dynamic_cast<LegatoVoice*> (voice))
            if (voice->isVoiceActive() && keyIn (result.changedKeys, legato->getCurrentNote()))
                legato->tuningChanged();
}

void WaveSynth::updateIntonation (bool evenIfUnchanged) noexcept
{
    constexpr int capacity = 128;
    std::array<LegatoVoice*, capacity> held {};
    std::array<int, capacity> notes {};
    std::array<uint32_t, 4> chord {};
    int count = 0;
    for (auto* voice : voices)
    {
        auto* legato = dynamic_cast<LegatoVoice*> (voice);
        if (count == capacity || legato == nullptr || ! voice->isVoiceActive() || legato->isNoteReleased())
            continue;
        const int note = legato->getCurrentNote();
        if (note < 0 || note > 127)
            continue;
        held[(size_t) count] = legato;
        notes[(size_t) count++] = note;
        chord[(size_t) note >> 5] |= 1u << (note & 31);
    }

    if (chord == lastChord && ! evenIfUnchanged)
        return;
    lastChord = chord;

    std::array<float, capacity> cents {};
    JustIntonation::chordOffsets (notes.data(), count, cents.data());
    const int glide = (int) (pureGlideSeconds * getSampleRate());
    for (int i = 0; i < count; ++i)
        held[(size_t) i]->setIntonation (cents[(size_t) i], glide);
}

void WaveSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (tuning.isSilent (midiNoteNumber))
    {
        // An unmapped key: nothing sounds, and its note-off must not end a legato line either.
        silencedKeys[(size_t) midiNoteNumber >> 5] |= 1u << (midiNoteNumber & 31);
        return;
    }

    if (ctrl1Source.load() == sourceKeyTrack)
        ctrl1Value.store (keyTrackValue (midiNoteNumber));
    if (ctrl2Source.load() == sourceKeyTrack)
        ctrl2Value.store (keyTrackValue (midiNoteNumber));

    if (! legatoMode.load())
    {
        juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
        return;
    }

    const juce::ScopedLock sl (lock);
    heldNotes.append (midiNoteNumber);
    ++heldNoteCount;

    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
            continue;

        if (auto* voice = firstHeldVoice())
        {
            voice->legatoNoteChange (midiNoteNumber, velocity);
            lastVelocity = velocity;
            return;
        }

        // No line sounding: start a free voice. A voice in its release is never stolen.
        startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, false),
                    sound, midiChannel, midiNoteNumber, velocity);
        return;
    }
}

void WaveSynth::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    if (keyIn (silencedKeys, midiNoteNumber))
    {
        silencedKeys[(size_t) midiNoteNumber >> 5] &= ~(1u << (midiNoteNumber & 31));
        return;
    }

    if (! legatoMode.load())
    {
        juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
        return;
    }

    const juce::ScopedLock sl (lock);
    const int heldBefore = heldNoteCount;
    heldNoteCount = heldBefore - 1;

    if (heldBefore <= 1)
    {
        releaseAllVoices (velocity);
        forgetHeldNotes();
        return;
    }

    if (heldNotes.removeAll (midiNoteNumber) > 0 && ! heldNotes.isEmpty())
    {
        if (auto* voice = firstHeldVoice())
        {
            voice->legatoNoteChange (heldNotes.last(), lastVelocity);
            return;
        }
    }

    // A key that was never counted, the last key, or no voice left to move: end the line.
    forgetHeldNotes();
    releaseAllVoices (1.0f);
}

void WaveSynth::forgetHistory() noexcept
{
    random.reset();
    lastVelocity = 0.0f;
    for (auto* voice : voices)
        if (auto* legato = dynamic_cast<LegatoVoice*> (voice))
            legato->forgetHistory();
}

void WaveSynth::warmUpVoices (juce::AudioBuffer<float>& scratch)
{
    const juce::ScopedLock sl (lock);
    if (sounds.isEmpty())
        return;

    // Notes across the voices' range, so that between them they touch most of the singer files.
    constexpr int lowestNote = 36, noteSpan = 48, noteStep = 29;
    auto* sound = sounds.getFirst().get();
    for (int i = 0; i < voices.size(); ++i)
    {
        auto* voice = voices.getUnchecked (i);
        if (voice->isVoiceActive())
            continue;
        voice->startNote (lowestNote + (i * noteStep) % noteSpan, 0.8f, sound, 8192);
        voice->renderNextBlock (scratch, 0, scratch.getNumSamples());
        voice->stopNote (0.0f, false);
    }
}

void WaveSynth::allNotesOff (int midiChannel, bool allowTailOff)
{
    if (! legatoMode.load())
    {
        juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
        return;
    }

    const juce::ScopedLock sl (lock);
    forgetHeldNotes();
    releaseAllVoices (1.0f);
}

void WaveSynth::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    if (learnCtrl1.load())
    {
        ctrl1Source.store (controllerNumber);
        learnedCtrl1.store (true);
        learnCtrl1.store (false);
    }
    if (learnCtrl2.load())
    {
        ctrl2Source.store (controllerNumber);
        learnedCtrl2.store (true);
        learnCtrl2.store (false);
    }

    const float value = (float) controllerValue / 127.0f;
    if (controllerNumber == ctrl1Source.load())
        ctrl1Value.store (value);
    if (controllerNumber == ctrl2Source.load())
        ctrl2Value.store (value);

    // Pedals keep working when their controller also drives a control.
    juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
}

void WaveSynth::handleChannelPressure (int, int channelPressureValue)
{
    // The voices take no channel pressure of their own, so the base class is not called.
    const float value = (float) channelPressureValue / 127.0f;
    if (ctrl1Source.load() == sourceChannelPressure)
        ctrl1Value.store (value);
    if (ctrl2Source.load() == sourceChannelPressure)
        ctrl2Value.store (value);
}

//==============================================================================
LegatoVoice* WaveSynth::firstHeldVoice() const noexcept
{
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            if (auto* legato = dynamic_cast<LegatoVoice*> (voice); legato != nullptr && ! legato->isNoteReleased())
                return legato;
    return nullptr;
}

void WaveSynth::releaseAllVoices (float velocity) noexcept
{
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            voice->stopNote (velocity, true);
}

void WaveSynth::forgetHeldNotes() noexcept
{
    heldNotes.clear();
    heldNoteCount = 0;
}
} // namespace dolm
