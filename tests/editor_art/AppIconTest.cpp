// The application icon: rendered at every icon-theme size from its drawing, written as a plain SVG
// for the scalable icon, embedded for the Standalone's window, and refused when the drawing cannot
// serve as an icon.

#include "AppIcon.h"
#include "ArtRenderer.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
namespace
{
    juce::File artSourceFolder() { return juce::File (DOLM_SOURCE_DIR).getChildFile ("assets/art"); }
} // namespace

TEST (AppIcon, RendersEverySizeAsARoundedOpaqueSquareWithTheAccentInside)
{
    art::ArtSources sources;
    art::AppIcon icon;
    juce::String error;
    ASSERT_TRUE (sources.load (artSourceFolder(), error)) << error;
    ASSERT_TRUE (art::renderAppIcon (sources, icon, error)) << error;

    const auto accent = sources.palette().colours.at ("accent");
    ASSERT_EQ (icon.renderings.size(), std::size (art::appIconSizes));
    for (auto& rendering : icon.renderings)
    {
        const auto& image = rendering.image;
        const int n = rendering.size;
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (n, n)) << n;
        // Rounded corners stay transparent; the middle of every edge and the centre are covered.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << n;
        EXPECT_EQ (image.getPixelAt (n - 1, n - 1).getAlpha(), 0) << n;
        for (auto p : { juce::Point<int> (n / 2, n / 10), juce::Point<int> (n / 10, n / 2), juce::Point<int> (n / 2, n / 2) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255) << n << " at " << p.toString();
        // The amber line shows at every size, also where it is thinner than a pixel.
        int amber = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (image.getPixelAt (x, y).getRed() > 150 && image.getPixelAt (x, y).getBlue() < 110)
                    ++amber;
        EXPECT_GT (amber, n * n / 40) << n;
        EXPECT_LT (amber, n * n / 3) << n;
    }

    // The scalable icon is a plain SVG document: every placeholder filled, no text.
    EXPECT_FALSE (icon.svg.containsChar ('{')) << icon.svg;
    auto xml = juce::parseXML (icon.svg);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("svg"));
    EXPECT_TRUE (icon.svg.contains ("#" + accent.toDisplayString (false)));
}

TEST (AppIcon, TheEmbeddedIconIsTheGeneratedOne)
{
    const auto resource = lookupResource (ResourceNames::appIcon);
    ASSERT_TRUE (resource.isValid());
    juce::MemoryBlock generated;
    ASSERT_TRUE (juce::File (DOLM_BUILD_DIR).getChildFile ("resources/icon/app_icon_64.png").loadFileAsData (generated));
    EXPECT_TRUE (resource.size == generated.getSize() && std::memcmp (resource.data, generated.getData(), resource.size) == 0);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (resource.data, resource.size).getBounds(), juce::Rectangle<int> (64, 64));
}

TEST (AppIcon, RefusesDrawingsThatCannotServeAsAnIcon)
{
    struct Case
    {
        const char* what;
        const char* svg;
        const char* message;
    };
    const Case cases[] = {
        { "text", "<svg width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" fill=\"{ink}\"/><text x=\"1\" y=\"7\">D</text></svg>", "text" },
        { "not square", "<svg width=\"8\" height=\"6\"><rect width=\"8\" height=\"6\" fill=\"{ink}\"/></svg>", "square" },
        { "no size", "<svg><rect width=\"8\" height=\"8\" fill=\"{ink}\"/></svg>", "square" },
        { "unfilled placeholder", "<svg width=\"8\" height=\"8\"><rect fill=\"{nothing}\"/></svg>", "{nothing}" },
    };
    const auto folder = juce::File::createTempFile ("appicon");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("palette.txt").replaceWithText ("ink #102030\n");
    folder.getChildFile ("images.txt").replaceWithText ("");
    for (auto& c : cases)
    {
        folder.getChildFile (art::appIconDrawing).replaceWithText (c.svg);
        art::ArtSources sources;
        art::AppIcon icon;
        juce::String error;
        ASSERT_TRUE (sources.load (folder, error)) << error;
        EXPECT_FALSE (art::renderAppIcon (sources, icon, error)) << c.what;
        EXPECT_TRUE (error.contains (c.message)) << c.what << ": " << error;
    }
    folder.deleteRecursively();
}
} // namespace dolm
