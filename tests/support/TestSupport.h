#pragma once

#include <juce_core/juce_core.h>

namespace dolm::test
{
/** A private pair of base folders for the product's data folders, removed on destruction.
    While it lives, DOLM_USER_DATA_BASE and DOLM_SHARED_DATA_BASE point into it. */
class TemporaryDataFolders
{
public:
    TemporaryDataFolders();
    ~TemporaryDataFolders();

    const juce::File& userBase() const noexcept { return user; }
    const juce::File& sharedBase() const noexcept { return shared; }

    /** The machine-wide product folder (created on request), where installed content lives. */
    juce::File sharedProductFolder (bool create = true) const;

    /** Points both base folders at fresh empty folders for the whole test process, so no test
        reaches the real user folders even when it does not ask for its own. */
    static void installProcessDefaults();

private:
    juce::File root, user, shared;
    juce::String previousUser, previousShared;
};

/** The content folder built by the build (singer material, factory presets), or an invalid file
    when the build has not produced it. */
juce::File builtContentFolder();

/** Whether the build has produced the factory presets and the singer material. */
bool builtPresetsAndSingersPresent();

/** Temporary user folders, with built content as the machine-wide folder. */
class BuiltContentFolders : public TemporaryDataFolders
{
public:
    explicit BuiltContentFolders (const juce::File& content = builtContentFolder());
};
} // namespace dolm::test
