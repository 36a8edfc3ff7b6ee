// dolm-spectrogram: per voice type, a vowel sweep (u-o-a-e-i, loud then soft) drawn as a
// spectrogram twice: straight from the singer files, and sung through the processor with its
// default settings. Written as docs/spectrogram-<type>.png so the singers' spectra can be judged
// by eye.
//
//     dolm-spectrogram <content folder> <output folder>
//
// The content folder is laid out as installed (it holds Morvellan/Dolm/appdata/Wavelets).

#include "SpectrogramImage.h"
#include "VowelSweep.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace dolm::spectrogram;

struct Picture
{
    int voiceType;
    const char* name;
    const char* title;
    int midiNote;
};

std::vector<TimeLabel> labelsFor (const VowelSweep& sweep)
{
    static const char* vowels[] = { "u", "o", "a", "e", "i" };
    std::vector<TimeLabel> labels;
    for (const auto& s : sweep.sections())
    {
        labels.push_back ({ s.start - 0.5 * sweep.holdSeconds, juce::String (s.name) });
        for (int v = 0; v < 5; ++v)
            labels.push_back ({ s.start + v * sweep.sweepSeconds / 4.0, vowels[v] });
    }
    return labels;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: dolm-spectrogram <content folder> <output folder>\n");
        return 2;
    }
    const auto content = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const auto wavelets = content.getChildFile ("Morvellan/Dolm/appdata/Wavelets");

    // The built content is the machine-wide folder; settings go to a scratch folder, never to
    // the user's own.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dolm-spectrogram", "");
    scratch.createDirectory();
    setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);
    setenv ("DOLM_USER_DATA_BASE", scratch.getFullPathName().toRawUTF8(), 1);

    const Picture pictures[] = {
        { 0, "mixed", "Mixed, A3", 57 },
        { 1, "male", "Male, D3", 50 },
        { 2, "female", "Female, E4", 64 },
    };

    int result = 0;
    output.createDirectory();
    for (const auto& p : pictures)
    {
        VowelSweep sweep;
        sweep.voiceType = p.voiceType;
        sweep.midiNote = p.midiNote;
        const auto files = playVowelSweepFromFiles (sweep, wavelets);
        const auto sung = singVowelSweep (sweep, 48000.0);
        if (files.empty() || sung.empty())
        {
            std::fprintf (stderr, "dolm-spectrogram: no singer material in %s\n", wavelets.getFullPathName().toRawUTF8());
            result = 1;
            break;
        }

        constexpr int width = 1400, panel = 700;
        juce::Image image (juce::Image::RGB, width, 2 * panel, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        const auto labels = labelsFor (sweep);
        SpectrogramStyle style;
        style.title = juce::String (p.title) + ": vowel sweep u-o-a-e-i, loud then soft, straight from the files";
        drawSpectrogram (g, { 0, 0, width, panel }, files, 44100.0, labels, style);
        style.title = juce::String (p.title) + ": the same sweep sung through the processor, default settings";
        drawSpectrogram (g, { 0, panel, width, panel }, sung, 48000.0, labels, style);

        const auto file = output.getChildFile (juce::String ("spectrogram-") + p.name + ".png");
        if (! writePng (image, file))
        {
            std::fprintf (stderr, "dolm-spectrogram: cannot write %s\n", file.getFullPathName().toRawUTF8());
            result = 1;
            break;
        }
    }
    scratch.deleteRecursively();
    return result;
}
