// dolm-pitchtrack: the pitch of a held note, period by period, as the start-up preset sings it
// (one layer, no room or reverb, the note started on pitch), drawn for one or more content
// folders in one picture, so a change of the singer material or the preset can be judged by eye.
//
//     dolm-pitchtrack <output.png> <label>=<content folder> [<label>=<content folder> ...]
//
// A content folder is laid out as installed: Morvellan/Dolm/appdata/Wavelets and
// Morvellan/Dolm/Factory Presets.

#include "PitchTrack.h"

#include "params/ParameterTable.h"
#include "presets/PresetFormat.h"
#include "processor/BramorAudioProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace dolm;

constexpr double rate = 48000.0;
constexpr int blockSize = 512, note = 57; // A3
constexpr double heldSeconds = 4.0, fromSeconds = 0.5;
const char* startUpPreset = "Morvellan/Dolm/Factory Presets/01_General/01_Mixed Voices.dolmpreset";

/** The pitch track (cents against A3, one value per period) of the start-up preset's held A3. */
std::optional<std::vector<double>> singHeldNote (const juce::File& content)
{
    // Each call points the shared data base at this content folder before the processor below is
    // built, so that processor reads this folder's singer material and presets; the user data base
    // was already pointed at the scratch folder in main.
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
    juce::MemoryBlock bytes;
    if (! content.getChildFile (startUpPreset).loadFileAsData (bytes))
        return std::nullopt;
    // A preset file that cannot be read or unwrapped to its payload gives no track, and the caller
    // reports the folder.
    const auto payload = unwrapPresetData (bytes);
    if (! payload.has_value())
        return std::nullopt;

    BramorAudioProcessor processor (std::make_unique<StandardErrorReporter>());
    processor.setPresetData (payload->data, payload->size);
    if (! processor.isSingerMaterialLoaded())
        return std::nullopt;
    // These overrides come after setPresetData so the preset cannot undo them: one layer, no room,
    // no reverb, no voice randomness. The values are plain values, mapped to the host's 0..1
    // through each parameter's own range.
    for (auto [index, value] : { std::pair { Param::numVoices, 1.0f }, { Param::roomLevel, 0.0f },
                                 { Param::reverbLevel, 0.0f }, { Param::voiceRandomness, 0.0f } })
    {
        auto& p = processor.getParameterAt (index);
        p.setValueNotifyingHost (p.getNormalisableRange().convertTo0to1 (value));
    }
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // 4 s at 48 kHz is 192000 samples, which is exactly 375 blocks of 512, so `left` ends up
    // exactly `total` samples long.
    const int total = (int) (heldSeconds * rate);
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();
        // The note-on is sent only in the first block, at sample 0, and no note-off follows, so
        // the note is held through the whole render.
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // The buffer is cleared before every block, so the processor starts from silence each
        // time.
        buffer.clear();
        processor.processBlock (buffer, midi);
        // Only the left channel is analysed.
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    // For A3 (key 57) this gives 440 * 2^(-1) = 220 Hz.
    const double nominal = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    // The track starts at 0.5 s (sample 24000), which skips the note's onset. Harmonic 1 is the
    // fundamental, and one point is produced per period of round(48000 / 220) = 218 samples.
    return pitch::pitchTrackCents (left.data(), (int) (fromSeconds * rate), total, nominal, rate, 1);
}

struct Track
{
    juce::String label;
    std::vector<double> cents;
    juce::Colour colour;
};

