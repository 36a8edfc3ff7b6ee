#pragma once

// Every image the editor draws, with its design size in editor pixels (the "1x" size).
//
// Each image is embedded twice: as <name>_png at the design size and as <name>2x_png at twice
// that size. The editor's image loader tries <name>2x_png first, so on every display the
// double-resolution form is drawn scaled into the design rectangle.
//
// The pictures are rendered at build time by tools/artgen from the sources in assets/art/. Keep
// this table, the sources and the widgets that load these names in step: a name that is missing
// here is neither rendered nor embedded, and the widget then draws nothing.

#include <cstring>

namespace dolm::artwork
{
struct ArtworkEntry
{
    const char* name;
    int width;
    int height;
};

// Names of the preset browser's images (they have no names of their own elsewhere).
namespace PresetViewImages
{
    // Nine-piece browser frame; the centre piece is stretched over the inner area.
    inline constexpr const char* frameNW = "pm_frame_nw";
    inline constexpr const char* frameN = "pm_frame_n";
    inline constexpr const char* frameNE = "pm_frame_ne";
    inline constexpr const char* frameW = "pm_frame_w";
    inline constexpr const char* frameCentre = "pm_frame_centre";
    inline constexpr const char* frameE = "pm_frame_e";
    inline constexpr const char* frameSW = "pm_frame_sw";
    inline constexpr const char* frameS = "pm_frame_s";
    inline constexpr const char* frameSE = "pm_frame_se";

    // Captions painted into images.
    inline constexpr const char* captionCategory = "pm_caption_category";      // CATEGORY
    inline constexpr const char* captionPreset = "pm_caption_preset";          // PRESET
    inline constexpr const char* captionPresetName = "pm_caption_preset_name"; // PRESET NAME

    // Button faces: each name below exists as is (normal), with "_pressed" and with "_disabled".
    inline constexpr const char* buttonSave = "pm_button_save";         // button row: Save (tick)
    inline constexpr const char* buttonSaveAs = "pm_button_save_as";    // button row: Save as... (plus)
    inline constexpr const char* buttonLoad = "pm_button_load";         // button row: Load...
    inline constexpr const char* buttonExport = "pm_button_export";     // button row: Export...
    inline constexpr const char* buttonSaveName = "pm_button_save_name"; // save-as panel: Save
    inline constexpr const char* buttonOverwrite = "pm_button_overwrite"; // save-as panel: Overwrite
    inline constexpr const char* buttonCancel = "pm_button_cancel";     // save-as panel, confirmation
    inline constexpr const char* buttonDelete = "pm_button_delete";     // confirmation: Delete
    inline constexpr const char* pressedSuffix = "_pressed";
    inline constexpr const char* disabledSuffix = "_disabled";

    // Trash icon of deletable preset rows (normal and "_pressed").
    inline constexpr const char* trash = "pm_trash";

