// The embedded editor artwork: every catalogued image in both resolutions, the fader lines where
// the faders are, reproducible rendering, and readable captions.

#include "ArtSources.h"
#include "editor/ArtworkCatalogue.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
namespace
{
    // Returns a null image when no resource has that name, so callers can test isValid() instead
    // of handling a lookup failure themselves; otherwise the bytes are decoded in whatever image
    // format loadFrom recognises.
    juce::Image decodeResource (const juce::String& name)
    {
        const auto r = lookupResource (name.toRawUTF8());
        if (! r.isValid())
            return {};
        return juce::ImageFileFormat::loadFrom (r.data, r.size);
    }

    /** The editor's loading rule: the 2x form first, then the design-size form. */
    juce::Image loadByName (const juce::String& name)
    {
        // The suffix joins the name with no separator, so "main_gain" is looked up first as
        // "main_gain2x_png" and only then as "main_gain_png".
        auto image = decodeResource (name + "2x_png");
        return image.isValid() ? image : decodeResource (name + "_png");
    }

    juce::File artSourceFolder() { return juce::File (DOLM_SOURCE_DIR).getChildFile ("assets/art"); }

    // A fader's rectangle in design-size (1x) pixels; horizontal says which axis its line runs
    // along, and the other axis's centre is where the line sits.
    struct Fader
    {
        const char* where;
        int x, y, w, h;
        bool horizontal;
    };

    // Faders of the main window, and of the settings pop-up in the coordinates of its background
    // image (which the pop-up draws at 10, 10).
    const Fader mainFaders[] = {
        { "vowel", 291, 28, 107, 42, true },         { "dynamics", 291, 76, 107, 42, true },
        { "spatial width", 604, 76, 107, 42, true }, { "reverb width", 766, 187, 107, 42, true },
        { "reverb size", 766, 243, 107, 42, true },  { "body", 460, 10, 40, 109, false },
        { "nose", 501, 10, 40, 109, false },         { "air", 541, 10, 40, 109, false },
    };
    // All of these are horizontal faders of 107 by 42, the same footprint as the horizontal faders
    // of the main window.
    const Fader setupFaders[] = {
        { "Ctrl 1 attack", 350, 7, 107, 42, true },   { "Ctrl 2 attack", 350, 63, 107, 42, true },
        { "bend range", 166, 143, 107, 42, true },    { "bend attack", 310, 143, 107, 42, true },
        { "pitch glide", 166, 199, 107, 42, true },   { "velocity glide", 310, 199, 107, 42, true },
        { "tuning A4", 483, 63, 107, 42, true },      { "pure glide", 620, 63, 107, 42, true },
    };

    /** Checks that every pixel along the fader's line (its axis at the centre line, where the
        widgets' own track would run) stands out from the surface a few pixels beside it. */
    void expectFaderLine (const juce::Image& image, int scale, const Fader& f, const juce::String& imageName)
    {
        // For the vowel fader this gives cx = 291 + 53 = 344 and cy = 28 + 21 = 49.
        const int cx = f.x + f.w / 2, cy = f.y + f.h / 2; // first of the line's two pixels
        int weak = 0;
        // The first 8 and last 11 positions along the fader are skipped, so the ends of the line
        // are not required to stand out; for a 107-wide fader t runs from 8 to 96, which is 89
        // samples.
        for (int t = 8; t <= (f.horizontal ? f.w : f.h) - 11; ++t)
        {
            const int lx = f.horizontal ? f.x + t : cx, ly = f.horizontal ? cy : f.y + t;
            // The comparison surface is 6 pixels above a horizontal line and 12 pixels left of a
            // vertical one; for the body fader (x 460, width 40) the line is at x 480 and the
            // surface at x 468.
            const int sx = f.horizontal ? lx : lx - 12, sy = f.horizontal ? ly - 6 : ly;
            // Design coordinates are scaled and moved to the middle of the scaled pixel: at 2x the
            // point (344, 49) is read at (689, 99), while at 1x scale / 2 is 0 and the point is
            // read as is.
            const auto line = image.getPixelAt (lx * scale + scale / 2, ly * scale + scale / 2);
            const auto surface = image.getPixelAt (sx * scale + scale / 2, sy * scale + scale / 2);
            // Every sampled point must reach a contrast of 1.25 against its surface; weak points
            // are counted, not asserted one by one, so a faint line gives a single failure
            // message.
            if (art::contrastRatio (line, surface) < 1.25)
                ++weak;
        }
        EXPECT_EQ (weak, 0) << imageName << " at " << scale << "x: " << f.where << " fader line missing or faint";
    }

