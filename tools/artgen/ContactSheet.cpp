/*
 * Renders preview pictures from the generated images: a main-window mock-up on its own, and a
 * contact sheet of six widget mock-ups, the 1024-wide backgrounds and every other image, each
 * captioned. Each mock-up is a plain function drawing through a MockPainter, which places named
 * images by design coordinates. The painter draws the double-resolution pictures scaled to design
 * size, so callers add a 2x transform first to get full detail. makeContactSheet lays all cells
 * out in a left-to-right flow, then sizes the sheet and paints each cell under its own saved clip
 * and transform.
 */
#include "ContactSheet.h"

#include <cmath>

namespace dolm::art
{
namespace
{
    constexpr int margin = 24;
    // Room for two 1024-pixel backgrounds side by side, with a margin left, between and right: 2 ×
    // 1024 + 3 × 24 = 2120.
    constexpr int sheetWidth = 2 * 1024 + 3 * margin;

    // Fills area with a grey checkerboard of 8-pixel squares so transparent parts show. Each
    // 8-pixel row starts its light squares 8 pixels later than the row above, and squares at the
    // edges are clipped to area.
    void drawChecker (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colour (0xff9a9a9a));
        g.fillRect (area);
        g.setColour (juce::Colour (0xffb4b4b4));
        for (int y = area.getY(); y < area.getBottom(); y += 8)
            for (int x = area.getX() + ((y - area.getY()) / 8 % 2) * 8; x < area.getRight(); x += 16)
                g.fillRect (juce::Rectangle<int> (x, y, 8, 8).getIntersection (area));
    }

    /** Draws artwork the way the editor's widgets do, in design coordinates, from the 2x images
        (the sheet shows the mock-ups at double size). */
    class MockPainter
    {
    public:
        // Holds references only, so the context, images and faces must outlive the painter.
        MockPainter (juce::Graphics& context, const std::vector<RenderedImage>& all, const Faces& fontFaces)
            : g (context), images (all), faces (fontFaces) {}

        // Draws the first image called name stretched to w × h at x, y in the current coordinate
        // space, turned by angle radians about the box's centre; an unknown name draws nothing.
        // The 2x picture is scaled by w over its width and h over its height.
        void image (const juce::String& name, float x, float y, float w, float h, float angle = 0)
        {
            for (auto& candidate : images)
                if (candidate.name == name)
                {
                    const auto& picture = candidate.twice;
                    // Scale comes first, then the move, then the rotation, so rotation happens in
                    // destination coordinates around the box centre.
                    auto t = juce::AffineTransform::scale (w / (float) picture.getWidth(), h / (float) picture.getHeight())
                                 .translated (x, y)
                                 .rotated (angle, x + w * 0.5f, y + h * 0.5f);
                    g.drawImageTransformed (picture, t);
                    return;
                }
        }

        // Maps value 0 to 1 onto a 270-degree sweep centred on upright: 0 gives -0.75π, 0.5 gives
        // no turn, 1 gives +0.75π and 0.33 about -0.255π.
        void knob (const juce::String& name, float x, float y, float size, float value)
        {
            image (name, x, y, size, size, (value * 1.5f - 0.75f) * juce::MathConstants<float>::pi);
        }

        // The handle travels 91 units, so value 0.45 puts a horizontal handle 40.95 right of x.
        // The vertical one sits at y for value 1 and at y + 91 for value 0.
        void horizontalFader (float x, float y, float value) { image ("fader_handle_horizontal", x + 91 * value, y, 16, 42); }
        void verticalFader (float x, float y, float value) { image ("fader_handle", x, y + 91 * (1 - value), 40, 18); }

        // argb is 0xAARRGGBB; the font is built from what faces finds for family, at the given
        // height, and overlong text is not ellipsised.
        void text (const juce::String& s, juce::Rectangle<float> box, juce::uint32 argb, const juce::String& family,
                   float height, juce::Justification just)
        {
            g.setColour (juce::Colour (argb));
            g.setFont (juce::Font (faces.find (family)).withHeight (height));
            g.drawText (s, box, just, false);
        }

