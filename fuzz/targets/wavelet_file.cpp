// Singer material: the first byte picks a voice type and file position (and so the gain the loader
// applies), the rest is a ".wlt" file. It is loaded by the loader's own rules, and every loaded
// wavelet is read the way a voice reads it.

#include "support/FuzzSupport.h"

#include "bank/VoiceTypes.h"
#include "bank/WaveletBank.h"
#include "bank/WaveletFile.h"

#include <cmath>

using namespace dolm;

namespace
{
void checkEntries (const WaveletSet& set)
{
    DOLM_FUZZ_CHECK (set.size() >= WaveletSet::minimumWavelets);

    const int16_t* blockStart = set[0].samples;
    const int16_t* blockEnd = blockStart + set.getSampleCount();
    for (const auto& w : set)
    {
        DOLM_FUZZ_CHECK (w.sampleCount >= 1);
        DOLM_FUZZ_CHECK (w.samples >= blockStart && w.samples + w.sampleCount <= blockEnd);
        DOLM_FUZZ_CHECK (w.periodLength >= 1.0f && w.periodLength <= (float) w.sampleCount);
        for (float f : { w.waveletFrequency, w.referenceFrequency })
            DOLM_FUZZ_CHECK (f >= WaveletFile::lowestFrequency && f <= WaveletFile::highestFrequency);

        for (float phase : { 0.0f, 0.25f, 0.5f, 0.999999f, 1.0f })
        {
            const float v = WaveletBank::readWavelet (w, phase);
            DOLM_FUZZ_CHECK (std::isfinite (v) && std::abs (v) <= 1.0001f);
        }
    }

    const float fileFrequency = set.getFileFrequency();
    DOLM_FUZZ_CHECK (fileFrequency >= WaveletFile::lowestFrequency && fileFrequency <= WaveletFile::highestFrequency);

    // The frequency-to-position table stays on the file positions whatever the frequencies are.
    static PositionByFrequency table;
    const float frequencies[] = { fileFrequency, fileFrequency * 0.5f };
    table.build (frequencies, 2);
    for (float hz : { 0.0f, fileFrequency, 440.0f, 19999.0f })
    {
        const float position = table.positionFor (hz);
        DOLM_FUZZ_CHECK (position >= 0.0f && position <= 1.0f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const auto type = voiceTypeFromIndex (data[0] % numVoiceTypes);
    const float gain = voiceTypeFileGain (type, (data[0] / numVoiceTypes) % voiceTypeLayout (type).filesPerLayer);

    static const auto file = fuzz::installScratchFolders().getChildFile ("fuzz.wlt");
    if (! file.replaceWithData (data + 1, size - 1))
        return 0;

    WaveletSet set;
    const auto result = WaveletFile::load (file, gain, set);
    if (result == WaveletFile::LoadResult::ok)
        checkEntries (set);
    else
        DOLM_FUZZ_CHECK (set.isEmpty());
    return 0;
}
