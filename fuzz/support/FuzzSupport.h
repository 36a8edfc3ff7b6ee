#pragma once

// What the fuzz targets share: a failure that the fuzzer reports, private data folders with a
// small preset library, and a state target that checks what the state reader promises.

#include "presets/PresetLibrary.h"
#include "processor/StateBlob.h"

#include <array>

namespace dolm::fuzz
{
/** Reports a broken promise and aborts, which the fuzzer records as a finding with its input. */
[[noreturn]] void fail (const char* what, const char* file, int line);

#define DOLM_FUZZ_CHECK(condition) ((condition) ? (void) 0 : ::dolm::fuzz::fail (#condition, __FILE__, __LINE__))

/** Points the product's data folders at a private folder for the rest of the process (removed at
    exit) holding the factory category "General" with the presets "Mixed Voices" and "Soft".
    Returns the user product folder. Call before the first PresetLibrary is made. */
juce::File installScratchFolders();

/** The library of the scratch folders, made once. */
PresetLibrary& scratchLibrary();

/** Holds the settings it is given and checks each against what readState promises: parameter
    values in 0..1, indices within range, known controller sources only in the host form, legato
    changed only when it differs, a tuning within its ranges, and one change notice per applied
    blob. */
class CheckingStateTarget : public StateTarget
{
public:
    CheckingStateTarget (PresetLibrary& library, bool fromPresetManager);

    float getParameterValue (int index) const override;
    void setParameterValueNotifyingHost (int index, float normalisedValue) override;
    bool getLegatoMode() const override { return legato; }
    void setLegatoMode (bool on) override;
    int getReverbType() const override { return reverbType; }
    void applyReverbType (int type) override;
    int getLfoShape (int lfo) const override;
    void applyLfoShapes (const std::array<int, 4>& shapes) override;
    int getVoiceType() const override { return voiceType; }
    void setVoiceType (int type) override;
    int getCtrlSource (int ctrl) const override;
    void setCtrlSource (int ctrl, int code) override;
    int getRoomType() const override { return roomType; }
    void setRoomType (int type) override;
    TuningSettings getTuning() const override { return tuning; }
    void applyTuning (const TuningSettings& settings) override;
    PresetLibrary& getPresetLibrary() override { return library; }
    const PresetLibrary& getPresetLibrary() const override { return library; }
    void stateChanged() override { ++changeNotices; }

    int getChangeNotices() const noexcept { return changeNotices; }

    /** True when both hold the same settings (the controller sources only if `withControllers`). */
    bool sameSettings (const CheckingStateTarget& other, bool withControllers) const;

private:
    PresetLibrary& library;
    const bool fromPresetManager;
    std::array<float, StateBlob::numParameterWords> parameters;
    bool legato = true;
    int reverbType = 0, voiceType = 0, roomType = 0, ctrl1 = 1, ctrl2 = -2;
    std::array<int, 4> lfoShapes {};
    TuningSettings tuning;
    int changeNotices = 0;
};

/** Reads a state with the checking target and checks the reader's promises about the whole blob;
    then writes the state back and checks that the written blob passes checkState and reads back
    to the same settings. */
void readAndCheckState (const void* data, size_t size, bool fromPresetManager);
} // namespace dolm::fuzz