        // Drop-down mock: the label box is trimmed 28 units on the right to clear the 24-unit
        // arrow, which is centred vertically. dark picks near-black text with the dark arrow,
        // otherwise light text with the plain arrow.
        void listField (const juce::String& s, float x, float y, float w, float h, bool dark)
        {
            text (s, { x + 4, y, w - 28, h }, dark ? 0xff101010 : 0xfff0f0f0, "Overpass", 14, juce::Justification::centredLeft);
            image (dark ? "btn_dropdown_arrow_dark" : "btn_dropdown_arrow", x + w - 24, y + (h - 24) * 0.5f, 24, 24);
        }

        // Shadow around a w × h box from the origin, leaving the centre empty: 11-unit corners at
        // their size and edges stretched between them. The mock's panel is drawn inside
        // afterwards.
        void shadowFrame (float w, float h)
        {
            constexpr float c = 11;
            image ("modal_shadow_NW", 0, 0, c, c);
            image ("modal_shadow_N", c, 0, w - 2 * c, c);
            image ("modal_shadow_NE", w - c, 0, c, c);
            image ("modal_shadow_E", w - c, c, c, h - 2 * c);
            image ("modal_shadow_SE", w - c, h - c, c, c);
            image ("modal_shadow_S", c, h - c, w - 2 * c, c);
            image ("modal_shadow_SW", 0, h - c, c, c);
            image ("modal_shadow_W", 0, c, c, h - 2 * c);
        }

        // Public so mock functions can draw paths, rectangles and opacity changes directly between
        // image calls.
        juce::Graphics& g;

    private:
        const std::vector<RenderedImage>& images;
        const Faces& faces;
    };

