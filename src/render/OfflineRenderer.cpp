/*
 * Renders a MIDI file offline through a processor built for this one render, and writes a stereo
 * WAV. render() loads and merges the MIDI tracks and checks the output folder. It then applies the
 * command-line settings in a fixed order: state file, preset, voice type, tuning, parameter sets.
 * It then runs fixed-size blocks: collectBlockEvents hands each block its events, TailWatch
 * decides where an automatic tail ends, and measureLevels tracks the peak and clipping. Audio goes
 * to a dot-prefixed ".part" file beside the output, moved into place only when every write and the
 * flush succeed. Otherwise it is deleted and Result.error names the problem.
 */
#include "render/OfflineRenderer.h"

#include "params/ParameterText.h"
#include "presets/PresetFormat.h"
#include "presets/PresetManagerController.h"
#include "processor/BramorAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace dolm
{
namespace
{
bool loadMidi (const juce::File& file, juce::MidiMessageSequence& events, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "MIDI file not found: " + file.getFullPathName();
        return false;
    }

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // A file whose header gives a time format of zero is refused like an unreadable one.
    if (! in.openedOk() || ! midi.readFrom (in) || midi.getTimeFormat() == 0)
    {
        error = "not a readable Standard MIDI File: " + file.getFullPathName();
        return false;
    }

    // Timestamps become seconds before merging, so that events can later be placed at sample
    // positions by multiplying with the rate. All tracks are merged at offset 0 and sorted by
    // time.
    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        events.addSequence (*midi.getTrack (t), 0.0);
    events.sort();
    return true;
}

bool applyParameterSettings (BramorAudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    for (const auto& [name, valueText] : options.parameterSettings)
    {
        int index = -1;
        // The loop does not stop at the first match, so if two rows shared a name the last would
        // win. Names are compared exactly, case included.
        for (int i = 0; i < numParameters; ++i)
            if (name == parameterTable[(size_t) i].name)
                index = i;

        if (index < 0)
        {
            error = "unknown parameter name '" + name + "'";
            return false;
        }

        auto& parameter = processor.getParameterAt (index);
        const auto range = parameter.getNormalisableRange();
        const auto trimmed = valueText.trim();

        // A bare number is a plain value, as listed; anything else is the parameter's text
        // ("250 ms", "-6 dB", "Panorama"), limited to the range.
        if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE"))
        {
            // The characters alone decide the form, so text such as "1e3" is taken as a number.
            // Anything that passes the character test but is not finite or lies outside the plain
            // range is refused here rather than tried as text. For example, "2.5" in a range 0 ..
            // 10 is stored as 0.25.
            const double value = trimmed.getDoubleValue();
            if (! std::isfinite (value) || value < range.start || value > range.end)
            {
                error = "value '" + valueText + "' for '" + name + "' is outside " + juce::String (range.start)
                      + " .. " + juce::String (range.end);
                return false;
            }
            parameter.setValueNotifyingHost (range.convertTo0to1 ((float) value));
            continue;
        }

        // textToValue gives no value for text the parameter does not read as. A value it does give
        // is in plain units and is normalised like a bare number.
        const auto value = textToValue (index, trimmed);
        if (! value)
        {
            error = "value '" + valueText + "' for '" + name + "' is not a value of it (see --list-parameters)";
            return false;
        }
        parameter.setValueNotifyingHost (range.convertTo0to1 (*value));
    }
    return true;
}

bool applyStateFile (BramorAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    // An empty file object means no --state was given, which is not an error.
    if (file == juce::File())
        return true;

    juce::MemoryBlock blob;
    if (! file.existsAsFile() || ! file.loadFileAsData (blob))
    {
        error = "cannot read state file: " + file.getFullPathName();
        return false;
    }

    // The processor would apply any bytes at all; a wrong file must not render a default sound.
    if (const auto problem = checkState (blob.getData(), blob.getSize()); problem.isNotEmpty())
    {
        // The hint is added only when the bytes unwrap as a preset payload and their size differs
        // from StateBlob::largestSize.
        const bool isPreset = unwrapPresetData (blob).has_value() && blob.getSize() != StateBlob::largestSize;
        error = "not a state file: " + file.getFullPathName() + " (" + problem + ")"
              + (isPreset ? "; it is a preset file, use --preset" : "");
        return false;
    }
    // Reached only after checkState reported no problem, so the processor receives only blobs that
    // passed that check.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return true;
}

bool readTextFile (const juce::File& file, std::string& text, juce::String& error)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
    {
        error = "cannot read tuning file: " + file.getFullPathName();
        return false;
    }
    // The bytes are copied verbatim, with no change of text encoding.
    text.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return true;
}

