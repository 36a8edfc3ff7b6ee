#pragma once

#include "tuning/TuningSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace dolm
{
class PresetLibrary;

/** What the state code reads from and applies to: implemented by the processor.

    All calls come from the thread that writes or reads the state (the message thread, or the
    host's non-audio thread for host state). Setters apply the setting completely, including
    whatever the audio side needs to pick it up. */
class StateTarget
{
public:
    virtual ~StateTarget() = default;

    /** Normalised (0..1) value of host parameter index (0..64). */
    virtual float getParameterValue (int index) const = 0;
    /** Sets a host parameter and tells the host, as for a user edit. */
    virtual void setParameterValueNotifyingHost (int index, float normalisedValue) = 0;

    virtual bool getLegatoMode() const = 0;
    /** Called only with a mode that differs from the current one: empties the held-note list,
        stops all notes allowing tail-off, then switches the mode. */
    virtual void setLegatoMode (bool on) = 0;

    virtual int getReverbType() const = 0;
    /** Sets reverbType (0..5) and loads its reverb preset. */
    virtual void applyReverbType (int type) = 0;

    /** Shape (0 Sine, 1 Triangle, 2 Square, 3 Saw) of LFO 0..3 (pitch, vowel, dynamics, gain). */
    virtual int getLfoShape (int lfo) const = 0;
    /** Sets all four shapes, copies their curves into the LFO lanes and rebuilds the coefficient
        table once. */
    virtual void applyLfoShapes (const std::array<int, 4>& shapes) = 0;

    virtual int getVoiceType() const = 0;
    /** Loads the singer material of a voice type (0..2); ignores the current type. */
    virtual void setVoiceType (int type) = 0;

    /** Source code of Ctrl 1 (ctrl = 1) or Ctrl 2 (ctrl = 2): a MIDI controller number 0..127,
        -1 channel pressure or -2 key track. */
    virtual int getCtrlSource (int ctrl) const = 0;
    virtual void setCtrlSource (int ctrl, int code) = 0;

    virtual int getRoomType() const = 0;
    virtual void setRoomType (int type) = 0;

    virtual TuningSettings getTuning() const = 0;
    /** Applies a tuning; one whose files do not read gives the default tuning instead. */
    virtual void applyTuning (const TuningSettings&) = 0;

    virtual PresetLibrary& getPresetLibrary() = 0;
    virtual const PresetLibrary& getPresetLibrary() const = 0;

    /** Sent after a state was applied: an open editor re-reads every setting. */
    virtual void stateChanged() = 0;
};

/** The state blob: 65 normalised parameter values (float32) followed by int32 words for legato,
    reverb type, the four LFO shapes, voice type, the two controller sources and the room type;
    in host state, when a library preset is current, two more words identify it by the name
    hashes of its category and its name. All little-endian.

    The host form (fromPresetManager false) is what the host stores in its project; the
    preset-manager form is the payload of preset files and leaves the controller sources and the
    current preset alone when read.

    A tuning other than the default (equal temperament at 440 Hz) follows at byte 312, after the
    words that identify the current preset (in the preset-manager form, or without a current
    preset, they hold 0 and 1, which name no preset) and a spare word, as a tagged chunk
    (TuningSettings::toChunk). A default tuning writes nothing, so such blobs are exactly what
    they were before tuning existed; a blob without the chunk means the default tuning. */
namespace StateBlob
{
    inline constexpr size_t numParameterWords = 65;
    inline constexpr size_t size = 300;               // everything but the preset identity
    inline constexpr size_t sizeWithCurrentPreset = 308;
    inline constexpr size_t largestSize = 312;        // factory files and the built-in state, without a tuning
    inline constexpr size_t tuningOffset = 312;       // where a tuning chunk starts
    inline constexpr int numReverbTypes = 6, numLfoShapes = 4, numVoiceTypes = 3, numRoomTypes = 5;
} // namespace StateBlob

/** Appends the blob to destination (which keeps its previous content). */
void writeState (juce::MemoryBlock& destination, bool fromPresetManager, const StateTarget&);

/** Applies a blob of any length: missing words read as 0, out-of-range settings become 0 and
    parameter values are limited to 0..1. An empty blob changes nothing; anything else ends with
    StateTarget::stateChanged().

    Nothing here isolates the audio thread: the caller suspends processing around the call. */
void readState (const void* data, size_t size, bool fromPresetManager, StateTarget&);

/** Checks that bytes are a state blob rather than something else, since readState applies
    anything. A blob is a whole number of words from the 65 parameter values up to
    StateBlob::largestSize bytes, and holds only what writeState writes: every parameter value a
    number in 0..1, legato 0 or 1, every index within its range and known controller sources.
    Returns an empty string for a blob, otherwise a phrase naming the first problem. */
juce::String checkState (const void* data, size_t size);

/** The sound a new instance starts with: the factory preset "General" / "Mixed Voices" when it is
    installed and readable (it becomes the current preset), otherwise the built-in default state
    read in the host form. Called once at the end of the processor's construction, after the
    preset library has been scanned. */
void applyStartupState (StateTarget&);
} // namespace dolm