    // Main window pitch tab at design size 1024 × 335: background, then controls at sample
    // positions and values, the level meter, the envelope editor and the preset bar. Later calls
    // paint over earlier ones, so the background goes first.
    void paintMainWindow (MockPainter& p)
    {
        p.image ("main_pitch", 0, 0, 1024, 335);
        p.text ("v1.0.5", { 87, 31, 39, 17 }, 0xff000000, "Overpass Mono", 10, juce::Justification::topLeft);
        // Each entry is x, y and a knob value from 0 to 1.
        const float knobs48[][3] = { { 16, 111, 0.5f }, { 80, 111, 0.5f }, { 796, 111, 0.5f }, { 932, 111, 0.33f },
                                     { 914, 245, 0.8f }, { 16, 256, 0.2f }, { 80, 256, 0.1f }, { 144, 256, 0 } };
        for (auto& k : knobs48)
            p.knob ("knob_48_front", k[0], k[1], 48, k[2]);
        p.knob ("knob_32_front", 704, 148, 32, 0.5f);
        p.knob ("knob_32_front", 208, 207, 32, 0.65f);
        p.image ("btn_voice_one_active", 154, 120, 32, 40);
        p.image ("btn_voice_two", 187, 120, 32, 40);
        const float horizontal[][3] = { { 291, 28, 0.1f }, { 291, 76, 0.45f }, { 604, 76, 0.5f }, { 766, 187, 0.7f }, { 766, 243, 0.5f } };
        for (auto& f : horizontal)
            p.horizontalFader (f[0], f[1], f[2]);
        // The column at 460 shows 0.62, the other two 0.5.
        for (float x : { 460.0f, 501.0f, 541.0f })
            p.verticalFader (x, 10, x < 500 ? 0.62f : 0.5f);
        for (auto pos : { juce::Point<float> (402, 32), { 402, 80 }, { 970, 252 } })
            p.image ("btn_mod", pos.x, pos.y, 32, 32);
        p.image ("btn_master_setup", 152, 15, 64, 24);
        p.image ("btn_zoom_default", 0, 0, 16, 16);
        p.image ("btn_envelope_gain", 271, 152, 64, 24);
        p.image ("btn_envelope_pitch_active", 335, 152, 64, 24);
        p.image ("btn_envelope_dynamics_hover", 399, 152, 64, 24);
        p.image ("btn_envelope_vowel", 463, 152, 64, 24);
        p.listField ("Mixed", 118, 77, 114, 21, true);
        p.listField ("Random pan", 597, 41, 114, 21, true);
        p.listField ("Normal", 761, 74, 114, 21, true);
        p.listField ("Wooden", 897, 74, 114, 21, true);
        p.image ("btn_wave_sine", 208, 264, 32, 32);

        for (int row = 0; row < 2; ++row)
        {
            const float level = row == 0 ? -6.0f : -9.0f;
            for (int i = 0; i < 22; ++i)
            {
                // Thresholds spread on a square-root curve from -100 at i = 0 to about 2.6 at i =
                // 21. An LED lights when level less 2 exceeds its threshold, and is red above -3,
                // yellow above -13, otherwise green. In the -6 row, LEDs 0 to 15 are green, 16
                // (threshold about -10.5) is yellow and the rest are off; the -9 row lights 0 to
                // 15.
                const float threshold = std::sqrt (i / 22.0f) * 105.0f - 100.0f;
                const bool lit = level - 2 > threshold;
                const char* led = ! lit ? "led_master_off" : threshold > -3 ? "led_master_red"
                                                         : threshold > -13 ? "led_master_yellow" : "led_master_green";
                // 22 LEDs span 97 units, so the step is 97/21, with the second row 5 units lower.
                p.image (led, 906 + i * (97.0f / 21.0f), 223.0f + 5 * row, 3, 3);
            }
        }

        // Pitch envelope (attack-release view) with the other envelopes faint behind it.
        const float w = 464 - 22 - 20, h = 133 - 30, s = 0.3f * w, ox = 272, oy = 189;
        // Runs from the bottom-left corner up to the attack point, along the top to the release
        // point and down to the bottom-right, inset by 10. a and r are fractions of s, which is
        // 0.3 of the width. Each bend is a quadratic whose control point moves ca of the way in x
        // but 1 - ca in y, so 0.5 gives the midpoint and a straight segment, and other values bow
        // it.
        auto envelopePath = [&] (float a, float r, float ca, float cr) {
            juce::Path path;
            const juce::Point<float> p0 (ox + 10, oy + h + 10), pa (ox + 10 + a * s, oy + 10), pr (ox + w + 10 - r * s, oy + 10),
                pe (ox + w + 10, oy + h + 10);
            path.startNewSubPath (p0);
            path.quadraticTo ({ p0.x + ca * (pa.x - p0.x), p0.y + (1 - ca) * (pa.y - p0.y) }, pa);
            path.lineTo (pr);
            path.quadraticTo ({ pr.x + cr * (pe.x - pr.x), pr.y + (1 - cr) * (pe.y - pr.y) }, pe);
            return path;
        };
        // The faint red envelope is stroked first so the blue one lies on top.
        p.g.setColour (juce::Colour (0xffd0021b).withAlpha (0.1f));
        p.g.strokePath (envelopePath (0.3f, 0.4f, 0.5f, 0.4f), juce::PathStrokeType (2.0f));
        p.g.setColour (juce::Colour (0xff4a90e2));
        p.g.strokePath (envelopePath (0.19f, 0.25f, 0.3f, 0.33f), juce::PathStrokeType (2.5f, juce::PathStrokeType::curved));
        // ax and rx are the blue envelope's attack and release points, where the two handles go;
        // the curve handles sit at fixed fractions along each bend.
        const float ax = ox + 10 + 0.19f * s, rx = ox + w + 10 - 0.25f * s;
        p.image ("handle", ax - 6, oy + 10 - 6, 12, 12);
        p.image ("handle_active", rx - 6, oy + 10 - 6, 12, 12);
        p.image ("handle_curve", ox + 10 + 0.2f * (ax - ox - 10) - 6, oy + h + 10 + 0.7f * (-h) - 6, 12, 12);
        p.image ("handle_curve", rx + 0.8f * (ox + w + 10 - rx) - 6, oy + 10 + 0.67f * h - 6, 12, 12);
        p.g.setColour (juce::Colour (0xff404040));
        p.g.fillRect (juce::Rectangle<float> (718.5f, 193, 8, 110));
        p.g.setColour (juce::Colour (0xff5990dc));
        p.g.fillRect (juce::Rectangle<float> (718.5f, 218, 8, 30));

        p.image ("pm_arrow_left", 752, 0, 32, 32);
        p.image ("pm_arrow_right", 985, 0, 32, 32);
        p.text ("Warm Choir", { 752, 0, 265, 32 }, 0xffffffff, "Overpass", 16, juce::Justification::centred);
    }

