/*
 * Gives the fuzz targets a private preset library in temporary folders and a StateTarget that
 * aborts on any value readState should never hand it. scratchLibrary builds the folders on first
 * use, writes two factory presets whose payloads come from writeState through a
 * CheckingStateTarget, scans them and selects "Soft". readAndCheckState reads the input into one
 * checking target and checks the change notices and the effect on the current preset. It then
 * writes that state back, checks the blob's size and checkState, and reads it into a second target
 * for comparison.
 */
#include "support/FuzzSupport.h"

#include "presets/PresetFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dolm::fuzz
{
namespace
{
// An empty juce::File here means the folders are not yet installed.
juce::File scratchRoot;

void removeScratchFolders()
{
    // Registered with atexit, so the temporary tree goes away when the fuzz process ends normally.
    scratchRoot.deleteRecursively();
}

juce::MemoryBlock examplePayload (PresetLibrary& library, float vowel)
{
    // Preset-manager form, so only parameter 0 carries the given value and every other parameter
    // keeps the 0.5 the constructor gives.
    CheckingStateTarget target (library, true);
    target.setParameterValueNotifyingHost (0, vowel);
    juce::MemoryBlock payload;
    writeState (payload, true, target);
    return payload;
}
} // namespace

void fail (const char* what, const char* file, int line)
{
    std::fprintf (stderr, "broken promise: %s (%s:%d)\n", what, file, line);
    std::abort();
}

juce::File installScratchFolders()
{
    // Later calls return the same user folder without making new folders or setting the
    // environment again.
    if (scratchRoot != juce::File())
        return scratchRoot.getChildFile ("user/Morvellan/Dolm");

    // A fresh Uuid per process keeps parallel fuzz runs from sharing or deleting each other's
    // folders.
    scratchRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("dolm-fuzz-" + juce::Uuid().toString());
    const auto shared = scratchRoot.getChildFile ("shared");
    const auto user = scratchRoot.getChildFile ("user");
    // createDirectory also makes the missing parent folders, so each line builds its whole path.
    shared.getChildFile ("Morvellan/Dolm/Factory Presets/01_General").createDirectory();
    user.getChildFile ("Morvellan/Dolm/User Presets").createDirectory();
    ::setenv ("DOLM_SHARED_DATA_BASE", shared.getFullPathName().toRawUTF8(), 1);
    ::setenv ("DOLM_USER_DATA_BASE", user.getFullPathName().toRawUTF8(), 1);
    std::atexit (removeScratchFolders);
    return user.getChildFile ("Morvellan/Dolm");
}

PresetLibrary& scratchLibrary()
{
    // Never deleted, so the library and its folders stay valid for every later fuzz input.
    static PresetLibrary* library = nullptr; // lives until exit, as the processor's does
    if (library == nullptr)
    {
        installScratchFolders();
        library = new PresetLibrary();

        // Two factory presets, so that host states can name a current preset.
        const auto general = library->getFactoryFolder().getChildFile ("01_General");
        for (auto [name, vowel] : { std::pair { "01_Mixed Voices", 0.25f }, std::pair { "02_Soft", 0.75f } })
        {
            const auto payload = examplePayload (*library, vowel);
            const auto wrapped = wrapPresetData (payload.getData(), payload.getSize());
            general.getChildFile (juce::String (name) + ".dolmpreset").replaceWithData (wrapped.getData(), wrapped.getSize());
        }
        // The scan runs after the files are written so both presets are listed; the selection then
        // gives readAndCheckState a valid current preset to compare against.
        library->scanLibrary();
        DOLM_FUZZ_CHECK (library->selectPresetByName ("General", "Soft"));
    }
    return *library;
}

CheckingStateTarget::CheckingStateTarget (PresetLibrary& l, bool presetManagerForm)
    : library (l), fromPresetManager (presetManagerForm)
{
    // Every parameter starts at 0.5, which is what a parameter the reader never touches compares
    // as.
    parameters.fill (0.5f);
}

float CheckingStateTarget::getParameterValue (int index) const
{
    DOLM_FUZZ_CHECK (index >= 0 && index < (int) parameters.size());
    return parameters[(size_t) index];
}

void CheckingStateTarget::setParameterValueNotifyingHost (int index, float value)
{
    DOLM_FUZZ_CHECK (index >= 0 && index < (int) parameters.size());
    DOLM_FUZZ_CHECK (value >= 0.0f && value <= 1.0f);
    parameters[(size_t) index] = value;
}

void CheckingStateTarget::setLegatoMode (bool on)
{
    // Legato starts true, so a call that passes the value already held fails: the reader must call
    // this only on a real change.
    DOLM_FUZZ_CHECK (on != legato);
    legato = on;
}

void CheckingStateTarget::applyReverbType (int type)
{
    DOLM_FUZZ_CHECK (type >= 0 && type < StateBlob::numReverbTypes);
    reverbType = type;
}

int CheckingStateTarget::getLfoShape (int lfo) const
{
    DOLM_FUZZ_CHECK (lfo >= 0 && lfo < 4);
    return lfoShapes[(size_t) lfo];
}

void CheckingStateTarget::applyLfoShapes (const std::array<int, 4>& shapes)
{
    for (auto shape : shapes)
        DOLM_FUZZ_CHECK (shape >= 0 && shape < StateBlob::numLfoShapes);
    lfoShapes = shapes;
}

void CheckingStateTarget::setVoiceType (int type)
{
    DOLM_FUZZ_CHECK (type >= 0 && type < StateBlob::numVoiceTypes);
    voiceType = type;
}

int CheckingStateTarget::getCtrlSource (int ctrl) const
{
    DOLM_FUZZ_CHECK (ctrl == 1 || ctrl == 2);
    return ctrl == 1 ? ctrl1 : ctrl2;
}

void CheckingStateTarget::setCtrlSource (int ctrl, int code)
{
    // In the preset-manager form any controller change fails; the host form accepts codes -2
    // through 127.
    DOLM_FUZZ_CHECK (! fromPresetManager); // presets never change the controller sources
    DOLM_FUZZ_CHECK (ctrl == 1 || ctrl == 2);
    DOLM_FUZZ_CHECK (code >= -2 && code <= 127);
    (ctrl == 1 ? ctrl1 : ctrl2) = code;
}

void CheckingStateTarget::setRoomType (int type)
{
    DOLM_FUZZ_CHECK (type >= 0 && type < StateBlob::numRoomTypes);
    roomType = type;
}

void CheckingStateTarget::applyTuning (const TuningSettings& settings)
{
    DOLM_FUZZ_CHECK (settings.a4 >= TuningSettings::minA4 && settings.a4 <= TuningSettings::maxA4);
    DOLM_FUZZ_CHECK (settings.glideSeconds >= 0.0 && settings.glideSeconds <= TuningSettings::maxGlideSeconds);
    // As the processor does: files that do not read give the default tuning.
    TuningTable table;
    // An empty result from buildTable means the scale read, so the settings are kept; any other
    // result falls back to a default TuningSettings.
    tuning = settings.buildTable (table).empty() ? settings : TuningSettings();
}

bool CheckingStateTarget::sameSettings (const CheckingStateTarget& other, bool withControllers) const
{
    // The controller sources count only when withControllers is set, which readAndCheckState does
    // only for the host form.
    return parameters == other.parameters && legato == other.legato && reverbType == other.reverbType
        && lfoShapes == other.lfoShapes && voiceType == other.voiceType && roomType == other.roomType
        && tuning == other.tuning
        && (! withControllers || (ctrl1 == other.ctrl1 && ctrl2 == other.ctrl2));
}

void readAndCheckState (const void* data, size_t size, bool fromPresetManager)
{
    auto& library = scratchLibrary();
    const auto currentBefore = library.getCurrentPreset();

    CheckingStateTarget target (library, fromPresetManager);
    readState (data, size, fromPresetManager, target);
    // Each non-empty blob must give exactly one change notice, and an empty blob none.
    DOLM_FUZZ_CHECK (target.getChangeNotices() == (size > 0 ? 1 : 0));

    const auto& current = library.getCurrentPreset();
    // Preset-manager reads and empty input must leave the current preset unchanged; host reads may
    // change it, but a valid current preset must then name an existing entry.
    if (fromPresetManager || size == 0)
        DOLM_FUZZ_CHECK (current.valid == currentBefore.valid && current.name == currentBefore.name
                         && current.categoryIndex == currentBefore.categoryIndex
                         && current.presetIndex == currentBefore.presetIndex);
    else if (current.valid)
        DOLM_FUZZ_CHECK (library.getEntry (current.categoryIndex, current.presetIndex) != nullptr);

    // Whatever was applied is a state this program can write, check and read back unchanged.
    juce::MemoryBlock written;
    writeState (written, fromPresetManager, target);
    // With the default tuning the blob has one of two fixed sizes; any other tuning adds a chunk
    // that makes it longer than largestSize.
    if (target.getTuning().isDefault())
        DOLM_FUZZ_CHECK (written.getSize() == StateBlob::size || written.getSize() == StateBlob::sizeWithCurrentPreset);
    else
        DOLM_FUZZ_CHECK (written.getSize() > StateBlob::largestSize);
    DOLM_FUZZ_CHECK (checkState (written.getData(), written.getSize()).isEmpty());

    CheckingStateTarget copy (library, fromPresetManager);
    readState (written.getData(), written.getSize(), fromPresetManager, copy);
    // The controller sources are compared only in the host form.
    DOLM_FUZZ_CHECK (copy.sameSettings (target, ! fromPresetManager));

    // The check accepts only what the reader applies without repairs.
    if (checkState (data, size).isEmpty())
        DOLM_FUZZ_CHECK (size >= 4 * StateBlob::numParameterWords && size % 4 == 0
                         && (size <= StateBlob::largestSize || ! target.getTuning().isDefault()));
}
} // namespace dolm::fuzz
