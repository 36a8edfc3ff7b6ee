/*
 * Holds the plug-in's editor with the keyboard strip beneath it and keeps the two sized together.
 * fitToEditor reads the zoom from the editor's transform, scales the strip by it and sizes the
 * content to both; it runs at construction, on each editor move or resize, and whenever the strip
 * is shown or hidden. Keys and lost focus are passed on to the strip.
 */
#include "standalone/StandaloneContent.h"

#include <cmath>

namespace dolm
{
StandaloneContent::StandaloneContent (std::unique_ptr<juce::AudioProcessorEditor> e, KeyboardStrip::MidiOut out,
                                      juce::PropertySet* s)
    : editor (std::move (e)), strip (std::move (out)), settings (s)
{
    jassert (editor != nullptr);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*editor);
    addChildComponent (strip);
    strip.attachSettings (settings);
    // Shown unless the settings say otherwise; a missing key counts as shown.
    strip.setVisible (settings == nullptr || settings->getBoolValue (shownKey, true));
    editor->addComponentListener (this);
    fitToEditor();
}

StandaloneContent::~StandaloneContent()
{
    // Ends the strip's held notes before the editor goes.
    strip.releaseAll();
    editor->removeComponentListener (this);
    editor->getAudioProcessor()->editorBeingDeleted (editor.get());
}

float StandaloneContent::getZoom() const noexcept
{
    // For a uniform scale s the determinant is s squared, so a scale of 1.5 gives 2.25 and the
    // root gives back 1.5.
    return std::sqrt (std::abs (editor->getTransform().getDeterminant())); // a plain scale
}

void StandaloneContent::setStripShown (bool shouldShow)
{
    if (! shouldShow)
        strip.releaseAll();
    strip.setVisible (shouldShow);
    if (settings != nullptr)
        settings->setValue (shownKey, shouldShow);
    fitToEditor();
}

void StandaloneContent::fitToEditor()
{
    const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
    const float zoom = getZoom();
    strip.setTransform (juce::AffineTransform::scale (zoom));
    // The strip's bounds are in its own unscaled space: at zoom 1.5 an editor bottom of 900
    // becomes y 600, which the transform draws at 900.
    strip.setBounds (0, juce::roundToInt ((float) editorArea.getBottom() / zoom), KeyboardStrip::designWidth,
                     KeyboardStrip::designHeight);
    const int stripHeight = strip.isVisible() ? juce::roundToInt ((float) KeyboardStrip::designHeight * zoom) : 0;
    setSize (editorArea.getRight(), editorArea.getBottom() + stripHeight);
}

void StandaloneContent::componentMovedOrResized (juce::Component&, bool, bool)
{
    fitToEditor();
}

void StandaloneContent::resized()
{
    editor->setTopLeftPosition (0, 0);
}

bool StandaloneContent::keyPressed (const juce::KeyPress& press)
{
    // Keys play only while the strip is shown.
    return strip.isVisible() && strip.keyPressed (press);
}

bool StandaloneContent::keyStateChanged (bool isKeyDown)
{
    return strip.keyStateChanged (isKeyDown);
}

void StandaloneContent::focusLost (FocusChangeType)
{
    strip.releaseAll();
}
} // namespace dolm
