#pragma once

// The Standalone's window shows the application icon: in the title bar it draws itself, and on
// the native window, where the desktop's window manager, task bar and task switcher read it.
// The window belongs to the framework's Standalone wrapper, which builds it around the editor; so
// the icon follows the editor and is set again whenever the editor's window gets a new native
// window (the wrapper recreates it, e.g. when the title bar changes between drawn and native).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm
{
class StandaloneWindowIcon final : private juce::ComponentMovementWatcher
{
public:
    /** Watches the editor for as long as this object lives (keep it a member of the editor). */
    explicit StandaloneWindowIcon (juce::Component& editor);

    /** The embedded application icon (64 px); invalid only if the build left it out. */
    static juce::Image image();

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentPeerChanged() override;
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}

    juce::Component& editor;
    juce::Image icon;
};
} // namespace dolm
