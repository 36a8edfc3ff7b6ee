#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace dolm
{
/** The computer keyboard as a musical one, in the layout players know from other instruments:
    the home row A S D F G H J K L ; ' plays the white keys from C upward, the row above
    (W E, T Y U, O P) the black ones; Z and X shift the octave, C and V step the velocity, and the
    space bar holds the sustain pedal. A key remembers the note it started, so releasing it after an
    octave change ends the right note. Presses with Ctrl, Alt or Cmd are shortcuts, never notes.
    Message thread only. */
class ComputerKeyboard
{
public:
    /** Where the notes go. */
    struct Output
    {
        virtual ~Output() = default;
        virtual void keyNoteOn (int note, int velocity) = 0;
        virtual void keyNoteOff (int note) = 0;
        virtual void sustainChanged (bool down) = 0;
        /** The octave or the velocity changed. */
        virtual void layoutChanged() {}
    };

    /** Answers whether the key with this key code is still held (the windowing layer tells of a
        release only as "some key changed"). */
    using KeyIsDown = std::function<bool (int keyCode)>;

    /** Letters of the note keys, from C upward (semitone offset = index). */
    static constexpr std::array<char, 18> noteKeys { 'A', 'W', 'S', 'E', 'D', 'F', 'T', 'G', 'Y',
                                                     'H', 'U', 'J', 'K', 'O', 'L', 'P', ';', '\'' };
    static constexpr char octaveDownKey = 'Z', octaveUpKey = 'X';
    static constexpr char velocityDownKey = 'C', velocityUpKey = 'V';

    /** The octave of the note under A, with C4 = MIDI note 60. */
    static constexpr int lowestOctave = 0, highestOctave = 8, defaultOctave = 4;
    static constexpr std::array<int, 7> velocitySteps { 20, 40, 60, 80, 100, 120, 127 };
    static constexpr int defaultVelocity = 100;

    explicit ComputerKeyboard (Output&);

    /** A key went down (repeats of a held key change nothing). True when the key is one of ours. */
    bool keyPressed (const juce::KeyPress&);

    /** Some key went up: ends the notes (and the pedal) of the keys no longer held. True when
        anything ended. */
    bool releaseKeysUp (const KeyIsDown&);

    /** Ends every held note and lifts the pedal, as when the keyboard focus leaves. */
    void releaseAll();

    int getOctave() const noexcept { return octave; }
    void setOctave (int newOctave);
    int getVelocity() const noexcept { return velocitySteps[(size_t) velocityStep]; }
    /** Takes the nearest step. */
    void setVelocity (int velocity);

    /** The note key A plays now. */
    int getBaseNote() const noexcept { return 12 * (octave + 1); }
    bool isSustainDown() const noexcept { return sustainDown; }
    bool isAnyNoteHeld() const noexcept;

    /** The semitone offset of a key code (either case), or -1 when it plays no note. */
    static int noteOffsetOf (int keyCode) noexcept;

private:
    static constexpr int notHeld = -1;

    static constexpr int defaultVelocityStep = 4;
    static_assert (velocitySteps[defaultVelocityStep] == defaultVelocity);

    Output& output;
    int octave = defaultOctave;
    int velocityStep = defaultVelocityStep;
    bool sustainDown = false;
    std::array<int, noteKeys.size()> heldNote;    // note started by each note key, or notHeld
    std::array<int, noteKeys.size()> heldKeyCode; // the code it arrived with, to ask about its release
};
} // namespace dolm
