#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dolm
{
/** The editor's shared font set: one per process, made from the embedded font data by the first
    editor and freed with the last one (the editors count themselves in with a `User`).
    Font 0 and 1: Overpass Regular; font 2: Overpass Mono SemiBold. Message thread only. */
class EditorFonts
{
public:
    /** Holds the set alive for as long as it exists. */
    class User
    {
    public:
        User();
        ~User();
        JUCE_DECLARE_NON_COPYABLE (User)
    };

    /** Font `which` (0..2) at `height`; the default sans-serif font when no editor holds the set. */
    static juce::Font get (int which, float height);

    /** How many users hold the set (0: the set does not exist). */
    static int getUserCount();
};
} // namespace dolm