    // Runs the artwork generator's render command on the art sources and fonts, writing into the
    // output folder; the result is empty on exit code 0, otherwise it holds the whole process
    // output as one entry, or a fixed message when the process cannot start.
    juce::StringArray runArtgen (const juce::File& output)
    {
        juce::ChildProcess process;
        const juce::StringArray command { DOLM_ARTGEN_EXE, "render", artSourceFolder().getFullPathName(),
                                          juce::File (DOLM_SOURCE_DIR).getChildFile ("assets/fonts").getFullPathName(),
                                          output.getFullPathName() };
        if (! process.start (command))
            return { "cannot start dolm-artgen" };
        // All output is read before the exit code is asked for, so the process has finished by the
        // time getExitCode is checked.
        const auto messages = process.readAllProcessOutput();
        return process.getExitCode() == 0 ? juce::StringArray() : juce::StringArray { messages };
    }
} // namespace

TEST (EditorArtwork, EveryCatalogueImageIsEmbeddedAtDesignAndDoubleSize)
{
    // A lower bound on the catalogue keeps the loop below from passing on an empty or truncated
    // catalogue.
    ASSERT_GT (artwork::catalogueSize, 100);
    for (auto& entry : artwork::catalogue)
    {
        const juce::String name (entry.name);
        const auto single = decodeResource (name + "_png");
        const auto twice = decodeResource (name + "2x_png");
        // Asserted rather than expected, because the size checks that follow would compare null
        // images and bury the real cause.
        ASSERT_TRUE (single.isValid() && twice.isValid()) << entry.name;
        EXPECT_EQ (single.getBounds(), juce::Rectangle<int> (entry.width, entry.height)) << entry.name;
        EXPECT_EQ (twice.getBounds(), juce::Rectangle<int> (2 * entry.width, 2 * entry.height)) << entry.name;
        // findArtwork must return this very entry, which also fails for any later entry that
        // repeats an earlier name, since the lookup would then yield the first one.
        EXPECT_EQ (artwork::findArtwork (entry.name), &entry);
    }
    // loadByName picks the 2x form, so each main background must load at twice the 1024 by 335
    // design size.
    for (auto* background : { "main_gain", "main_pitch", "main_dynamics", "main_vowel" })
        EXPECT_EQ (loadByName (background).getBounds(), juce::Rectangle<int> (2048, 670)) << background;
}

TEST (EditorArtwork, TheGainTabsMarkHasNoArtwork)
{
    // This name has neither a catalogue entry nor either embedded form, so the editor's loading
    // rule falls through both lookups and gives a null image.
    EXPECT_EQ (artwork::findArtwork ("btn_gain_dynamics"), nullptr);
    EXPECT_FALSE (lookupResource ("btn_gain_dynamics2x_png").isValid());
    EXPECT_FALSE (lookupResource ("btn_gain_dynamics_png").isValid());
    EXPECT_TRUE (loadByName ("btn_gain_dynamics").isNull());
}

TEST (EditorArtwork, BackgroundsCarryTheFaderLines)
{
    // Each of the four main backgrounds is checked at both resolutions against all eight
    // main-window faders.
    for (auto* name : { "main_gain", "main_pitch", "main_dynamics", "main_vowel" })
        for (int scale : { 1, 2 })
        {
            const auto image = decodeResource (juce::String (name) + (scale == 2 ? "2x_png" : "_png"));
            ASSERT_TRUE (image.isValid()) << name;
            for (auto& f : mainFaders)
                expectFaderLine (image, scale, f, name);
        }
    // The settings pop-up has its own background and fader set, in the coordinates of that image.
    for (int scale : { 1, 2 })
    {
        const auto image = decodeResource (scale == 2 ? "main_modal_setup2x_png" : "main_modal_setup_png");
        ASSERT_TRUE (image.isValid());
        for (auto& f : setupFaders)
            expectFaderLine (image, scale, f, "main_modal_setup");
    }
}