/** --tuning, --scl, --kbm and --a4 on top of the tuning the state or preset brought. */
bool applyTuningOptions (BramorAudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    // Starts from the processor's current tuning, so each option changes only its own field.
    // Fields no option touches keep what the state or preset set.
    auto tuning = processor.getTuning();
    if (options.scaleFile != juce::File())
    {
        if (! readTextFile (options.scaleFile, tuning.scaleText, error))
            return false;
        tuning.scaleName = options.scaleFile.getFileName().toStdString();
        // A scale file switches the mode to scala, but a --tuning option is applied afterwards and
        // wins. For example, --scl x.scl --tuning pure ends in pure mode with the scale text still
        // stored.
        tuning.mode = TuningMode::scala;
    }
    if (options.mappingFile != juce::File())
    {
        if (! readTextFile (options.mappingFile, tuning.mappingText, error))
            return false;
        tuning.mappingName = options.mappingFile.getFileName().toStdString();
    }
    // Any string other than "scala" or "pure" maps to equal; parse has already limited --tuning to
    // equal, scala or pure.
    if (options.tuning.isNotEmpty())
        tuning.mode = options.tuning == "scala" ? TuningMode::scala
                    : options.tuning == "pure"  ? TuningMode::pure
                                                : TuningMode::equal;
    // A value of zero or less means no --a4 was given; parse accepts only 415 to 466.
    if (options.a4 > 0.0)
        tuning.a4 = options.a4;

    // When no option changed anything, setTuning is never called, so it can only fail when
    // something actually changed.
    if (tuning == processor.getTuning())
        return true;
    // A non-empty result from setTuning is a problem description, and it becomes the error.
    if (const auto problem = processor.setTuning (tuning); problem.isNotEmpty())
    {
        error = "tuning: " + problem;
        return false;
    }
    return true;
}

/** Hands preset payloads to the processor, as the editor does for the preset browser. */
struct ProcessorPresetData : PresetManagerController::PresetDataProvider
{
    explicit ProcessorPresetData (BramorAudioProcessor& p) : processor (p) {}
    juce::MemoryBlock getPresetData() override { return processor.getPresetData(); }
    void setPresetData (const void* data, size_t size) override { processor.setPresetData (data, size); }
    // Only a reference is held, so the provider must not outlive the processor, as in its local
    // use in applyPreset.
    BramorAudioProcessor& processor;
};

/** Loads a preset file (as an import does) or a library preset "Category/Name" (as choosing it
    in the browser does). */
