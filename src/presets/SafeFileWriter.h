#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace dolm
{
/** Replaces a file's contents without ever leaving it half-written: the bytes go to a temporary
    file beside the target, which is renamed over the target only once everything was written and
    flushed. A failed write removes the temporary file and leaves any previous target untouched.
    The temporary file is hidden and ends in ".tmp", so a preset scan never lists it.

    Message thread (does file I/O). */
class SafeFileWriter
{
public:
    /** Fills the opened temporary stream; returns false when writing failed. Replaceable so that
        tests can simulate a full disk. */
    using WriteStep = std::function<bool (juce::OutputStream&, const juce::MemoryBlock&)>;

    explicit SafeFileWriter (int streamBufferSize = 8192) : bufferSize (streamBufferSize) {}

    /** Ok, or a failure whose message says why in a few lower-case words ("permission denied",
        "no space left on device", "the folder does not exist"). */
    juce::Result write (const juce::File& target, const juce::MemoryBlock& bytes) const;

    void setWriteStep (WriteStep step) { writeStep = std::move (step); }

private:
    int bufferSize;
    WriteStep writeStep;
};
} // namespace dolm