    // Settings pop-up at 760 × 282: shadow, panel at 10, 10, then controller fields, learn
    // buttons, faders, a switch and the tuning column.
    void paintSettingsPopup (MockPainter& p)
    {
        p.shadowFrame (760, 282);
        p.image ("main_modal_setup", 10, 10, 741, 262);
        p.listField ("Mod Wheel", 150, 27, 110, 21, false);
        p.listField ("CC #7", 150, 83, 110, 21, false);
        p.image ("btn_learn_setup", 277, 22, 64, 32);
        p.image ("btn_learn_active", 277, 78, 64, 32);
        // Each entry is x, y and a handle value from 0 to 1.
        const float faders[][3] = { { 360, 17, 0.1f }, { 360, 73, 0.3f }, { 176, 153, 2.0f / 24 }, { 320, 153, 0.1f },
                                    { 176, 209, 0.1f }, { 320, 209, 0.25f } };
        for (auto& f : faders)
            p.horizontalFader (f[0], f[1], f[2]);
        p.image ("switch_on", 104, 222, 24, 16);

        // The tuning column (TuningSection, at 481, 10 of the pop-up).
        p.listField ("Scala file", 627, 27, 110, 21, false);
        p.horizontalFader (493, 73, 25.0f / 51);
        p.horizontalFader (630, 73, 0.316f);
        p.text ("440.0 Hz", { 510, 106, 80, 14 }, 0xfff0eee9, "Overpass", 11, juce::Justification::centredRight);
        p.text ("0.20 s", { 647, 106, 80, 14 }, 0xfff0eee9, "Overpass", 11, juce::Justification::centredRight);
        p.text ("just-major.scl", { 501, 146, 114, 21 }, 0xfff0f0f0, "Overpass", 13, juce::Justification::centredLeft);
        p.text ("Standard mapping", { 501, 192, 114, 21 }, 0xfff0f0f0, "Overpass", 13, juce::Justification::centredLeft);
        p.image ("btn_tuning_load", 627, 144, 48, 24);
        p.image ("btn_tuning_load", 627, 190, 48, 24);
        // Opacity is lowered for the clear button only and then reset; without the reset every
        // later image in this mock would also be faint.
        p.g.setOpacity (0.3f);
        p.image ("btn_tuning_clear", 681, 190, 48, 24);
        p.g.setOpacity (1.0f);
        p.text ("Just intonation major scale", { 496, 239, 241, 14 }, 0xfff0eee9, "Overpass", 11,
                juce::Justification::topLeft);
    }