juce::Image draw (const std::vector<Track>& tracks)
{
    constexpr int width = 1400, height = 560, left = 90, right = 30, top = 50, bottom = 60;
    constexpr double range = 40.0; // cents either side
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    const juce::Rectangle<int> plot (left, top, width - left - right, height - top - bottom);
    const double seconds = heldSeconds - fromSeconds;
    // This is the same rounded period that pitchTrackCents steps by, 218 / 48000 ≈ 4.54 ms, so
    // point i belongs at time i * periodSeconds.
    const double periodSeconds = std::round (rate / (440.0 * std::pow (2.0, (note - 69) / 12.0))) / rate;
    auto x = [&] (double t) { return (float) (plot.getX() + t / seconds * plot.getWidth()); };
    // ±40 cents spans the whole plot height: c = 40 maps to the top edge, c = -40 to the bottom
    // edge.
    auto y = [&] (double c) { return (float) (plot.getCentreY() - c / range * 0.5 * plot.getHeight()); };

    g.setFont (juce::Font (15.0f));
    for (int c = -40; c <= 40; c += 10)
    {
        g.setColour (c == 0 ? juce::Colours::grey : juce::Colours::lightgrey);
        g.drawHorizontalLine ((int) y (c), (float) plot.getX(), (float) plot.getRight());
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (c) + " ct", 0, (int) y (c) - 9, left - 8, 18, juce::Justification::centredRight);
    }
    // Tick s sits s seconds into the plotted span but is labelled with the time in the note: 0.5,
    // 1.5, 2.5 and 3.5 s.
    for (int s = 0; s <= (int) seconds; ++s)
        g.drawText (juce::String (s + fromSeconds, 1) + " s", (int) x (s) - 30, plot.getBottom() + 8, 60, 18, juce::Justification::centred);

    for (size_t k = 0; k < tracks.size(); ++k)
    {
        juce::Path path;
        const auto& t = tracks[k];
        for (size_t i = 0; i < t.cents.size(); ++i)
        {
            // Values are clamped to ±40 cents, so any excursion beyond that runs along the frame
            // instead of leaving it.
            const auto point = juce::Point<float> (x ((double) i * periodSeconds), y (juce::jlimit (-range, range, t.cents[i])));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (t.colour);
        g.strokePath (path, juce::PathStrokeType (1.6f));
        // The vibrato and SD figures use the unclamped track.
        const auto vibrato = pitch::measureVibrato (t.cents, periodSeconds);
        // Each track's legend line sits 20 px below the previous one.
        g.drawText (t.label + ": vibrato " + juce::String (vibrato.rateHz, 2) + " Hz, +-" + juce::String (vibrato.extentCents, 1)
                        + " cents; SD " + juce::String (pitch::standardDeviation (t.cents), 1) + " cents",
                    plot.getX() + 10, plot.getY() + 6 + 20 * (int) k, plot.getWidth() - 20, 18, juce::Justification::centredLeft);
    }
    g.setColour (juce::Colours::black);
    g.drawRect (plot);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText ("Pitch of a held A3, period by period: start-up preset, one layer, dry", plot.getX(), 14, plot.getWidth(), 24,
                juce::Justification::centredLeft);
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: dolm-pitchtrack <output.png> <label>=<content folder> ...\n");
        return 2;
    }

    // A fresh scratch folder stands in for the user data folder, so nothing the user has saved is
    // read. It is removed at the end whether the run succeeds or fails.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dolm-pitchtrack", "");
    scratch.createDirectory();
    setenv ("DOLM_USER_DATA_BASE", scratch.getFullPathName().toRawUTF8(), 1);

    // The last track (the build's own) stands out in blue; earlier ones recede in grey and orange.
    const juce::Colour newest (0xff1060c0), earlier[] = { juce::Colour (0xffb0b0b0), juce::Colour (0xffc04010) };
    std::vector<Track> tracks;
    int result = 0;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto label = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto content = juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf ("=", false, false));
        auto cents = singHeldNote (content);
        if (! cents.has_value())
        {
            std::fprintf (stderr, "dolm-pitchtrack: no singer material or start-up preset in %s\n", content.getFullPathName().toRawUTF8());
            result = 1;
            break;
        }
        // The last argument is drawn in blue. The first of the earlier ones is grey and every
        // other earlier one is orange; with three folders, for example, the colours are grey,
        // orange, blue.
        tracks.push_back ({ label, std::move (*cents), i == argc - 1 ? newest : earlier[(size_t) std::min (i - 2, 1)] });
    }

    if (result == 0)
    {
        const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        // The old file is deleted first because FileOutputStream writes after any existing content
        // instead of replacing it.
        output.deleteFile();
        juce::FileOutputStream stream (output);
        // The short-circuit means the image is drawn only once the stream has opened.
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (draw (tracks), stream))
        {
            std::fprintf (stderr, "dolm-pitchtrack: cannot write %s\n", output.getFullPathName().toRawUTF8());
            result = 1;
        }
    }
    scratch.deleteRecursively();
    return result;
}
