#include "bank/MissingFilesReporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace dolm
{
namespace
{
void writeStandardErrorLine()
{
    std::fprintf (stderr, "%s: %s\n", MissingFilesReporter::title, MissingFilesReporter::message);
    std::fflush (stderr);
}

bool desktopIsAvailable()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

void StandardErrorReporter::reportMissingFiles()
{
    writeStandardErrorLine();
}

void AlertWindowReporter::reportMissingFiles()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
    {
        writeStandardErrorLine();
        return;
    }

    // The load may run on the host's state thread; windows belong to the message thread. The
    // box is asynchronous so that a load never waits for the user.
    mm->callAsync ([]
    {
        if (! desktopIsAvailable())
        {
            writeStandardErrorLine();
            return;
        }
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon,
                                                MissingFilesReporter::title,
                                                MissingFilesReporter::message,
                                                "OK");
    });
}

std::unique_ptr<MissingFilesReporter> createMissingFilesReporter (bool insidePluginWrapper)
{
    if (insidePluginWrapper)
        return std::make_unique<AlertWindowReporter>();
    return std::make_unique<StandardErrorReporter>();
}
} // namespace dolm
