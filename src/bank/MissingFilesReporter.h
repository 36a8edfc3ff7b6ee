#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace dolm
{
/** Tells the user that the singer material could not be loaded. The only user-visible error of
    the product. Implementations never block the caller. */
class MissingFilesReporter
{
public:
    virtual ~MissingFilesReporter() = default;

    static constexpr const char* title = "Dolm: Missing files";
    static constexpr const char* message =
        "Dolm couldn't locate necessary external files. Please reinstall Dolm and restart the software.";

    /** Called on the loading thread (message thread or the host's state thread). */
    virtual void reportMissingFiles() = 0;
};

/** Writes one line ("Dolm: Missing files: <message>") to standard error. For command-line tools. */
class StandardErrorReporter : public MissingFilesReporter
{
public:
    void reportMissingFiles() override;
};

/** Inside the plug-in: posts an asynchronous alert window (no icon, one "OK" button) to the
    message thread. When no display is available at that moment, or no message thread exists, it
    falls back to the standard-error line. */
class AlertWindowReporter : public MissingFilesReporter
{
public:
    void reportMissingFiles() override;
};

/** The reporter for a processor: the alert window when running inside a plug-in wrapper (VST3,
    LV2, Standalone), the standard-error line otherwise (offline renderer, tests). */
std::unique_ptr<MissingFilesReporter> createMissingFilesReporter (bool insidePluginWrapper);
} // namespace dolm
