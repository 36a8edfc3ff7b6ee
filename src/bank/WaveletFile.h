#pragma once

#include "bank/WaveletSet.h"

#include <juce_core/juce_core.h>

namespace dolm
{
/** Reader for ".wlt" singer-material files.

    A file is a plain concatenation of little-endian records, read until the end of the file:

      offset 0   4 bytes   unused
      offset 4   float32   periodLength        pitch period in samples (fractional)
      offset 8   float32   waveletFrequency    this wavelet's fundamental in Hz
      offset 12  float32   referenceFrequency  averaged into the file frequency
      offset 16  8 bytes   unused
      offset 24  int32     sampleCount N
      offset 28  4 bytes   unused
      offset 32  int16[N]  samples, full scale 32767

    The reader accepts any bytes. The walk stops at the first record that is incomplete or whose
    sampleCount is negative; every complete record before it is kept. Fields that would make a
    later read leave the wavelet or produce NaN are repaired per record (see parse()).

    All functions run on the loading thread (message or host thread), never on the audio thread. */
namespace WaveletFile
{
    constexpr size_t headerSize = 32;

    /** Largest file the loader reads into memory; real files are a few hundred kilobytes. */
    constexpr juce::int64 maximumFileSize = 256 * 1024 * 1024;

    /** Range of the frequencies a loaded entry can carry (Hz). */
    constexpr float lowestFrequency = 1.0f;
    constexpr float highestFrequency = 20000.0f;

    /** Converts the bytes of one file. Every sample becomes trunc(s * gain) limited to
        -32768..32767. Repairs, per record:
          - sampleCount 0: the wavelet becomes one silent sample;
          - periodLength not finite or not positive: the whole record (sampleCount) is one period;
            more than sampleCount: limited to sampleCount; below 1: raised to 1;
          - waveletFrequency or referenceFrequency not finite or not positive: replaced by the
            mean of the file's valid reference frequencies (or 1 Hz when none is valid); valid
            ones are limited to lowestFrequency..highestFrequency.
        The set's float copies go into `memory` when one is given, else into the set itself. */
    WaveletSet parse (const void* data, size_t numBytes, float gain, MemoryArena* memory = nullptr);

    enum class LoadResult
    {
        ok,
        missing,        // the file (or a folder above it) does not exist
        unreadable,     // exists but could not be read, or is implausibly large
        tooFewWavelets  // fewer than WaveletSet::minimumWavelets complete records
    };

    /** Reads and converts a whole file; `result` is only replaced when the load succeeds. The
        float copies go where parse() puts them. */
    LoadResult load (const juce::File& file, float gain, WaveletSet& result, MemoryArena* memory = nullptr);

    /** The in-place conversion used by parse(): dest[i] = saturate (trunc (source[i] * gain)).
        Written so that the compiler runs it eight samples at a time. */
    void convertSamples (const int16_t* source, int16_t* dest, size_t count, float gain) noexcept;
} // namespace WaveletFile
} // namespace dolm
