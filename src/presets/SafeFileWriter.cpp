/*
 * Writes the bytes to a hidden, randomly named temporary file beside the target, then checks the
 * stream status, the reported success and the file size. Only then is the temporary file renamed
 * over the target. Any failure deletes the temporary file and returns a lower-cased reason, so the
 * target keeps its old contents.
 */
#include "presets/SafeFileWriter.h"

namespace dolm
{
namespace
{
/** A system error text as part of a sentence: "Permission denied" -> "permission denied". */
juce::Result failure (const juce::String& reason)
{
    return juce::Result::fail (reason.substring (0, 1).toLowerCase() + reason.substring (1));
}
} // namespace

juce::Result SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes) const
{
    if (target.isDirectory())
        return failure ("it is a folder");

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return failure ("the folder does not exist");

    // A fresh file: an output stream would append to an existing one.
    juce::File temporary;
    // Names are drawn until one does not exist, so no existing file is ever opened.
    do
        temporary = folder.getChildFile ("." + target.getFileName() + "."
                                         + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                         + ".tmp");
    while (temporary.exists());

    juce::Result outcome = juce::Result::ok();
    {
        juce::FileOutputStream out (temporary, (size_t) bufferSize);
        if (! out.openedOk()) // nothing was created
        {
            const auto reason = out.getStatus().getErrorMessage();
            return failure (reason.isNotEmpty() ? reason : "the file could not be created");
        }

        const bool written = writeStep != nullptr ? writeStep (out, bytes)
                                                  : out.write (bytes.getData(), bytes.getSize());
        out.flush();
        // The flush comes before the status check, so errors from bytes still in the buffer are
        // caught; the stream closes at the end of this block, before the size check and the
        // rename.
        if (out.getStatus().failed())
            outcome = failure (out.getStatus().getErrorMessage());
        else if (! written)
            outcome = failure ("writing failed");
    }

    if (outcome.wasOk() && temporary.getSize() != (juce::int64) bytes.getSize())
        outcome = failure ("not everything could be written");
    // A failed replace leaves the target as it was and removes the temporary file below.
    if (outcome.wasOk() && ! temporary.replaceFileIn (target))
        outcome = failure ("the existing file could not be replaced");

    if (outcome.failed())
        temporary.deleteFile();
    return outcome;
}
} // namespace dolm
