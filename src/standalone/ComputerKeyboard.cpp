/*
 * Turns computer key presses into note, sustain and layout events sent through `output`.
 * keyPressed handles each key-down; releaseKeysUp must then be called on key state changes, since
 * it polls whether each remembered key code is still down and ends what is not. `heldNote` and
 * `heldKeyCode` share an index, the note key's semitone offset, and together record which note
 * each key started and how to ask about its release. releaseAll reuses releaseKeysUp with a poll
 * that reports every key as up.
 */
#include "standalone/ComputerKeyboard.h"

namespace dolm
{
namespace
{
int upperCase (int keyCode) noexcept
{
    // Only lowercase ASCII letters fold, so ';' and '\'' pass through unchanged and match either
    // way.
    return keyCode >= 'a' && keyCode <= 'z' ? keyCode - 'a' + 'A' : keyCode;
}

constexpr int spaceKey = ' ';
} // namespace

ComputerKeyboard::ComputerKeyboard (Output& out) : output (out)
{
    heldNote.fill (notHeld);
    heldKeyCode.fill (0);
}

int ComputerKeyboard::noteOffsetOf (int keyCode) noexcept
{
    const int key = upperCase (keyCode);
    // The index of the match is the semitone offset: 'e' becomes 'E', found at index 3.
    for (size_t i = 0; i < noteKeys.size(); ++i)
        if (noteKeys[i] == key)
            return (int) i;
    return -1;
}

bool ComputerKeyboard::keyPressed (const juce::KeyPress& press)
{
    const auto mods = press.getModifiers();
    // Returning false leaves the press to whoever handles shortcuts.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const int code = press.getKeyCode();
    switch (upperCase (code))
    {
        case spaceKey:
            // A held space bar auto-repeats; the flag makes the sustain message go out once per
            // press.
            if (! sustainDown)
            {
                sustainDown = true;
                output.sustainChanged (true);
            }
            return true;
        case octaveDownKey: setOctave (octave - 1); return true;
        case octaveUpKey: setOctave (octave + 1); return true;
        // Both velocity keys clamp the step to 0..6 and report a layout change even when already
        // at an end.
        case velocityDownKey: velocityStep = juce::jmax (0, velocityStep - 1); output.layoutChanged(); return true;
        case velocityUpKey: velocityStep = juce::jmin ((int) velocitySteps.size() - 1, velocityStep + 1); output.layoutChanged(); return true;
        default: break;
    }

    const int offset = noteOffsetOf (code);
    if (offset < 0)
        return false;
    // Each note key holds at most one note, so auto-repeat and repeated presses start nothing
    // more.
    if (heldNote[(size_t) offset] == notHeld) // a held key's auto-repeat starts nothing
    {
        // With octave 4 the base is 60, so 'E' (offset 3) starts note 63.
        const int note = getBaseNote() + offset;
        heldNote[(size_t) offset] = note;
        // The code as it arrived, not folded, is what releaseKeysUp later asks about.
        heldKeyCode[(size_t) offset] = code;
        output.keyNoteOn (note, getVelocity());
    }
    return true;
}

bool ComputerKeyboard::releaseKeysUp (const KeyIsDown& isDown)
{
    bool released = false;
    for (size_t i = 0; i < heldNote.size(); ++i)
    {
        if (heldNote[i] != notHeld && ! isDown (heldKeyCode[i]))
        {
            // The note recorded at press time is ended, so an octave change in between still ends
            // the right note; the slot is freed before output is told.
            const int note = std::exchange (heldNote[i], notHeld);
            output.keyNoteOff (note);
            released = true;
        }
    }
    // The space bar is polled like the note keys, so a lost key-up is caught by the next state
    // change.
    if (sustainDown && ! isDown (spaceKey))
    {
        sustainDown = false;
        output.sustainChanged (false);
        released = true;
    }
    return released;
}

void ComputerKeyboard::releaseAll()
{
    // A poll that always answers "up" ends every held note and lifts the pedal.
    releaseKeysUp ([] (int) { return false; });
}

bool ComputerKeyboard::isAnyNoteHeld() const noexcept
{
    for (auto note : heldNote)
        if (note != notHeld)
            return true;
    return false;
}

void ComputerKeyboard::setOctave (int newOctave)
{
    // Clamped to 0..8; the layout change is reported even when the clamp leaves the octave as it
    // was.
    octave = juce::jlimit (lowestOctave, highestOctave, newOctave);
    output.layoutChanged();
}

void ComputerKeyboard::setVelocity (int velocity)
{
    // Nearest step by absolute distance; the strict comparison keeps the lower step on a tie, so
    // 50 gives 40 and 110 gives 100.
    int best = 0;
    for (int i = 1; i < (int) velocitySteps.size(); ++i)
        if (std::abs (velocitySteps[(size_t) i] - velocity) < std::abs (velocitySteps[(size_t) best] - velocity))
            best = i;
    velocityStep = best;
    output.layoutChanged();
}
} // namespace dolm
