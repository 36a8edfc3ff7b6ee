#include "processor/BramorAudioProcessor.h"

#include "processor/TableParameter.h"

#include "presets/PresetFormat.h"
#include "voice/WaveSound.h"
#include "voice/WaveVoice.h"

#include <algorithm>

namespace dolm
{
namespace
{
bool isSysEx (const juce::MidiMessageMetadata& m) noexcept { return m.numBytes > 0 && m.data[0] == 0xf0; }

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.millisecondsBeforeSaving = 3000;
    options.ignoreCaseOfKeyNames = false;
    options.commonToAllUsers = false;
    options.doNotSave = false;
    return options;
}
} // namespace

BramorAudioProcessor::BramorAudioProcessor() : BramorAudioProcessor (nullptr) {}

BramorAudioProcessor::BramorAudioProcessor (std::unique_ptr<MissingFilesReporter> reporter)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      missingFilesReporter (reporter != nullptr ? std::move (reporter)
                                                : createMissingFilesReporter (wrapperType != wrapperType_Undefined))
{
    // The voices are built with the synthesiser's rate; give it the initial host rate so that a
    // voice never runs at rate 0 before the first prepareToPlay.
    synth.setCurrentPlaybackSampleRate (hostSampleRate);
    sliceMidi.ensureSize (sliceMidiCapacity);
    partMidi.ensureSize (sliceMidiCapacity);
    partEndMidi.ensureSize (sliceMidiCapacity);

    settings = std::make_unique<juce::PropertiesFile> (
        settingsFolders.getUserFolder().getChildFile ("Dolm.settings"), settingsOptions());

    for (int i = 0; i < numParameters; ++i)
    {
        auto parameter = std::make_unique<TableParameter> (i);
        parameters[(size_t) i] = parameter.get();
        addParameter (parameter.release());
        plainValues[(size_t) i] = toPlainValue (i, getNormalisedValue (i));
    }

    // All four LFOs sing with the Sine curve until a state says otherwise.
    lfoTable.setShapes ({ 0, 0, 0, 0 });

    // The "Mixed" singer material and the 24 voices on it.
    hostSampleRate = 44100.0;
    singerMaterial.setVoiceType (0);

    {
        const juce::ScopedLock sl (synth.getLock());
        synth.clearSounds();
        synth.addSound (new WaveSound());
    }

    // The start-up sound: the factory preset "General" / "Mixed Voices", or the built-in state.
    applyingState = true;
    updateSuspension();
    applyStartupState (stateAccess);
    applyingState = false;
    updateSuspension();
    currentProgram = programOfCurrentPreset();
}

void BramorAudioProcessor::updateSuspension()
{
    suspendProcessing (materialSuspended || applyingState);
}

void BramorAudioProcessor::applyState (const void* data, size_t size, bool fromPresetManager)
{
    if (data == nullptr || size == 0)
        return;

    applyingState = true;
    updateSuspension();
    readState (data, size, fromPresetManager, stateAccess);
    applyingState = false;
    updateSuspension();
    if (! fromPresetManager) // a host state names the preset it came from
        currentProgram = programOfCurrentPreset();
}

//==============================================================================
int BramorAudioProcessor::programOfCurrentPreset() const
{
    const auto current = presetLibrary.getCurrentPreset();
    if (! current.valid)
        return -1;
    return factoryPrograms.indexOf (presetLibrary.getCategoryDisplayName (current.categoryIndex), current.name);
}

const juce::String BramorAudioProcessor::getProgramName (int index)
{
    if (const auto* program = factoryPrograms.get (index))
        return program->name;
    return index == 0 && factoryPrograms.size() == 0 ? "Default" : juce::String();
}

void BramorAudioProcessor::setCurrentProgram (int index)
{
    // The preset browser's steps: the whole file, its payload, then the sound and the record.
    const auto* program = factoryPrograms.get (index);
    if (program == nullptr)
        return;
    const auto bytes = readPresetFileBytes (program->file);
    const auto payload = bytes ? unwrapPresetData (*bytes) : std::nullopt;
    if (! payload)
        return; // a missing or damaged file changes nothing

    setPresetData (payload->data, payload->size);
    presetLibrary.selectPresetByName (program->category, program->preset);
    currentProgram = index;
    sendChangeMessage(); // an open editor shows the preset as current
}

void BramorAudioProcessor::presetChosenInBrowser (int32_t categoryHash, int32_t presetHash)
{
    int chosen = -1;
    for (int i = 0; i < factoryPrograms.size() && chosen < 0; ++i)
        if (const auto* program = factoryPrograms.get (i);
            nameHash (program->category) == categoryHash && nameHash (program->preset) == presetHash)
            chosen = i;
    // A user preset is no program: the host keeps showing the last one it knew.
    if (currentProgram.exchange (chosen) != chosen && chosen >= 0)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

juce::MemoryBlock BramorAudioProcessor::getPresetData()
{
    juce::MemoryBlock block;
    writeState (block, true, stateAccess);
    return block;
}

void BramorAudioProcessor::setPresetData (const void* data, size_t size)
{
    applyState (data, size, true);
}

void BramorAudioProcessor::rebuildVoices (const WaveletBank& bank)
{
    const juce::ScopedLock sl (synth.getLock());
    for (int i = synth.getNumVoices(); --i >= 0;)
        synth.removeVoice (i);

    constexpr int numVoices = 24;
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new WaveVoice (bank, plainValues, synth, lfoTable));
}