    // Modulation pop-up: three rows 43 units apart, each with a right-aligned label, a track with
    // a centre tick, a handle and a percentage.
    void paintModulationPopup (MockPainter& p)
    {
        p.shadowFrame (235, 200);
        p.g.setColour (juce::Colour (0xffeeeeee));
        p.g.fillRoundedRectangle (10, 10, 215, 180, 2);
        p.image ("label_mod_dynamics", (235 - 134) * 0.5f, 24, 134, 14);
        const char* rows[] = { "Velocity", "Ctrl 1", "Ctrl 2" };
        const float values[] = { 0.75f, 0.5f, 0.25f };
        for (int i = 0; i < 3; ++i)
        {
            const float y = 48.0f + 43 * i;
            p.text (rows[i], { -22, y, 90, 42 }, 0xff000000, "Overpass", 14, juce::Justification::centredRight);
            p.g.setColour (juce::Colour (0xff555555));
            p.g.fillRect (juce::Rectangle<float> (63 + 7, y + 21, 117 - 17, 2));
            p.g.fillRect (juce::Rectangle<float> (63 + 58, y + 17, 1, 10));
            // Handle travel is 117 - 16 = 101 units.
            p.image ("fader_handle_horizontal", 63 + (117 - 16) * values[i], y, 16, 42);
            // Shown as a bipolar percentage: 0.75 gives "50.0%", 0.5 gives "0.0%" and 0.25 gives
            // "-50.0%".
            p.text (juce::String (values[i] * 200 - 100, 1) + "%", { 180, y, 90, 42 }, 0xff000000, "Overpass", 14,
                    juce::Justification::centredLeft);
        }
    }

    // Four columns 45 units wide ((240 - 60) / 4) starting at 30, and only the first shape uses
    // its _active image. For i = 0 the icon's left edge is 30 + 22.5 - 16 = 36.5, centring the
    // 32-unit icon in its column.
    void paintShapeList (MockPainter& p)
    {
        p.shadowFrame (240, 140);
        p.g.setColour (juce::Colour (0xffeeeeee));
        p.g.fillRoundedRectangle (10, 10, 220, 120, 2);
        p.image ("label_lfoshape", (240 - 95) * 0.5f, 27, 95, 14);
        const char* names[] = { "sine", "triangle", "square", "saw" };
        const char* entries[] = { "Sine", "Triangle", "Square", "Saw" };
        const int g = (240 - 60) / 4;
        for (int i = 0; i < 4; ++i)
        {
            p.image (juce::String ("btn_wave_") + names[i] + (i == 0 ? "_active" : ""), i * g + 30 + g / 2.0f - 16, 65, 32, 32);
            p.text (entries[i], juce::Rectangle<float> ((float) (i * g + 30), 140 - 55, (float) g, 30), 0xff0a0f15, "Overpass",
                    13, juce::Justification::centredBottom);
        }
    }

    // Preset browser: a nine-piece frame with 16-unit corners and a dark header rounded only at
    // the top. Then come the header buttons and a category list and a preset list taking 0.4 and
    // 0.6 of L = 338. exportX = 23 + 325 - 68 = 280, and Load sits 8 units left of its 60-unit
    // width from there, at 212.
    void paintPresetBrowser (MockPainter& p)
    {
        const float W = 370, H = 305, c = 16, L = W - 32;
        p.image ("pm_frame_nw", 0, 0, c, c);
        p.image ("pm_frame_n", c, 0, W - 2 * c, c);
        p.image ("pm_frame_ne", W - c, 0, c, c);
        p.image ("pm_frame_w", 0, c, c, H - 2 * c);
        p.image ("pm_frame_centre", c, c, W - 2 * c, H - 2 * c);
        p.image ("pm_frame_e", W - c, c, c, H - 2 * c);
        p.image ("pm_frame_sw", 0, H - c, c, c);
        p.image ("pm_frame_s", c, H - c, W - 2 * c, c);
        p.image ("pm_frame_se", W - c, H - c, c, c);
        juce::Path header;
        header.addRoundedRectangle (12, 12, W - 24, 40, 2, 2, true, true, false, false);
        p.g.setColour (juce::Colour (0xff141414));
        p.g.fillPath (header);
        const float exportX = 23 + (W - 45) - 68;
        p.image ("pm_button_save_disabled", 23, 20, 53, 24);
        p.image ("pm_button_save_as", 23 + 61, 20, 72, 24);
        p.image ("pm_button_load_pressed", exportX - 8 - 60, 20, 60, 24);
        p.image ("pm_button_export", exportX, 20, 68, 24);
        p.image ("pm_caption_category", 19, 60, 41, 7);
        p.image ("pm_caption_preset", 0.4f * L + 36, 60, 30, 7);
        p.g.setColour (juce::Colour (0xff2b2b2b));
        p.g.fillRoundedRectangle (19, 70, 0.4f * L + 10, H - 91, 2);
        p.g.fillRoundedRectangle (0.4f * L + 36, 70, 0.6f * L - 24, H - 91, 2);
        // Rows are 24 units high from y = 71, and the selected row gets a highlight. Rows from
        // index deletable onward show a trash icon, the pressed one at that index. 99 is past the
        // six categories, so none get one, while 4 gives My Choir a pressed trash and My Solo a
        // plain one.
        auto rows = [&] (juce::StringArray texts, float x, float width, int selected, int deletable) {
            for (int i = 0; i < texts.size(); ++i)
            {
                const juce::Rectangle<float> row (x, 71 + 24.0f * i, width - 8, 24);
                if (i == selected)
                {
                    p.g.setColour (juce::Colour (0xff555555));
                    p.g.fillRect (row);
                }
                p.text (texts[i], row.withTrimmedLeft (5), 0xffffffff, "Overpass SemiBold", 13, juce::Justification::centredLeft);
                if (i >= deletable)
                    p.image (i == deletable ? "pm_trash_pressed" : "pm_trash", row.getRight() - 19, row.getY() + 3, 18, 18);
            }
        };
        rows ({ "General", "Choir Pads", "Solo Voices", "Ensembles", "Textures", "User" }, 19, 0.4f * L + 8, 1, 99);
        rows ({ "Warm Choir", "Cathedral", "Night Hum", "Breath Pad", "My Choir", "My Solo" }, 0.4f * L + 36, 0.6f * L - 26 + 8, 0, 4);
    }