TEST (EditorArtwork, BackgroundsDifferOnlyAroundTheEnvelopeTabsAndTheLfoTitle)
{
    const auto reference = decodeResource ("main_gain_png");
    // The tabs area spans x 266 to 536 and y 150 to 184, the LFO title x 10 to 130 and y 190 to
    // 206.
    const juce::Rectangle<int> tabs (266, 150, 270, 34), lfoTitle (10, 190, 120, 16);
    for (auto* name : { "main_pitch", "main_dynamics", "main_vowel" })
    {
        const auto other = decodeResource (juce::String (name) + "_png");
        ASSERT_TRUE (other.isValid());
        int outside = 0, inside = 0;
        // Compared at design size, 1024 by 335, pixel by pixel against the gain background.
        for (int y = 0; y < 335; ++y)
            for (int x = 0; x < 1024; ++x)
                if (reference.getPixelAt (x, y) != other.getPixelAt (x, y))
                    ++((tabs.contains (x, y) || lfoTitle.contains (x, y)) ? inside : outside);
        EXPECT_EQ (outside, 0) << name;
        // More than 100 differing pixels inside the areas shows the backgrounds really carry
        // different tab and title art rather than copies of the gain background.
        EXPECT_GT (inside, 100) << name;
    }
}

TEST (EditorArtwork, RenderingIsReproducibleAndMatchesTheEmbeddedImages)
{
    // createTempFile only yields an unused name; it becomes the folder that holds the two separate
    // render outputs.
    const auto root = juce::File::createTempFile ("artgen");
    const auto first = root.getChildFile ("first"), second = root.getChildFile ("second");
    ASSERT_TRUE (root.createDirectory());
    // Comparing with an empty list makes a failed run print the generator's own messages.
    ASSERT_EQ (runArtgen (first), juce::StringArray());
    ASSERT_EQ (runArtgen (second), juce::StringArray());

    int compared = 0;
    for (auto& entry : artwork::catalogue)
        for (auto* suffix : { "", "2x" })
        {
            const auto fileName = juce::String (entry.name) + suffix + ".png";
            juce::MemoryBlock a, b;
            ASSERT_TRUE (first.getChildFile (fileName).loadFileAsData (a)) << fileName;
            ASSERT_TRUE (second.getChildFile (fileName).loadFileAsData (b)) << fileName;
            // Byte-identical PNG files from two runs are what reproducible rendering means here.
            EXPECT_TRUE (a == b) << fileName << " differs between two runs";
            // The rendered file "name2x.png" corresponds to the resource "name2x_png", and
            // "name.png" to "name_png".
            const auto embedded = lookupResource ((juce::String (entry.name) + suffix + "_png").toRawUTF8());
            // The sizes are compared first, so memcmp only runs when both blocks hold the same
            // number of bytes.
            EXPECT_TRUE (embedded.size == a.getSize() && std::memcmp (embedded.data, a.getData(), a.getSize()) == 0)
                << fileName << " is not what the sources render (stale embedded image?)";
            ++compared;
        }
    // Each catalogue entry must have been compared in both forms, design size and 2x.
    EXPECT_EQ (compared, 2 * artwork::catalogueSize);
    root.deleteRecursively();
}

TEST (EditorArtwork, CaptionsAndEditorTextsAreReadable)
{
    art::ArtSources sources;
    juce::String error;
    ASSERT_TRUE (sources.load (artSourceFolder(), error)) << error;

    int checked = 0;
    for (auto& recipe : sources.recipes())
    {
        art::ResolvedDrawing drawing;
        // Resolving fills in the placeholders and takes the text runs out of the drawing, each
        // with its colour and the surface it lies on.
        ASSERT_TRUE (sources.resolve (recipe, drawing, error)) << error;
        for (auto& run : drawing.texts)
        {
            // A run knows its surface only when the drawing names one with data-on, and without it
            // there is nothing to measure contrast against.
            ASSERT_TRUE (run.hasSurface) << recipe.image << ": \"" << run.text << "\" names no surface (data-on)";
            if (run.contrastExempt)
                continue;
            // 4.5 is the minimum ratio any caption that is not exempt must reach against its
            // surface.
            EXPECT_GE (art::contrastRatio (run.colour, run.surface), 4.5) << recipe.image << ": \"" << run.text << "\"";
            ++checked;
        }
    }
    // The lower bound keeps the test meaningful if most runs became exempt or the recipes shrank.
    EXPECT_GT (checked, 60);

    const auto& palette = sources.palette();
    // Contrast pairs come from the palette's "contrast text surface" lines, and each named pair
    // must reach the same 4.5.
    ASSERT_GE (palette.contrastPairs.size(), 8u);
    for (auto& pair : palette.contrastPairs)
        EXPECT_GE (art::contrastRatio (palette.colours.at (pair.text), palette.colours.at (pair.surface)), 4.5)
            << pair.text << " on " << pair.surface;
}