BramorAudioProcessor::~BramorAudioProcessor()
{
    if (settings != nullptr)
        settings->saveIfNeeded();
}

bool BramorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void BramorAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const double rate = juce::jmax (44100.0, sampleRate);

    // Processing is stopped here, so the snapshot may be refreshed off the audio thread.
    refreshPlainValues();

    // Meters, tone filters, level and gain ramps, the reverb (rebuilt only for a new rate) and
    // the room convolutions, all back at the start of playback.
    outputChain.prepare (sampleRate, maximumBlockSize, plainValues);
    stopVoicesAndForgetHistory();

    // Voices and filters run at the working rate.
    hostSampleRate = rate;
    preparedRate = rate;
    synth.setCurrentPlaybackSampleRate (rate);

    singerMaterial.prepareToPlay (rate);
    warmUp (maximumBlockSize);
    transportWatch.forget();
}

void BramorAudioProcessor::warmUp (int maximumBlockSize)
{
    // Without this, the first block of a chord costs several times a later one: every note start
    // fetches its voice, slot grid, wavelets and filters from memory, and the chain its reverb and
    // room state. Processing is stopped here (prepareToPlay), so the scratch may be allocated.
    if (isSuspended())
        return;
    // A block's worth touches what every later block touches; longer ones would only cost time.
    constexpr int longestWarmUp = 1024;
    juce::AudioBuffer<float> scratch (2, juce::jlimit (1, longestWarmUp, maximumBlockSize));
    scratch.clear();
    synth.warmUpVoices (scratch);

    // The chain runs on silence: its meters stay at rest, and reset() restarts its state.
    scratch.clear();
    runOutputChain (scratch, scratch.getNumSamples());
    outputChain.reset (plainValues);
    stopVoicesAndForgetHistory();
}

void BramorAudioProcessor::reset()
{
    // The host may call this on any thread, also while blocks are being processed elsewhere:
    // the callback lock keeps processBlock out meanwhile. Nothing here allocates.
    const juce::ScopedLock processing (getCallbackLock());
    refreshPlainValues();
    stopVoicesAndForgetHistory();
    outputChain.reset (plainValues);
}

void BramorAudioProcessor::stopVoicesAndForgetHistory() noexcept
{
    const juce::ScopedLock voices (synth.getLock());
    synth.allNotesOff (0, false);                     // also forgets the notes legato holds
    synth.juce::Synthesiser::allNotesOff (0, false); // and cuts every voice, with no release
    synth.forgetHistory();
}

void BramorAudioProcessor::restartFreeRunningState() noexcept
{
    {
        const juce::ScopedLock voices (synth.getLock());
        bool sounding = false;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            sounding = sounding || synth.getVoice (i)->isVoiceActive();

        if (! sounding)
        {
            synth.forgetHistory();
        }
        else
        {
            // The next notes draw as after reset(); the sounding ones keep what they started with.
            synth.getRandomSource().reset();
            for (int i = 0; i < synth.getNumVoices(); ++i)
                if (auto* voice = dynamic_cast<LegatoVoice*> (synth.getVoice (i)); voice != nullptr && ! voice->isVoiceActive())
                    voice->forgetHistory();
        }
    }
    outputChain.restart (plainValues);
}

void BramorAudioProcessor::refreshPlainValues() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        plainValues[(size_t) i] = toPlainValue (i, getNormalisedValue (i));
}

void BramorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Denormals flushed for this call only; the previous mode returns on every exit.
    juce::ScopedNoDenormals noDenormals;

    buffer.clear(); // does nothing when the buffer is already flagged clear
    refreshPlainValues();

    // While singer material loads (or after a failed load) the voices must not run.
    if (isSuspended())
        return;

    // An export starting at a position sounds the same whatever ran before: a transport that
    // starts or jumps restarts what runs on by itself. Without a play head nothing changes.
    const int n = buffer.getNumSamples();
    if (transportWatch.startsOrJumps (getPlayHead(), n))
        restartFreeRunningState();

    const bool eventsWithinBlock = midi.isEmpty() || n == 0 || midi.getLastEventTime() < n;
    if (n <= maxRenderSlice && eventsWithinBlock)
        renderVoicesAndOutputChain (buffer, midi);
    else
        renderSlices (buffer, midi);
}

void BramorAudioProcessor::renderVoicesAndOutputChain (juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi) noexcept
{
    const int n = block.getNumSamples();

    renderVoices (block, midi);
    runOutputChain (block, n);
}