    // Preset bar arrows: white (normal), "_pressed" (green), "_disabled" (grey).
    inline constexpr const char* arrowLeft = "pm_arrow_left";
    inline constexpr const char* arrowRight = "pm_arrow_right";
} // namespace PresetViewImages

inline constexpr ArtworkEntry catalogue[] = {
    // Main window backgrounds, one per envelope tab.
    { "main_gain", 1024, 335 },
    { "main_pitch", 1024, 335 },
    { "main_dynamics", 1024, 335 },
    { "main_vowel", 1024, 335 },

    // Settings pop-up background (titles, captions, wells and fader lines).
    { "main_modal_setup", 741, 262 },

    // Knob faces (drawn rotated) and fader handles.
    { "knob_48_front", 48, 48 },
    { "knob_32_front", 32, 32 },
    { "fader_handle", 40, 18 },
    { "fader_handle_horizontal", 16, 42 },

    // Voice-count radio buttons.
    { "btn_voice_one", 32, 40 },
    { "btn_voice_one_active", 32, 40 },
    { "btn_voice_one_hover", 32, 40 },
    { "btn_voice_two", 32, 40 },
    { "btn_voice_two_active", 32, 40 },
    { "btn_voice_two_hover", 32, 40 },

    // Image buttons.
    { "btn_mod", 32, 32 },
    { "btn_master_setup", 64, 24 },
    { "btn_zoom_default", 16, 16 },

    // Envelope tabs.
    { "btn_envelope_gain", 64, 24 },
    { "btn_envelope_gain_active", 64, 24 },
    { "btn_envelope_gain_hover", 64, 24 },
    { "btn_envelope_pitch", 64, 24 },
    { "btn_envelope_pitch_active", 64, 24 },
    { "btn_envelope_pitch_hover", 64, 24 },
    { "btn_envelope_dynamics", 64, 24 },
    { "btn_envelope_dynamics_active", 64, 24 },
    { "btn_envelope_dynamics_hover", 64, 24 },
    { "btn_envelope_vowel", 64, 24 },
    { "btn_envelope_vowel_active", 64, 24 },
    { "btn_envelope_vowel_hover", 64, 24 },

    // Switches and buttons of the settings pop-up.
    { "btn_learn_active", 64, 32 },
    { "btn_learn_setup", 64, 32 },
    { "switch_on", 24, 16 },
    { "switch_off", 24, 16 },
    { "btn_tuning_load", 48, 24 },
    { "btn_tuning_clear", 48, 24 },

    // Drop-down list arrows: light (on dark fields) and dark (on light fields).
    { "btn_dropdown_arrow", 24, 24 },
    { "btn_dropdown_arrow_dark", 24, 24 },

    // LFO shape icons and the titles of list panels and modulation pop-ups.
    { "btn_wave_sine", 32, 32 },
    { "btn_wave_sine_active", 32, 32 },
    { "btn_wave_triangle", 32, 32 },
    { "btn_wave_triangle_active", 32, 32 },
    { "btn_wave_square", 32, 32 },
    { "btn_wave_square_active", 32, 32 },
    { "btn_wave_saw", 32, 32 },
    { "btn_wave_saw_active", 32, 32 },
    { "label_lfoshape", 95, 14 },
    { "label_mod_vowel", 103, 14 },
    { "label_mod_dynamics", 134, 14 },
    { "label_mod_master", 86, 14 },

    // Pop-up shadow frame: 11-px corners, edges stretched between them.
    { "modal_shadow_N", 11, 11 },
    { "modal_shadow_NE", 11, 11 },
    { "modal_shadow_E", 11, 11 },
    { "modal_shadow_SE", 11, 11 },
    { "modal_shadow_S", 11, 11 },
    { "modal_shadow_SW", 11, 11 },
    { "modal_shadow_W", 11, 11 },
    { "modal_shadow_NW", 11, 11 },

    // Output meter LEDs (one 3 x 3 LED each).
    { "led_master_green", 3, 3 },
    { "led_master_yellow", 3, 3 },
    { "led_master_red", 3, 3 },
    { "led_master_off", 3, 3 },

    // Envelope editor handles.
    { "handle", 12, 12 },
    { "handle_active", 12, 12 },
    { "handle_curve", 12, 12 },
    { "handle_curve_active", 12, 12 },

    // Preset browser.
    { "pm_frame_nw", 16, 16 },
    { "pm_frame_n", 16, 16 },
    { "pm_frame_ne", 16, 16 },
    { "pm_frame_w", 16, 16 },
    { "pm_frame_centre", 16, 16 },
    { "pm_frame_e", 16, 16 },
    { "pm_frame_sw", 16, 16 },
    { "pm_frame_s", 16, 16 },
    { "pm_frame_se", 16, 16 },
    { "pm_caption_category", 41, 7 },
    { "pm_caption_preset", 30, 7 },
    { "pm_caption_preset_name", 53, 7 },
    { "pm_button_save", 53, 24 },
    { "pm_button_save_pressed", 53, 24 },
    { "pm_button_save_disabled", 53, 24 },
    { "pm_button_save_as", 72, 24 },
    { "pm_button_save_as_pressed", 72, 24 },
    { "pm_button_save_as_disabled", 72, 24 },
    { "pm_button_load", 60, 24 },
    { "pm_button_load_pressed", 60, 24 },
    { "pm_button_load_disabled", 60, 24 },
    { "pm_button_export", 68, 24 },
    { "pm_button_export_pressed", 68, 24 },
    { "pm_button_export_disabled", 68, 24 },
    { "pm_button_save_name", 56, 24 },
    { "pm_button_save_name_pressed", 56, 24 },
    { "pm_button_save_name_disabled", 56, 24 },
    { "pm_button_overwrite", 56, 24 },
    { "pm_button_overwrite_pressed", 56, 24 },
    { "pm_button_overwrite_disabled", 56, 24 },
    { "pm_button_cancel", 48, 24 },
    { "pm_button_cancel_pressed", 48, 24 },
    { "pm_button_cancel_disabled", 48, 24 },
    { "pm_button_delete", 48, 24 },
    { "pm_button_delete_pressed", 48, 24 },
    { "pm_button_delete_disabled", 48, 24 },
    { "pm_trash", 18, 18 },
    { "pm_trash_pressed", 18, 18 },
    { "pm_arrow_left", 32, 32 },
    { "pm_arrow_left_pressed", 32, 32 },
    { "pm_arrow_left_disabled", 32, 32 },
    { "pm_arrow_right", 32, 32 },
    { "pm_arrow_right_pressed", 32, 32 },
    { "pm_arrow_right_disabled", 32, 32 },
};

inline constexpr int catalogueSize = (int) (sizeof (catalogue) / sizeof (catalogue[0]));

/** The entry of an image name, or nullptr for a name the catalogue does not hold. */
inline const ArtworkEntry* findArtwork (const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    for (const auto& entry : catalogue)
        if (std::strcmp (entry.name, name) == 0)
            return &entry;
    return nullptr;
}
} // namespace dolm::artwork