bool applyPreset (BramorAudioProcessor& processor, const juce::String& preset, juce::String& error)
{
    if (preset.isEmpty())
        return true;

    ProcessorPresetData provider (processor);
    auto& library = processor.getPresetLibrary();

    // Relative paths resolve against the working directory. A name ending in the preset extension
    // is treated as a file even when none exists, so a mistyped file name reports an unreadable
    // file instead of falling through to the library lookup.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    if (file.existsAsFile() || preset.endsWithIgnoreCase (juce::String (".") + PresetFormat::extension))
    {
        const auto bytes = readPresetFileBytes (file);
        if (! bytes)
        {
            error = "cannot read preset file: " + file.getFullPathName();
            return false;
        }
        const auto payload = unwrapPresetData (*bytes);
        if (! payload)
        {
            error = "not a preset file: " + file.getFullPathName();
            return false;
        }
        // As an import: the sound is current under its file name, unlisted.
        provider.setPresetData (payload->data, payload->size);
        library.setUnlistedCurrentPreset (presetDisplayName (file.getFileName(), true));
        return true;
    }

    // The first slash splits category from preset name, so a preset name may contain slashes but a
    // category may not. No slash, or a slash at index 0, goes straight to the error below.
    const auto slash = preset.indexOfChar ('/');
    if (slash > 0 && library.selectPresetByName (preset.substring (0, slash), preset.substring (slash + 1)))
    {
        // The selection made by selectPresetByName is read back, so the controller loads exactly
        // that category and preset index.
        const auto current = library.getCurrentPreset();
        PresetManagerController controller (provider, library, nullptr, nullptr); // no settings, no dialogues
        if (controller.loadPreset (current.categoryIndex, current.presetIndex))
            return true;
        error = "cannot load preset '" + preset + "' from " + current.path;
        return false;
    }

    error = "no preset '" + preset + "' in the preset library (see --list-presets)";
    return false;
}

/** Missing singer material is worth one line per render, however often the loader tries. */
class OneLineReporter : public MissingFilesReporter
{
public:
    void reportMissingFiles() override
    {
        // The flag is set after the first call, so later calls report nothing. The processor built
        // for one render holds one of these, so each render reports at most once.
        if (! reported)
            StandardErrorReporter().reportMissingFiles();
        reported = true;
    }

private:
    bool reported = false;
};

/** The state, preset, voice type and parameter settings of the command line, in that order. */
bool applySettings (BramorAudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    // Short-circuiting keeps the order: the preset applies on top of the state, and nothing later
    // runs once a step fails, leaving the first failure in error.
    if (! applyStateFile (processor, options.stateFile, error) || ! applyPreset (processor, options.preset, error))
        return false;

    if (options.voiceType.isNotEmpty())
    {
        // voiceTypeIndex accepts a name in any case or the index 0, 1 or 2. parse checks this too,
        // so the check here covers options built some other way.
        const int type = RenderOptions::voiceTypeIndex (options.voiceType);
        if (type < 0)
        {
            error = "unknown voice type '" + options.voiceType + "'";
            return false;
        }
        processor.setVoiceType (type);
    }
    // Tuning comes before the --set values, so explicitly set parameters are applied last.
    return applyTuningOptions (processor, options, error) && applyParameterSettings (processor, options, error);
}

/** Moves the events that fall into the block [position, position + n) into `midi`, from
    `nextEvent` on, at their offsets within the block. */
void collectBlockEvents (const juce::MidiMessageSequence& events, int& nextEvent, juce::int64 position, int n,
                         double rate, juce::MidiBuffer& midi)
{
    midi.clear();
    while (nextEvent < events.getNumEvents())
    {
        const auto& message = events.getEventPointer (nextEvent)->message;
        // The event's time in seconds is rounded to the nearest sample. For example, 0.5 s at
        // 48000 Hz is sample 24000; in the block starting at 23552 with n = 512 it lands at offset
        // 448.
        const auto sample = (juce::int64) std::llround (message.getTimeStamp() * rate);
        // nextEvent persists across blocks and events are consumed in order, so each event is
        // visited once. An event at or past this block's end stays for a later block.
        if (sample >= position + n)
            break;
        if (! message.isMetaEvent()) // system-exclusive messages too: tuning messages
            midi.addEvent (message, (int) juce::jmax ((juce::int64) 0, sample - position));
        // Meta events are not added to the buffer but are still counted as consumed.
        ++nextEvent;
    }
}