void BramorAudioProcessor::renderVoices (juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi) noexcept
{
    // The synthesiser takes its lock, handles the events in time order and splits the rendering
    // at each of them, at its own sample. It hands each event on as a framework message, which
    // copies a system-exclusive message (tuning) to the heap: those go to it straight from the
    // buffer instead, with the rendering split at them.
    const int n = block.getNumSamples();
    if (std::none_of (midi.cbegin(), midi.cend(), isSysEx))
    {
        synth.renderNextBlock (block, midi, 0, n);
        return;
    }

    // Asked to render part of a block, the synthesiser also handles every later event of the
    // buffer at that part's end, and the first of them twice. So each part gets only the events
    // before its end; those at its end (before a tuning message at the same sample) are handed
    // over alone once it is rendered. Events wait in partMidi, those at the latest event's
    // sample in partEndMidi. Every event here lies within the block (processBlock sees to it).
    int start = 0, latest = -1;
    size_t bytes = 0;
    partMidi.clear();
    partEndMidi.clear();
    const auto settleLatest = [this] {
        for (const auto e : partEndMidi)
            partMidi.addEvent (e.data, e.numBytes, e.samplePosition);
        partEndMidi.clear();
    };
    const auto renderUpTo = [&] (int position) {
        const int at = juce::jmin (n, juce::jmax (start, position));
        if (latest < at)
            settleLatest();
        synth.renderNextBlock (block, partMidi, start, at - start);
        synth.renderNextBlock (block, partEndMidi, at, 0);
        partMidi.clear();
        partEndMidi.clear();
        bytes = 0;
        start = at;
    };

    for (const auto m : midi)
    {
        if (m.samplePosition < 0) // ignored, as by the synthesiser
            continue;
        if (isSysEx (m))
        {
            renderUpTo (m.samplePosition);
            const juce::ScopedLock sl (synth.getLock());
            synth.handleSystemExclusive (m.data, m.numBytes);
            continue;
        }
        // One event costs its bytes plus the buffer's per-event header; never grow the buffers.
        const size_t size = (size_t) m.numBytes + sizeof (int32_t) + sizeof (uint16_t);
        if (bytes + size > sliceMidiCapacity)
            renderUpTo (m.samplePosition);
        if (m.samplePosition > latest)
        {
            settleLatest();
            latest = m.samplePosition;
        }
        partEndMidi.addEvent (m.data, m.numBytes, m.samplePosition);
        bytes += size;
    }
    renderUpTo (n);
}

void BramorAudioProcessor::renderSlices (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    const int total = buffer.getNumSamples();
    auto event = midi.findNextSamplePosition (0); // negative positions are ignored, as by the synthesiser
    int start = 0;

    while (start < total)
    {
        int end = juce::jmin (total, start + maxRenderSlice);

        // The slice's events, relative to its start. Events a host placed at or beyond the block
        // end go to its last sample: the synthesiser would handle such an event twice.
        sliceMidi.clear();
        size_t bytes = 0;
        for (; event != midi.cend(); ++event)
        {
            const auto m = *event;
            const int position = juce::jmin (m.samplePosition, total - 1);
            if (position >= end)
                break;

            // One event costs its bytes plus the buffer's per-event header.
            const size_t size = (size_t) m.numBytes + sizeof (int32_t) + sizeof (uint16_t);
            if (size > sliceMidiCapacity)
                continue; // only a huge system-exclusive message, which the synthesiser ignores

            if (bytes + size > sliceMidiCapacity)
            {
                // Never grow the buffer here: end the slice at this event (or, when the event
                // lies at the slice start, handle what fits first without rendering).
                end = position;
                break;
            }
            sliceMidi.addEvent (m.data, m.numBytes, position - start);
            bytes += size;
        }

        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, end - start);
        renderVoicesAndOutputChain (slice, sliceMidi);
        start = end;
    }
}

void BramorAudioProcessor::runOutputChain (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    outputChain.process (block.getWritePointer (0), block.getWritePointer (1), numSamples, plainValues);
}

juce::AudioProcessorEditor* BramorAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void BramorAudioProcessor::settingChangedByUser()
{
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

juce::String BramorAudioProcessor::setTuning (const TuningSettings& tuning)
{
    TuningTable table;
    if (const auto problem = tuning.buildTable (table); ! problem.empty())
        return problem;
    tuningSettings = tuning;
    tuningSettings.a4 = TuningSettings::limitA4 (tuning.a4);
    tuningSettings.glideSeconds = TuningSettings::limitGlide (tuning.glideSeconds);
    synth.setTuning (table, tuning.mode == TuningMode::pure, tuningSettings.glideSeconds);
    return {};
}

void BramorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeState (destData, false, stateAccess);
}

void BramorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    applyState (data, (size_t) juce::jmax (0, sizeInBytes), false);
}
} // namespace dolm