    // Save-as panel: a dark fill dimmed further by black at alpha 0xaa, then a box around x0 = 72,
    // y0 = 60.4 holding the name field and the Overwrite and Cancel buttons. Image positions are
    // truncated to whole units.
    void paintSavePanel (MockPainter& p)
    {
        const float w = 344, h = 140, x0 = w / 2 - 100, y0 = h / 2 - 9.6f;
        p.g.setColour (juce::Colour (0xff202327));
        p.g.fillRect (0.0f, 0.0f, w, h);
        p.g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xaa));
        p.g.fillRect (0.0f, 0.0f, w, h);
        p.g.setColour (juce::Colour (0xff333333));
        p.g.fillRoundedRectangle (x0 - 7, h / 2 - 28, 214, 78, 4);
        p.image ("pm_caption_preset_name", (int) x0, (int) (y0 - 11), 53, 7);
        p.g.setColour (juce::Colour (0xffeeeeee));
        p.g.fillRoundedRectangle (x0, y0, 200, 24, 4);
        p.text ("My Choir", { x0 + 4, y0, 192, 24 }, 0xff3d3d3d, "Overpass", 18, juce::Justification::centredLeft);
        p.image ("pm_button_overwrite", (int) (x0 + 144), (int) (y0 + 29), 56, 24);
        p.image ("pm_button_cancel", (int) (x0 + 88), (int) (y0 + 29), 48, 24);
    }
} // namespace

