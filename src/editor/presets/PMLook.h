#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace dolm
{
/** The fonts, colours and images the preset bar and browser are drawn with. Loaded once per
    editor; every image may be null (it is then drawn as a plain shape with its caption). */
struct PMLook
{
    /** Normal, pressed and disabled faces of one button. */
    struct ButtonFaces
    {
        juce::Image normal, pressed, disabled;
    };

    juce::Font barFont;      // preset name in the bar, Overpass Regular 16
    juce::Font titleFont;    // confirmation title, Overpass Regular 22
    juce::Font messageFont;  // confirmation message, Overpass Regular 16
    juce::Font nameFont;     // save-as name field, Overpass Regular 18
    juce::Font rowFont;      // list rows, Overpass SemiBold 13

    /** The nine pieces of the browser frame: NW, N, NE, W, centre, E, SW, S, SE (16 × 16). */
    std::array<juce::Image, 9> frame;

    juce::Image captionCategory, captionPreset, captionPresetName;

    ButtonFaces save, saveAs, loadFaces, exportFaces;     // button row
    ButtonFaces panelSave, overwrite, cancel, deleteFaces; // save-as panel and confirmation
    ButtonFaces trash;                               // 18 × 18, deletable rows
    ButtonFaces arrowLeft, arrowRight;               // 32 × 32, preset bar

    /** Fonts from the embedded Overpass faces and images by their artwork names. */
    static PMLook load();
};

/** The embedded typeface of a font resource (the default sans-serif face when it is missing). */
juce::Typeface::Ptr embeddedTypeface (const char* resourceName);
} // namespace dolm