TEST (EditorArtwork, ContrastRatioFollowsTheUsualDefinition)
{
    // The ratio runs from 1 for identical colours up to 21 for black on white.
    EXPECT_NEAR (art::contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    // Grey 0x777777 on white lands just below 4.5, so it would fail the caption check above.
    EXPECT_NEAR (art::contrastRatio (juce::Colour (0xff777777), juce::Colours::white), 4.48, 0.01);
    EXPECT_NEAR (art::contrastRatio (juce::Colour (0xff123456), juce::Colour (0xff123456)), 1.0, 1e-9);
}
} // namespace dolm

namespace dolm
{
TEST (EditorArtwork, SourcesFillPlaceholdersFromSettingsThenPaletteAndRejectMistakes)
{
    const auto folder = juce::File::createTempFile ("artsources");
    ASSERT_TRUE (folder.createDirectory());
    auto write = [&] (const char* name, const char* text) { folder.getChildFile (name).replaceWithText (text); };
    // A palette line is a name and a hex colour, with text after "#" and a space ignored;
    // "contrast ink paper" declares the single pair counted below.
    write ("palette.txt", "ink #102030   # comment\npaper #F0F0F0\ncontrast ink paper\n");
    // {face} is meant for a recipe setting, {ink} and {paper} for the palette, and {label} for the
    // caption text; data-on names the surface of the text inside the group.
    write ("box.svg", "<svg width=\"4\" height=\"4\"><rect fill=\"{face}\"/>"
                      "<g fill=\"{ink}\" data-on=\"{paper}\"><text x=\"1\" y=\"3\">{label}</text></g></svg>");
    // A recipe line gives an image name, its drawing and key=value settings, where quotes let a
    // value hold spaces; "missing" gives no face, so {face} is left unfilled.
    write ("images.txt", "good box.svg face=paper label=\"Two words\"\n"
                         "missing box.svg label=x\n");

    art::ArtSources sources;
    juce::String error;
    ASSERT_TRUE (sources.load (folder, error)) << error;
    ASSERT_EQ (sources.palette().contrastPairs.size(), 1u);

    art::ResolvedDrawing drawing;
    ASSERT_TRUE (sources.resolve (*sources.findRecipe ("good"), drawing, error)) << error;
    // face=paper is looked up again in the palette, so the setting "paper" resolves to #F0F0F0.
    EXPECT_EQ (drawing.shapes->getChildByName ("rect")->getStringAttribute ("fill"), "#F0F0F0");
    EXPECT_EQ (drawing.shapes->getChildByName ("g")->getNumChildElements(), 0); // text taken out
    ASSERT_EQ (drawing.texts.size(), 1u);
    EXPECT_EQ (drawing.texts[0].text, "Two words");
    // The text element has no fill of its own, so the run takes the colour of its group's fill,
    // ink.
    EXPECT_EQ (drawing.texts[0].colour, juce::Colour (0xff102030)); // inherited from the group
    EXPECT_TRUE (drawing.texts[0].hasSurface);

    // A placeholder that neither a setting nor the palette fills stops the build.
    EXPECT_FALSE (sources.resolve (*sources.findRecipe ("missing"), drawing, error));
    // The error names the unfilled placeholder, braces included.
    EXPECT_TRUE (error.contains ("{face}")) << error;

    // The same image name appearing twice makes the whole load fail.
    write ("images.txt", "same box.svg\nsame box.svg\n");
    EXPECT_FALSE (sources.load (folder, error));
    write ("images.txt", "x box.svg\n");
    // images.txt is reset to a valid line first, so the failure can only come from the four-digit
    // colour in the palette.
    write ("palette.txt", "ink #1020\n");
    EXPECT_FALSE (sources.load (folder, error));
    folder.deleteRecursively();
}
} // namespace dolm
