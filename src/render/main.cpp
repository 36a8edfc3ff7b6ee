// dolm-render: renders a Standard MIDI File through Dolm offline and writes a WAV file.

#include "presets/PresetLibrary.h"
#include "render/Listings.h"
#include "render/OfflineRenderer.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    // Lives until main returns, so JUCE stays initialised for the listings and the render below.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    // argv[0], the program name, is skipped; each argument is taken as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // Help and version are matched anywhere in the arguments before parsing, so they succeed even
    // when the rest would fail to parse.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << dolm::RenderOptions::usage();
        return 0;
    }
    if (args.contains ("--version"))
    {
        std::cout << "dolm-render " << DOLM_VERSION_STRING << "\n";
        return 0;
    }

    juce::String error;
    auto options = dolm::RenderOptions::parse (args, error);
    // Exit codes: 2 for a bad command line, 1 for a failed render, 0 otherwise.
    if (! options)
    {
        std::cerr << "dolm-render: " << error << "\n" << dolm::RenderOptions::usage();
        return 2;
    }

    // Listings print and return without rendering; when both are asked for, parameters come first.
    if (options->rendersNothing())
    {
        if (options->listParameters)
            std::cout << dolm::listParameters();
        if (options->listPresets)
            std::cout << dolm::listPresets (dolm::PresetLibrary());
        return 0;
    }

    // The bar is drawn only on a terminal, so redirected stderr gets no carriage returns.
    const bool showProgress = ! options->quiet && isatty (fileno (stderr));
    int lastPercent = -1;
    auto progress = [&] (double fraction) {
        // Example: fraction 0.5 gives 50%, 12 filled cells and 13 blanks; a repeated percent draws
        // nothing.
        const int percent = (int) (fraction * 100.0);
        if (! showProgress || percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent / 4;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (25 - filled), ' ')
                  << "] " << percent << "%" << std::flush;
    };

    const auto result = dolm::OfflineRenderer::render (*options, progress);
    // Ends the bar's line only if one was drawn.
    if (showProgress && lastPercent >= 0)
        std::cerr << "\n";

    if (! result.ok)
    {
        std::cerr << "dolm-render: " << result.error << "\n";
        return 1;
    }

    // A clipping warning goes to stderr but leaves the exit code at 0.
    if (const auto warning = dolm::OfflineRenderer::clippingWarning (*options, result); warning.isNotEmpty())
        std::cerr << "dolm-render: " << warning << "\n";

    if (! options->quiet)
        std::cout << "rendered " << juce::String (result.secondsRendered, 2) << " s of audio at "
                  << juce::String (result.realTimeFactor, 1) << "x real time\n";
    return 0;
}