/** Raises the peak and, for an integer file, counts the samples it will clip. */
void measureLevels (const juce::AudioBuffer<float>& block, int n, bool integerFile, OfflineRenderer::Result& result)
{
    // Only the first n samples, the part kept for the file, are measured, so samples cut off by an
    // automatic tail affect neither peak nor count. Each channel counts separately: a frame over
    // full scale in both channels adds 2. A magnitude of exactly 1.0 is not counted.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const float magnitude = std::abs (block.getSample (c, i));
            result.peak = juce::jmax (result.peak, magnitude);
            result.samplesOverFullScale += integerFile && magnitude > 1.0f ? 1 : 0;
        }
}

/** Where an automatic tail ends: at the end of the first stretch of silenceSeconds after the
    last event in which no sample of either channel reaches silenceLevelDb. A fixed tail keeps
    every sample. */
class TailWatch
{
public:
    // quietNeeded is silenceSeconds times the rate, rounded up to whole samples. threshold is
    // silenceLevelDb as a linear gain, compared against sample magnitudes.
    TailWatch (const RenderOptions& options, double rate, juce::int64 lastEventSample)
        : automatic (! options.tailSeconds.has_value()),
          threshold (juce::Decibels::decibelsToGain ((float) RenderOptions::silenceLevelDb)),
          quietNeeded ((juce::int64) std::ceil (RenderOptions::silenceSeconds * rate)),
          from (lastEventSample)
    {
    }

    /** How many samples of this block (which starts at `position`) belong to the file. */
    int samplesToKeep (const juce::AudioBuffer<float>& block, juce::int64 position)
    {
        if (! automatic)
            return block.getNumSamples();
        // Scanning starts at the last event's sample, clamped into this block. A block wholly
        // before it starts at its end and scans nothing, and in the block containing it only
        // samples from that offset on are checked. The quiet count carries across blocks, so a
        // silent stretch may span several.
        for (int i = (int) juce::jlimit ((juce::int64) 0, (juce::int64) block.getNumSamples(), from - position);
             i < block.getNumSamples(); ++i)
        {
            const bool loud = std::abs (block.getSample (0, i)) >= threshold || std::abs (block.getSample (1, i)) >= threshold;
            // A sample at or above the threshold on either channel restarts the count from zero.
            quiet = loud ? 0 : quiet + 1;
            if (quiet >= quietNeeded)
            {
                over = true;
                // Keeps the sample that completed the stretch and drops the rest of the block;
                // isOver() then ends the render loop.
                return i + 1;
            }
        }
        return block.getNumSamples();
    }

    bool isOver() const noexcept { return over; }

private:
    const bool automatic;
    const float threshold;
    const juce::int64 quietNeeded, from;
    juce::int64 quiet = 0;
    bool over = false;
};

std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& temp, const RenderOptions& options)
{
    // If no writer can be made, the stream still owns the file and closes it when this function
    // returns; render then deletes the temporary file.
    auto stream = std::make_unique<juce::FileOutputStream> (temp);
    if (! stream->openedOk())
        return {};

    juce::WavAudioFormat wav;
    const int bits = options.format == RenderOptions::SampleFormat::float32 ? 32 : 24;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), options.sampleRate, 2, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}
} // namespace

juce::String OfflineRenderer::clippingWarning (const RenderOptions& options, const Result& result)
{
    if (result.samplesOverFullScale == 0)
        return {};
    // samplesOverFullScale is only ever raised for integer files, so a float32 render never gets
    // here. Any integer format other than int24 is called "integer".
    const auto format = options.format == RenderOptions::SampleFormat::int24 ? "int24" : "integer";
    // For example, a peak of 1.2 is about 1.58 dB and prints as "+1.6 dBFS".
    const auto peakDb = juce::Decibels::gainToDecibels (result.peak);
    return "warning: " + juce::String (result.samplesOverFullScale) + " samples over full scale (peak "
         + (peakDb > 0.0f ? "+" : "") + juce::String (peakDb, 1) + " dBFS) were clipped in the "
         + format + " file; render with --format float32 or lower \"Output Gain\"";
}

