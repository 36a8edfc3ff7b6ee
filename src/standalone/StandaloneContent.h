#pragma once

#include "standalone/KeyboardStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace dolm
{
/** What the Standalone's window holds: the plug-in's editor, unchanged, with the keyboard strip
    below it. The strip takes the editor's zoom, and the content's size follows the editor's
    (zoomed) size plus the strip's, so the window grows by the strip at every zoom.

    The content holds the keyboard focus for the strip: a key that no focused child takes (a text
    field keeps its own) arrives here and plays; when the focus leaves, whatever the keys held is
    released. The strip's visibility persists in the settings given ("keyboardShown").
    Message thread only. */
class StandaloneContent : public juce::Component,
                          private juce::ComponentListener
{
public:
    static constexpr const char* shownKey = "keyboardShown";

    /** `settings` (may be null) outlives the content. */
    StandaloneContent (std::unique_ptr<juce::AudioProcessorEditor> editor, KeyboardStrip::MidiOut,
                       juce::PropertySet* settings);
    ~StandaloneContent() override;

    void setStripShown (bool shouldShow);
    bool isStripShown() const noexcept { return strip.isVisible(); }

    KeyboardStrip& getStrip() noexcept { return strip; }
    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }
    /** The zoom the editor shows, which the strip follows (1 = 100 %). */
    float getZoom() const noexcept;

    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void fitToEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    KeyboardStrip strip;
    juce::PropertySet* settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContent)
};
} // namespace dolm
