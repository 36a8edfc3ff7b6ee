#pragma once

// The Standalone's window shows the application icon: in the title bar it draws itself, and on
// the native window, where the desktop's window manager, task bar and task switcher read it.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace dolm::StandaloneWindowIcon
{
/** The embedded application icon (64 px); invalid only if the build left it out. */
juce::Image image();

/** Puts `icon` into the window's title bar and onto its native window; call it again whenever the
    window gets a new native window. An invalid icon changes nothing. */
void show (juce::DocumentWindow& window, const juce::Image& icon);
} // namespace dolm::StandaloneWindowIcon
