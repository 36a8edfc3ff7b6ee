#include "presets/SafeFileWriter.h"

namespace dolm
{
bool SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes) const
{
    if (target.isDirectory())
        return false;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return false;

    // A fresh file: an output stream would append to an existing one.
    juce::File temporary;
    do
        temporary = folder.getChildFile ("." + target.getFileName() + "."
                                         + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                         + ".tmp");
    while (temporary.exists());

    bool written = false;
    {
        juce::FileOutputStream out (temporary, (size_t) bufferSize);
        if (out.openedOk())
        {
            written = writeStep != nullptr ? writeStep (out, bytes)
                                           : out.write (bytes.getData(), bytes.getSize());
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (written && temporary.getSize() == (juce::int64) bytes.getSize() && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace dolm
