#pragma once

#include "render/RenderOptions.h"

#include <functional>

namespace dolm
{
class BramorAudioProcessor;

/** Renders a MIDI file through a processor, as a host would, and writes a WAV file.
    The output appears only when the render succeeded: the audio goes to a temporary file in the
    same folder that is renamed into place at the end. */
class OfflineRenderer
{
public:
    struct Result
    {
        bool ok = false;
        juce::String error;       // one line naming the problem when !ok
        double secondsRendered = 0.0;
        double realTimeFactor = 0.0;
        float peak = 0.0f;                 // the largest absolute sample rendered
        juce::int64 samplesOverFullScale = 0; // clipped in an integer file (both channels)
    };

    /** The one-line warning for a render whose integer file clipped, or empty. */
    static juce::String clippingWarning (const RenderOptions&, const Result&);

    /** Called now and then with the fraction done (0..1). */
    using Progress = std::function<void (double)>;

    static Result render (const RenderOptions& options, const Progress& progress = {});
};
} // namespace dolm
