#pragma once

// Which FFT implementation the room convolution (PartitionedConvolver, through RealFft) runs on
// in this build.

namespace dolm
{
/** "FFTW" or "fallback" (the framework's own FFT). */
const char* activeFftEngine();
} // namespace dolm
