#pragma once

// Which FFT implementation the framework's transforms - and with them the room convolution
// (PartitionedConvolver) - run on in this build.

namespace dolm
{
/** "FFTW" or "fallback" (the framework's own FFT), found by probing a real-only transform:
    FFTW leaves the unused upper half of the buffer alone, the fallback writes all of it. */
const char* activeFftEngine();
} // namespace dolm
