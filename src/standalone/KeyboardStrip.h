#pragma once

#include "editor/widgets/EditorFonts.h"
#include "standalone/ComputerKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <functional>

namespace dolm
{
/** The notes a MIDI device holds, as the device's input thread reports them: 128 flags in atomics,
    read by the message thread to light the keys. Real-time safe (no lock, no allocation). */
class DeviceNotes : public juce::MidiInputCallback
{
public:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;
    bool isOn (int note) const noexcept;
    /** All 128 flags, for noticing a change. */
    std::array<uint32_t, 4> snapshot() const noexcept;

private:
    std::array<std::atomic<uint32_t>, 4> bits {};
};

/** The Standalone's playable keyboard: an on-screen keyboard (mouse velocity from how far down a
    key is pressed), the computer keyboard (see ComputerKeyboard) and a panel showing the octave,
    the velocity and the pedal, drawn in the instrument's colours on a 1024 x `designHeight` design.
    Everything played leaves as MIDI through `MidiOut`; keys light while they sound, also those a
    MIDI device holds (fed through getDeviceMonitor()). The strip takes no keyboard focus itself:
    its owner passes on the keys that reach it. Octave and velocity persist in the settings given.
    Message thread only, except the device monitor. */
class KeyboardStrip : public juce::Component,
                      private juce::MidiKeyboardState::Listener,
                      private ComputerKeyboard::Output,
                      private juce::Timer
{
public:
    static constexpr int designWidth = 1024, designHeight = 80;
    static constexpr int midiChannel = 1;
    static constexpr int sustainController = 64;
    static constexpr int lowestKey = 24, highestKey = 108; // C1 .. C8
    static constexpr int panelWidth = 112;

    using MidiOut = std::function<void (const juce::MidiMessage&)>;

    explicit KeyboardStrip (MidiOut);
    ~KeyboardStrip() override;

    /** A key that reached the strip's owner: true when it played or changed something. A key
        going up ends what it held. */
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** Ends every note the strip holds and lifts the pedal (the focus left). */
    void releaseAll();

    /** Where releases are asked about; the real keyboard unless a test drives the keys. */
    void setKeyStateSource (ComputerKeyboard::KeyIsDown);

    /** Restores octave and velocity from `settings` and stores every later change there. */
    void attachSettings (juce::PropertySet* settings);
    static constexpr const char* octaveKey = "keyboardOctave";
    static constexpr const char* velocityKey = "keyboardVelocity";

    juce::MidiInputCallback& getDeviceMonitor() noexcept { return deviceNotes; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    ComputerKeyboard& getComputerKeyboard() noexcept { return computerKeys; }
    /** Whether the key of `note` is drawn lit (played here or held on a device). */
    bool isNoteLit (int note) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class Keys : public juce::MidiKeyboardComponent
    {
    public:
        Keys (juce::MidiKeyboardState&, const KeyboardStrip&);
        void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                            juce::Colour lineColour, juce::Colour textColour) override;
        void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                            juce::Colour noteFillColour) override;
        juce::String getWhiteNoteText (int note) override;

        // The mouse plays one note at a time, louder further down the key. (Handled here rather
        // than by the base class, whose hit test needs a window on the screen.)
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        struct Hit
        {
            int note;
            float velocity;
        };
        Hit keyAt (juce::Point<float>) const;
        void press (Hit);
        void release();

        juce::MidiKeyboardState& notes;
        const KeyboardStrip& strip;
        int mouseNote = -1;
    };

    // MidiKeyboardState::Listener: the single way out for notes (mouse and computer keys alike).
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    // ComputerKeyboard::Output
    void keyNoteOn (int note, int velocity) override;
    void keyNoteOff (int note) override;
    void sustainChanged (bool down) override;
    void layoutChanged() override;

    void timerCallback() override;
    void send (juce::MidiMessage);

    MidiOut midiOut;
    EditorFonts::User fontUser;
    juce::MidiKeyboardState state;
    Keys keyboard;
    ComputerKeyboard computerKeys { *this };
    ComputerKeyboard::KeyIsDown keyIsDown;
    DeviceNotes deviceNotes;
    std::array<uint32_t, 4> drawnDeviceNotes {};
    juce::PropertySet* settings = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardStrip)
};
} // namespace dolm