OfflineRenderer::Result OfflineRenderer::render (const RenderOptions& options, const Progress& progress)
{
    Result result;

    juce::MidiMessageSequence events;
    if (! loadMidi (options.midiFile, events, result.error))
        return result;

    const auto outputFolder = options.outputFile.getParentDirectory();
    // Checked before the processor is built and settings are applied, so a bad output path costs
    // no setup.
    if (! outputFolder.isDirectory() || options.outputFile.isDirectory())
    {
        result.error = "cannot write output file: " + options.outputFile.getFullPathName();
        return result;
    }

    BramorAudioProcessor processor (std::make_unique<OneLineReporter>());
    if (! applySettings (processor, options, result.error))
        return result;

    // The temporary name is the output name with a leading dot and a ".part" suffix, with a number
    // added when that name is taken. Keeping it in the same folder makes the final move a rename
    // within that folder.
    const auto temp = outputFolder.getNonexistentChildFile ("." + options.outputFile.getFileName(), ".part", false);
    auto writer = createWriter (temp, options);
    if (writer == nullptr)
    {
        temp.deleteFile();
        result.error = "cannot write output file: " + options.outputFile.getFullPathName();
        return result;
    }

    const double rate = options.sampleRate;
    const int blockSize = options.blockSize;
    // An empty MIDI file gives an end of 0, so only the tail is rendered.
    const double eventsEnd = events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    const auto lastEventSample = (juce::int64) std::llround (eventsEnd * rate);
    // An automatic tail renders at most maxTailSeconds after the last event. A fixed tail of 2 s
    // after events ending at 10 s, at 48000 Hz, gives ceil(12 × 48000) = 576000 samples.
    const auto totalSamples = (juce::int64) std::ceil ((eventsEnd + options.tailSeconds.value_or (RenderOptions::maxTailSeconds)) * rate);
    TailWatch tail (options, rate, lastEventSample);

    // Rate and block size are set on the processor before prepareToPlay, as a host does.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    bool writeFailed = false;
    juce::int64 written = 0;
    const bool integerFile = options.format != RenderOptions::SampleFormat::float32;

    for (juce::int64 position = 0; position < totalSamples && ! tail.isOver(); position += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give n = 512, then n = 488.
        int n = (int) juce::jmin ((juce::int64) blockSize, totalSamples - position);
        collectBlockEvents (events, nextEvent, position, n, rate, midi);

        // avoidReallocating keeps the allocation when the last block is shorter.
        buffer.setSize (2, n, false, false, true);
        processor.processBlock (buffer, midi);
        // samplesToKeep may cut the block short; only those samples are measured and written.
        n = tail.samplesToKeep (buffer, position);
        measureLevels (buffer, n, integerFile, result);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
        {
            writeFailed = true;
            break;
        }
        written += n;

        // A fixed tail measures progress against the full total. An automatic tail, whose length
        // is unknown ahead, measures against the last event alone, and the fraction is capped at 1
        // once the render passes it.
        const auto expected = options.tailSeconds ? totalSamples : lastEventSample;
        if (progress && expected > (juce::int64) rate) // only renders longer than a second
            progress (juce::jmin (1.0, (double) (position + n) / (double) expected));
    }

    processor.releaseResources();
    // Either a failed block write or a failed flush counts as failure. writer.reset() then closes
    // the file before it is moved.
    writeFailed = ! writer->flush() || writeFailed;
    writer.reset();

    // The output name is touched only here, after a complete write.
    if (writeFailed || ! temp.moveFileTo (options.outputFile))
    {
        temp.deleteFile();
        result.error = "cannot write output file: " + options.outputFile.getFullPathName();
        return result;
    }

    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    result.ok = true;
    // secondsRendered counts only written samples, so the part of a block cut off by TailWatch is
    // not included. realTimeFactor is that time over wall time: 60 s rendered in 3 s gives 20.
    result.secondsRendered = (double) written / rate;
    result.realTimeFactor = elapsed > 0.0 ? result.secondsRendered / elapsed : 0.0;
    return result;
}
} // namespace dolm
