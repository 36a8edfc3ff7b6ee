#include "bank/SingerMaterial.h"

#include "bank/WaveletFile.h"

#include <vector>

namespace dolm
{
/** Everything one load produces before it is installed. */
struct SingerMaterial::Staging
{
    VoiceType type = VoiceType::mixed;
    VoiceTypeLayout layout;
    MemoryArena memory;           // the sets' float copies, all in one arena
    std::vector<WaveletSet> sets; // layer-major: index (layer - 1) * filesPerLayer + position
    std::array<float, (size_t) maxBankPositions> fileFrequency {};
    int filesRead = 0;
};

SingerMaterial::SingerMaterial (const DataFolders& f, Callback& c, MissingFilesReporter& r)
    : folders (f), callback (c), reporter (r)
{
}

SingerMaterial::~SingerMaterial() = default;

juce::File SingerMaterial::getWaveletFolder() const
{
    return folders.getSharedFolder().getChildFile ("appdata").getChildFile ("Wavelets");
}

void SingerMaterial::setVoiceType (int index)
{
    const auto type = voiceTypeFromIndex (index);
    if ((int) type == currentVoiceType.load())
        return;

    // Stored at once: choosing the same type again after a failed load does not retry.
    currentVoiceType = (int) type;

    // The host gets silence from here until the new voices exist.
    callback.suspendProcessing (true);

    Staging staging;
    staging.type = type;
    staging.layout = voiceTypeLayout (type);

    const bool ok = loadFiles (staging);
    filesReadByLastLoad = staging.filesRead;

    if (! ok)
    {
        failLoad();
        return; // processing stays suspended until another type loads
    }

    install (staging); // staging now holds the previous sets, released below
    loaded = true;
    callback.suspendProcessing (false);
}

bool SingerMaterial::loadFiles (Staging& staging)
{
    const auto sharedFolder = folders.getSharedFolder();
    const auto appdata = sharedFolder.getChildFile ("appdata");
    const auto wavelets = appdata.getChildFile ("Wavelets");
    if (! sharedFolder.isDirectory() || ! appdata.isDirectory() || ! wavelets.isDirectory())
        return false;

    const auto [filesPerLayer, layerCount] = staging.layout;
    staging.sets.resize ((size_t) (filesPerLayer * layerCount));

    for (int layer = 1; layer <= layerCount; ++layer)
        for (int p = 0; p < filesPerLayer; ++p)
        {
            const auto file = wavelets.getChildFile (waveletFileName (staging.type, layer, p));
            auto& set = staging.sets[(size_t) ((layer - 1) * filesPerLayer + p)];
            if (WaveletFile::load (file, voiceTypeFileGain (staging.type, p), set, &staging.memory) != WaveletFile::LoadResult::ok)
                return false;

            ++staging.filesRead;
            // Each layer overwrites the position's frequency, so the last layer's value stays.
            staging.fileFrequency[(size_t) p] = set.getFileFrequency();
        }
    return true;
}

void SingerMaterial::install (Staging& staging)
{
    const auto [filesPerLayer, layerCount] = staging.layout;

    const juce::ScopedLock voiceLock (callback.getVoiceLock());

    // Swap rather than assign: the previous sets leave with the staging object, after the old
    // voices that point at them have been deleted by the rebuild.
    for (int l = 0; l < maxBankLayers; ++l)
        for (int p = 0; p < maxBankPositions; ++p)
        {
            auto& slot = bank.sets[(size_t) (l * maxBankPositions + p)];
            if (l < layerCount && p < filesPerLayer)
                std::swap (slot, staging.sets[(size_t) (l * filesPerLayer + p)]);
            else if (! slot.isEmpty())
                staging.sets.push_back (std::move (slot));
        }

    std::swap (setMemory, staging.memory); // the previous sets' memory leaves with them
    bank.filesPerLayer = filesPerLayer;
    bank.layerCount = layerCount;
    bank.fileFrequency = staging.fileFrequency;
    bank.positionTable.build (bank.fileFrequency.data(), filesPerLayer);
    bank.fillSlotGrid (*bank.bankSlots);

    callback.rebuildVoices (bank);
}

void SingerMaterial::failLoad()
{
    loaded = false;
    {
        // The previous sets stay alive: voices built on them still exist (silent, since
        // processing stays suspended) and must never point at released memory.
        const juce::ScopedLock voiceLock (callback.getVoiceLock());
        bank.filesPerLayer = 0;
        bank.layerCount = 0;
    }
    reporter.reportMissingFiles();
}
} // namespace dolm