// Just the main window at 2048 × 670, twice its 1024 × 335 design size, drawn through a 2x
// transform so each image comes from its 2x picture at full detail.
juce::Image makeMainWindowMockup (const std::vector<RenderedImage>& images, const Faces& faces)
{
    juce::Image picture (juce::Image::RGB, 2048, 670, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    MockPainter painter (g, images, faces);
    paintMainWindow (painter);
    return picture;
}

// Returns an RGB sheet 2120 pixels wide whose height follows from the layout.
juce::Image makeContactSheet (const std::vector<RenderedImage>& images, const Faces& faces)
{
    // Mock-ups at double size, then the backgrounds (design size, two per row), then every other
    // image at double size.
    struct Mock
    {
        const char* title;
        int width, height;
        // Draws in design units; the caller sets up the 2x scale and the cell offset.
        void (*paint) (MockPainter&);
    };
    // Sizes are in design units; each mock's cell on the sheet is twice these.
    const Mock mocks[] = { { "main window (pitch tab)", 1024, 335, paintMainWindow },
                           { "settings pop-up", 760, 282, paintSettingsPopup },
                           { "modulation pop-up", 235, 200, paintModulationPopup },
                           { "LFO shape list", 240, 140, paintShapeList },
                           { "preset browser", 370, 305, paintPresetBrowser },
                           { "save-as panel", 344, 140, paintSavePanel } };

    struct Placement
    {
        // Exactly one of image and mock is set per placement; x, y, w and h are sheet pixels.
        const RenderedImage* image;
        const Mock* mock;
        int x, y, w, h;
    };
    std::vector<Placement> placements;
    int x = margin, y = margin, rowHeight = 0;
    // Flow layout: a cell takes at least 130 pixels across so its caption fits, and wraps when it
    // would pass the right margin. A new row starts below the tallest cell plus 22 pixels for
    // captions and a margin. E.g. the main-window mock (2048) fits at x = 24, since 24 + 2048 ≤
    // 2096, and the settings mock (1520) then wraps.
    auto place = [&] (const RenderedImage* image, const Mock* mock, int w, int h) {
        if (x + std::max (w, 130) > sheetWidth - margin)
        {
            x = margin;
            y += rowHeight + 22 + margin;
            rowHeight = 0;
        }
        placements.push_back ({ image, mock, x, y, w, h });
        x += std::max (w, 130) + margin;
        rowHeight = std::max (rowHeight, h);
    };
    for (auto& mock : mocks)
        place (nullptr, &mock, 2 * mock.width, 2 * mock.height);
    // Images 1024 wide count as backgrounds and take a fixed 1024 × 335 design-size cell. The
    // second starts at 1072 and ends exactly at 2096, so two share a row.
    for (auto& image : images)
        if (image.width == 1024)
            place (&image, nullptr, 1024, 335);
    for (auto& image : images)
        if (image.width != 1024)
            place (&image, nullptr, image.twice.getWidth(), image.twice.getHeight());
    // Adds room for the last row's captions and the bottom margin.
    const int height = y + rowHeight + 22 + margin;

    juce::Image sheet (juce::Image::RGB, sheetWidth, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xffc8c8c8));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    for (auto& p : placements)
    {
        const juce::Rectangle<int> area (p.x, p.y, p.w, p.h);
        juce::String caption;
        if (p.mock != nullptr)
        {
            g.setColour (juce::Colour (0xff6b6b6b));
            g.fillRect (area);
            // The saved state undoes the clip and transform when the block ends, so the caption
            // and later cells draw in plain sheet pixels.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            // Scales by 2, then moves, so design point (x, y) lands at (p.x + 2x, p.y + 2y).
            g.addTransform (juce::AffineTransform::scale (2.0f).translated ((float) p.x, (float) p.y));
            MockPainter painter (g, images, faces);
            p.mock->paint (painter);
            caption = juce::String ("mock-up: ") + p.mock->title;
        }
        else
        {
            const bool background = p.image->width == 1024;
            drawChecker (g, area);
            // Backgrounds draw their design-size picture, everything else its 2x one, each
            // unscaled at the cell corner.
            g.drawImageAt (background ? p.image->single : p.image->twice, p.x, p.y);
            caption = p.image->name + "  " + juce::String (p.image->width) + "x" + juce::String (p.image->height);
        }
        g.setColour (juce::Colour (0xff202020));
        g.setFont (juce::Font (faces.find ("Overpass")).withHeight (14.0f));
        // The caption goes 3 pixels below the cell in a box at least 130 wide, and is cut with an
        // ellipsis when too long.
        g.drawText (caption, p.x, area.getBottom() + 3, std::max (p.w, 130), 18, juce::Justification::topLeft, true);
    }
    return sheet;
}
} // namespace dolm::art
