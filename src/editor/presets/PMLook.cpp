/*
 * Assembles the preset look from embedded resources. Two typefaces give the five fonts at fixed
 * heights. Every image is fetched by its artwork name, and each button takes three faces named by
 * suffixes. Nothing here checks that an image loaded; load returns whatever loadEditorImage gives.
 */
#include "editor/presets/PMLook.h"

#include "editor/ArtworkCatalogue.h"
#include "editor/widgets/EditorImages.h"
#include "resources/Resources.h"

namespace dolm
{
juce::Typeface::Ptr embeddedTypeface (const char* resourceName)
{
    const auto resource = lookupResource (resourceName);
    // A missing resource falls back to the default font's typeface, so a font lookup never leaves
    // the look without one.
    if (! resource.isValid())
        return juce::Font().getTypefacePtr();
    return juce::Typeface::createSystemTypefaceFor (resource.data, resource.size);
}

namespace
{
PMLook::ButtonFaces facesOf (const juce::String& name)
{
    namespace images = artwork::PresetViewImages;
    // The normal face uses the base name alone; the pressed and disabled faces append their
    // suffixes to it.
    return { loadEditorImage (name), loadEditorImage (name + images::pressedSuffix),
             loadEditorImage (name + images::disabledSuffix) };
}
} // namespace

PMLook PMLook::load()
{
    namespace images = artwork::PresetViewImages;

    const auto regular = embeddedTypeface (ResourceNames::fontRegular);
    const auto semiBold = embeddedTypeface (ResourceNames::fontSemiBold);

    PMLook look;
    look.barFont = juce::Font (regular).withHeight (16.0f);
    look.titleFont = juce::Font (regular).withHeight (22.0f);
    look.messageFont = juce::Font (regular).withHeight (16.0f);
    look.nameFont = juce::Font (regular).withHeight (18.0f);
    look.rowFont = juce::Font (semiBold).withHeight (13.0f);

    // The order must match the NW-to-SE order of PMLook::frame, because the loop fills frame by
    // index.
    const char* frameNames[9] = { images::frameNW, images::frameN, images::frameNE,
                                  images::frameW, images::frameCentre, images::frameE,
                                  images::frameSW, images::frameS, images::frameSE };
    for (size_t i = 0; i < 9; ++i)
        look.frame[i] = loadEditorImage (frameNames[i]);

    look.captionCategory = loadEditorImage (images::captionCategory);
    look.captionPreset = loadEditorImage (images::captionPreset);
    look.captionPresetName = loadEditorImage (images::captionPresetName);

    look.save = facesOf (images::buttonSave);
    look.saveAs = facesOf (images::buttonSaveAs);
    look.loadFaces = facesOf (images::buttonLoad);
    look.exportFaces = facesOf (images::buttonExport);
    look.panelSave = facesOf (images::buttonSaveName);
    look.overwrite = facesOf (images::buttonOverwrite);
    look.cancel = facesOf (images::buttonCancel);
    look.deleteFaces = facesOf (images::buttonDelete);
    look.trash = facesOf (images::trash);
    // The trash button's disabled face reuses its normal face, so a disabled trash looks unchanged
    // and any loaded disabled artwork is discarded.
    look.trash.disabled = look.trash.normal;
    look.arrowLeft = facesOf (images::arrowLeft);
    look.arrowRight = facesOf (images::arrowRight);
    return look;
}
} // namespace dolm
