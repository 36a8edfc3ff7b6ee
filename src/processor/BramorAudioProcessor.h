#pragma once

#include "bank/MissingFilesReporter.h"
#include "bank/SingerMaterial.h"
#include "platform/DataFolders.h"
#include "presets/PresetLibrary.h"
#include "params/ParameterTable.h"
#include "processor/FactoryPrograms.h"
#include "processor/StateBlob.h"
#include "processor/TransportWatch.h"
#include "room/OutputChain.h"
#include "voice/LfoCoefficientTable.h"
#include "voice/WaveSynth.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace dolm
{
/** The plug-in's audio processor: owns the parameters, the data folders, the singer material,
    the voices and the effect chain.

    Threads: construction, destruction, prepareToPlay and state calls run on the message (or the
    host's set-up) thread; processBlock runs on the audio thread only.

    Members are declared in construction order; destruction runs in reverse. */
class BramorAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster
{
public:
    BramorAudioProcessor();

    /** As above, reporting missing singer material through `reporter` instead of the default
        (an alert window inside a plug-in wrapper, one line on standard error otherwise). */
    explicit BramorAudioProcessor (std::unique_ptr<MissingFilesReporter> reporter);
    ~BramorAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Dolm"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    /** Back to the start of playback: every voice stops at once, the room and reverb tails are
        silenced, and whatever runs on by itself (the reverb's modulation, the voices' random
        draws and alternations) starts again, so the output that follows depends only on the
        MIDI, the settings and the sample rate. Any thread; allocates nothing. */
    void reset() override;
    void memoryWarningReceived() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The programs are the factory presets (FactoryPrograms), in the browser's order; without
        installed factory presets there is one, "Default", the sound a new instance starts with.
        Choosing a program loads its preset as the preset browser does, on the calling thread
        with the same rules as setStateInformation. The current program follows the browser. */
    int getNumPrograms() override { return juce::jmax (1, factoryPrograms.size()); }
    int getCurrentProgram() override { return juce::jmax (0, currentProgram.load (std::memory_order_relaxed)); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The host parameter at a table index. */
    juce::AudioParameterFloat& getParameterAt (int index) const noexcept { return *parameters[(size_t) index]; }

    /** The host parameter's current normalised value (thread-safe read). */
    float getNormalisedValue (int index) const noexcept
    {
        return static_cast<const juce::AudioProcessorParameter&> (*parameters[(size_t) index]).getValue();
    }

    /** The plain-value snapshot taken at the top of the last block (audio thread). */
    const PlainValues& getPlainValues() const noexcept { return plainValues; }

    /** The rate every stage runs at: max(44100, the last prepared host rate). */
    double getWorkingSampleRate() const noexcept { return hostSampleRate; }

    const DataFolders& getDataFolders() const noexcept { return waveletFolders; }
    juce::PropertiesFile& getSettings() noexcept { return *settings; }

    /** The editor's selected envelope tab; survives closing the editor, not saved with the state. */
    int selectedEnvelopeTab = 0;

    //==============================================================================
    // Voice engine settings (message thread or the host's state thread). All of them are saved
    // with the state; none is a host parameter.

    /** Legato on: one sung line per held key sequence. Changing the mode forgets the held keys and
        releases every sounding note with its tail. */
    bool getLegatoMode() const noexcept { return synth.getLegatoMode(); }
    void setLegatoMode (bool on) { synth.setLegatoMode (on); }

    /** Shape (0 "Sine", 1 "Triangle", 2 "Square", 3 "Saw") of LFO 0..3 (pitch, vowel, dynamics,
        gain). Setting copies the shape's curve and rebuilds the coefficient table once; values
        outside 0..3 select "Sine". Never call these while holding the synthesiser's lock. */
    int getLfoShape (int lfo) const noexcept { return (int) lfoTable.getShape (lfo); }
    void setLfoShape (int lfo, int shape) { lfoTable.setShape (lfo, shape); }
    void applyLfoShapes (const std::array<int, 4>& shapes) { lfoTable.setShapes (shapes); }

    /** 0 "Mixed", 1 "Male", 2 "Female" (-1 before the first load). Setting loads the singer files
        with processing suspended and rebuilds the 24 voices; other indices select "Mixed", the
        current index does nothing. On failure the missing files are reported and processing
        stays suspended (silent) until another type loads. */
    int getVoiceType() const noexcept { return singerMaterial.getCurrentVoiceType(); }
    void setVoiceType (int type) { singerMaterial.setVoiceType (type); }
    bool isSingerMaterialLoaded() const noexcept { return singerMaterial.isLoaded(); }

    /** Source of Ctrl 1 (ctrl = 1) or Ctrl 2 (ctrl = 2): a controller number 0..127, -1 channel
        pressure or -2 key track. Any thread. */
    int getCtrlSource (int ctrl) const noexcept { return synth.getControllerSource (ctrl); }
    void setCtrlSource (int ctrl, int code) noexcept { synth.setControllerSource (ctrl, code); }

    /** MIDI learn for Ctrl 1 / Ctrl 2 (editor switches); hasLearned is polled by the editor. */
    void setCtrlLearnArmed (int ctrl, bool armed) noexcept { synth.setLearnArmed (ctrl, armed); }
    bool isCtrlLearnArmed (int ctrl) const noexcept { return synth.isLearnArmed (ctrl); }
    bool hasCtrlLearned (int ctrl) const noexcept { return synth.hasLearned (ctrl); }

    /** Current Ctrl 1 / Ctrl 2 value 0..1 (written by the audio thread). */
    float getCtrlValue (int ctrl) const noexcept { return synth.getControllerValue (ctrl); }

    /** Reverb preset 0..5 ("Normal" .. "Boomy") and room 0..4 ("Wooden" .. "Closet"); other
        values select 0. Any thread; takes effect from the next block. */
    int getReverbType() const noexcept { return outputChain.getReverbType(); }
    void setReverbType (int type) { outputChain.setReverbType (type); }
    int getRoomType() const noexcept { return outputChain.getRoomType(); }
    void setRoomType (int type) noexcept { outputChain.setRoomType (type); }

    /** Tuning: equal temperament, a Scala scale and mapping, or adaptive pure intonation, with the
        reference pitch A4 (message thread, or the host's state thread). Setting returns an empty
        string, or one line saying what is wrong with the files (then nothing changes); sounding
        notes follow the new tuning. Saved with the state and in presets. */
    juce::String setTuning (const TuningSettings&);
    const TuningSettings& getTuning() const noexcept { return tuningSettings; }

    /** Tells the host that a setting outside its parameters changed at the player's hand (voice
        type, LFO shape, legato, controller source, tuning), so it counts the project as changed
        and asks to save it. Message thread; a state or preset load does not call it. */
    void settingChangedByUser();

    /** Output meter peaks since the last call (any thread). */
    std::pair<float, float> readAndResetMeterPeaks() noexcept { return outputChain.readAndResetMeterPeaks(); }

    //==============================================================================
    // State and presets (message thread, or the host's state thread).

    /** The state blob in the preset-manager form (no controller sources, no preset identity). */
    juce::MemoryBlock getPresetData();
    /** Applies a preset payload: the controller sources and the current preset stay as they are. */
    void setPresetData (const void* data, size_t size);

    PresetLibrary& getPresetLibrary() noexcept { return presetLibrary; }
    const FactoryPrograms& getFactoryPrograms() const noexcept { return factoryPrograms; }

    /** Told by the preset browser after it loaded a library preset (message thread): the host's
        current program follows when the preset is a factory one. */
    void presetChosenInBrowser (int32_t categoryHash, int32_t presetHash);

    OutputChain& getOutputChain() noexcept { return outputChain; }
    WaveSynth& getSynth() noexcept { return synth; }
    const WaveletBank& getWaveletBank() const noexcept { return singerMaterial.getBank(); }

    /** The longest stretch the voices render in one go; longer host blocks are rendered in
        slices of at most this many samples, each with the MIDI events that fall into it. */
    static constexpr int maxRenderSlice = 10000;

private:
    void refreshPlainValues() noexcept;
    void stopVoicesAndForgetHistory() noexcept;
    /** The host's transport started or jumped (audio thread, between blocks): the random source
        and the silent voices' alternations start again as after reset(), and the output chain
        restarts (OutputChain::restart: afresh when it is silent, with its tail otherwise). A
        sounding note goes on as it was. */
    void restartFreeRunningState() noexcept;
    /** Runs the voices and the output chain once on throwaway blocks and starts afresh, as
        reset() does: the first block a host plays finds their code and data in the caches. */
    void warmUp (int maximumBlockSize);
    void renderSlices (juce::AudioBuffer<float>&, const juce::MidiBuffer&) noexcept;
    void renderVoicesAndOutputChain (juce::AudioBuffer<float>& block, const juce::MidiBuffer&) noexcept;
    void renderVoices (juce::AudioBuffer<float>& block, const juce::MidiBuffer&) noexcept;

    /** Output chain: runs over the synthesiser's output of one rendered stretch (channels 0 and 1,
        numSamples from 0; may be 0). */
    void runOutputChain (juce::AudioBuffer<float>& block, int numSamples) noexcept;

    /** Applies a state blob with processing suspended throughout, so no block hears it half
        applied; processing resumes only if singer material is loaded. */
    void applyState (const void* data, size_t size, bool fromPresetManager);

    /** Processing runs only while singer material is loaded and no state is being applied. */
    void updateSuspension();
    bool materialSuspended = false; // message thread
    bool applyingState = false;     // message thread

    /** What the singer-material loader needs: suspension, the voice lock and the voice rebuild. */
    struct MaterialCallback : SingerMaterial::Callback
    {
        explicit MaterialCallback (BramorAudioProcessor& p) : owner (p) {}
        void suspendProcessing (bool shouldBeSuspended) override
        {
            owner.materialSuspended = shouldBeSuspended;
            owner.updateSuspension();
        }
        const juce::CriticalSection& getVoiceLock() override { return owner.synth.getLock(); }
        void rebuildVoices (const WaveletBank& bank) override { owner.rebuildVoices (bank); }
        BramorAudioProcessor& owner;
    };

    /** What the state blob reads and applies. */
    struct StateAccess : StateTarget
    {
        explicit StateAccess (BramorAudioProcessor& p) : owner (p) {}
        float getParameterValue (int index) const override { return owner.getNormalisedValue (index); }
        void setParameterValueNotifyingHost (int index, float v) override { owner.getParameterAt (index).setValueNotifyingHost (v); }
        bool getLegatoMode() const override { return owner.getLegatoMode(); }
        void setLegatoMode (bool on) override { owner.setLegatoMode (on); }
        int getReverbType() const override { return owner.getReverbType(); }
        void applyReverbType (int type) override { owner.setReverbType (type); }
        int getLfoShape (int lfo) const override { return owner.getLfoShape (lfo); }
        void applyLfoShapes (const std::array<int, 4>& shapes) override { owner.applyLfoShapes (shapes); }
        int getVoiceType() const override { return owner.getVoiceType(); }
        void setVoiceType (int type) override { owner.setVoiceType (type); }
        int getCtrlSource (int ctrl) const override { return owner.getCtrlSource (ctrl); }
        void setCtrlSource (int ctrl, int code) override { owner.setCtrlSource (ctrl, code); }
        int getRoomType() const override { return owner.getRoomType(); }
        void setRoomType (int type) override { owner.setRoomType (type); }
        TuningSettings getTuning() const override { return owner.getTuning(); }
        void applyTuning (const TuningSettings& tuning) override
        {
            if (owner.setTuning (tuning).isNotEmpty())
                owner.setTuning ({});
        }
        PresetLibrary& getPresetLibrary() override { return owner.presetLibrary; }
        const PresetLibrary& getPresetLibrary() const override { return owner.presetLibrary; }
        void stateChanged() override { owner.sendChangeMessage(); } // asynchronous; only with listeners
        BramorAudioProcessor& owner;
    };

    /** Replaces the voices with 24 new ones on `bank` (message thread, under the voice lock). */
    void rebuildVoices (const WaveletBank& bank);

    // 1. Data folders used by the singer-material loader.
    DataFolders waveletFolders { "Dolm", "group.morvellan.dolm" };

    // 2. LFO coefficient table (built flat; the four Sine curves are applied after the parameters).
    LfoCoefficientTable lfoTable;

    // 3, 4. Everything after the voices: tone filters, the five room convolutions, the reverb,
    // return levels, output gain, meters, and their scratch buffers.
    OutputChain outputChain;

    // 5. The synthesiser: legato on, Ctrl 1 on the mod wheel, Ctrl 2 on key track.
    WaveSynth synth;

    // 6. Singer material: the wavelet bank, its slots and the frequency-to-position table.
    std::unique_ptr<MissingFilesReporter> missingFilesReporter;
    MaterialCallback materialCallback { *this };
    SingerMaterial singerMaterial { waveletFolders, materialCallback, *missingFilesReporter };

    // 7. The preset library, scanned at construction.
    PresetLibrary presetLibrary;
    StateAccess stateAccess { *this };
    FactoryPrograms factoryPrograms { presetLibrary };
    std::atomic<int> currentProgram { -1 }; // the factory program the sound came from, or -1
    /** The factory program of the library's current preset, or -1. */
    int programOfCurrentPreset() const;

    // MIDI of one slice of a long host block, and of one part of a block split at its tuning
    // messages: the events before the part's end and those at it (capacity reserved in the
    // constructor).
    static constexpr size_t sliceMidiCapacity = 65536;
    juce::MidiBuffer sliceMidi, partMidi, partEndMidi;

    // 8. Settings file (editor preferences such as the zoom).
    DataFolders settingsFolders { "Dolm" };
    std::unique_ptr<juce::PropertiesFile> settings;

    // 9. Host parameters (owned by the base's parameter list) and the plain snapshot.
    std::array<juce::AudioParameterFloat*, numParameters> parameters {};
    PlainValues plainValues {};

    // 10. Tuning as the user chose it (the synthesiser holds the table it makes).
    TuningSettings tuningSettings;

    // 11. Processor-level settings and block state.
    double hostSampleRate = 44100.0;
    double preparedRate = 0.0;
    TransportWatch transportWatch; // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BramorAudioProcessor)
};
} // namespace dolm
