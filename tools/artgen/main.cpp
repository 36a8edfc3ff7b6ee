// dolm-artgen: renders the editor's artwork from the readable sources in assets/art.
//
//   dolm-artgen render <art folder> <font folder> <output folder>
//       every image of the artwork catalogue as <name>.png (design size) and <name>2x.png
//   dolm-artgen sheet <art folder> <font folder> <output.png>
//       a contact sheet of all images with mock-ups of the windows, and beside it <output>_main.png,
//       the main window at 200 % with every widget's image in place
//   dolm-artgen icon <art folder> <output folder>
//       the application icon as app_icon_<size>.png for every icon-theme size, and as app_icon.svg

#include "AppIcon.h"
#include "ArtRenderer.h"
#include "ContactSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
bool writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

int fail (const juce::String& message)
{
    std::cerr << "dolm-artgen: " << message << std::endl;
    return 1;
}

int writeAppIcon (const juce::File& artFolder, const juce::File& output)
{
    juce::String error;
    dolm::art::ArtSources sources;
    dolm::art::AppIcon icon;
    if (! sources.load (artFolder, error) || ! dolm::art::renderAppIcon (sources, icon, error))
        return fail (error);
    if (! output.createDirectory() || ! output.getChildFile ("app_icon.svg").replaceWithText (icon.svg))
        return fail ("cannot write into " + output.getFullPathName());
    for (auto& rendering : icon.renderings)
        if (! writeFile (output.getChildFile ("app_icon_" + juce::String (rendering.size) + ".png"),
                         dolm::art::encodePng (rendering.image)))
            return fail ("cannot write into " + output.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");
    const bool isIcon = command == "icon" && argc == 4;
    if (! isIcon && (argc != 5 || (command != "render" && command != "sheet")))
        return fail ("usage: dolm-artgen render|sheet <art folder> <font folder> <output>\n"
                     "       dolm-artgen icon <art folder> <output folder>");

    juce::ScopedJuceInitialiser_GUI framework;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (isIcon)
        return writeAppIcon (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));

    const auto artFolder = cwd.getChildFile (argv[2]);
    const auto fontFolder = cwd.getChildFile (argv[3]);
    const auto output = cwd.getChildFile (argv[4]);

    juce::String error;
    dolm::art::ArtSources sources;
    dolm::art::Faces faces;
    std::vector<dolm::art::RenderedImage> images;
    if (! sources.load (artFolder, error) || ! faces.load (fontFolder, error)
        || ! dolm::art::renderCatalogue (sources, faces, images, error))
        return fail (error);

    if (command == "sheet")
    {
        output.getParentDirectory().createDirectory();
        const auto mockup = output.getSiblingFile (output.getFileNameWithoutExtension() + "_main.png");
        if (! writeFile (output, dolm::art::encodePng (dolm::art::makeContactSheet (images, faces)))
            || ! writeFile (mockup, dolm::art::encodePng (dolm::art::makeMainWindowMockup (images, faces))))
            return fail ("cannot write " + output.getFullPathName());
        return 0;
    }

    if (! output.createDirectory())
        return fail ("cannot create " + output.getFullPathName());
    for (auto& image : images)
    {
        if (! writeFile (output.getChildFile (image.name + ".png"), dolm::art::encodePng (image.single))
            || ! writeFile (output.getChildFile (image.name + "2x.png"), dolm::art::encodePng (image.twice)))
            return fail ("cannot write into " + output.getFullPathName());
    }
    return 0;
}
