#pragma once

#include "bank/MissingFilesReporter.h"
#include "bank/VoiceTypes.h"
#include "bank/WaveletBank.h"
#include "platform/DataFolders.h"
#include "platform/MemoryArena.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace dolm
{
/** Loads the singer files of a voice type into the WaveletBank and has the voices rebuilt on it.

    The files live in <sharedFolder>/appdata/Wavelets. A load reads every file of the type into a
    staging bank first; only when all of them were read is the material swapped in, under the
    synthesiser's lock and with processing suspended, immediately followed (still under the lock)
    by the voice rebuild. The audio thread can therefore read the bank without locks: it never
    renders while the material changes, and the voices it renders always point at live sets.

    A failed load (missing folder or file, unreadable file, fewer than nine wavelets) reports the
    missing files once, sets filesPerLayer and layerCount to 0, keeps the previous sets alive (the
    old voices still point at them), does not rebuild the voices and leaves processing suspended
    until a later load of another voice type succeeds.

    Threads: setVoiceType runs on the message thread or the host's state-restore thread, never on
    the audio thread and never concurrently with itself. */
class SingerMaterial
{
public:
    /** What the loader needs from the processor. */
    class Callback
    {
    public:
        virtual ~Callback() = default;

        /** juce::AudioProcessor::suspendProcessing. */
        virtual void suspendProcessing (bool shouldBeSuspended) = 0;

        /** The synthesiser's lock (juce::Synthesiser::getLock()), the one the audio thread holds
            while rendering the voices. */
        virtual const juce::CriticalSection& getVoiceLock() = 0;

        /** Deletes every voice and builds the 24 new ones on `bank` (each fills its grid with
            WaveletBank::fillSlotGrid and is added with the synthesiser's current rate).
            Called with the voice lock held and processing suspended. */
        virtual void rebuildVoices (const WaveletBank& bank) = 0;
    };

    /** `folders`, `callback` and `reporter` must outlive this object. Nothing is loaded yet. */
    SingerMaterial (const DataFolders& folders, Callback& callback, MissingFilesReporter& reporter);
    ~SingerMaterial();

    /** Selects a voice type: 0 "Mixed", 1 "Male", 2 "Female"; any other index means 0. Does
        nothing when the index equals the current one (also after a failed load). */
    void setVoiceType (int index);

    /** -1 before the first setVoiceType, afterwards the last requested type (even if it failed). */
    int getCurrentVoiceType() const noexcept { return currentVoiceType.load(); }

    /** True when the last load succeeded and the voices play its material. */
    bool isLoaded() const noexcept { return loaded.load(); }

    /** Number of files read and converted by the last setVoiceType that loaded anything. */
    int getFilesReadByLastLoad() const noexcept { return filesReadByLastLoad; }

    const WaveletBank& getBank() const noexcept { return bank; }

    /** Resets the bank's own slot records for a new rate (prepareToPlay, message thread). */
    void prepareToPlay (double sampleRate) noexcept { bank.resetBankSlots (sampleRate); }

    /** <sharedFolder>/appdata/Wavelets. */
    juce::File getWaveletFolder() const;

private:
    struct Staging;
    bool loadFiles (Staging& staging);
    void install (Staging& staging);
    void failLoad();

    const DataFolders& folders;
    Callback& callback;
    MissingFilesReporter& reporter;

    MemoryArena setMemory; // the installed sets' float copies; declared first, so it outlives them
    WaveletBank bank;
    std::atomic<int> currentVoiceType { -1 };
    std::atomic<bool> loaded { false };
    int filesReadByLastLoad = 0;

    JUCE_DECLARE_NON_COPYABLE (SingerMaterial)
};
} // namespace dolm
