#pragma once

// Runs the dolm-render program as a user would, for the renderer tests.

#include <juce_core/juce_core.h>

namespace dolm::test
{
struct RenderRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error
};

inline RenderRun runRenderer (const juce::StringArray& args)
{
    juce::StringArray command;
    command.add (DOLM_RENDER_EXE);
    command.addArray (args);
    juce::ChildProcess process;
    RenderRun r;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    r.exitCode = (int) process.getExitCode();
    return r;
}
} // namespace dolm::test
