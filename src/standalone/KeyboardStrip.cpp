/*
 * Shows an on-screen piano keyboard and a side panel that reports what the computer keys play
 * (octave, velocity, pedal). Mouse presses and computer-key notes both go into one
 * MidiKeyboardState, whose listener callbacks turn them into timestamped MIDI messages for
 * `midiOut`; the sustain pedal bypasses the state and is sent directly. Notes arriving from a MIDI
 * input device are kept in DeviceNotes as 128 atomic bits, written on the MIDI thread and read
 * when painting. A 30 Hz timer compares a snapshot of those bits with the last one drawn and
 * repaints the keys on a change. Octave and velocity are written to an attached property set on
 * every layout change.
 */
#include "standalone/KeyboardStrip.h"

namespace dolm
{
namespace
{
// The instrument's palette (assets/art/palette.txt).
const juce::Colour header { 0xff1a1d21 };
const juce::Colour displayEdge { 0xff0e1012 };
const juce::Colour displayText { 0xffeceae6 };
const juce::Colour displayCaption { 0xffa7acb3 };
const juce::Colour field { 0xfff7f6f3 };
const juce::Colour fieldEdge { 0xffada79b };
const juce::Colour panel { 0xffe6e3dd };
const juce::Colour caption { 0xff474c53 };
const juce::Colour knobCap { 0xff2b2f34 };
const juce::Colour knobCapLight { 0xff474c53 };
const juce::Colour accent { 0xffe8913a };
const juce::Colour accentDark { 0xffb86a1f };

// Design layout: the panel on the left, the keys to its right under the computer keys' range mark.
const juce::Rectangle<int> keysArea { KeyboardStrip::panelWidth + 4, 9, KeyboardStrip::designWidth - KeyboardStrip::panelWidth - 10, 66 };
// The accent bar marking the computer keys' reach sits in the strip above the keys, from y 3 to 6,
// clear of keysArea.
constexpr float rangeMarkTop = 3.0f, rangeMarkHeight = 3.0f;

// Both ends count; one octave from C to B gives 7, the divisor that makes the key range fill
// keysArea exactly.
int whiteKeysBetween (int low, int high) noexcept
{
    int count = 0;
    for (int note = low; note <= high; ++note)
        count += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;
    return count;
}

double nowInSeconds() noexcept
{
    // Seconds from the high-resolution millisecond counter, used as every sent message's
    // timestamp.
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
} // namespace

//==============================================================================
void DeviceNotes::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // By the library's defaults a note-on with velocity 0 is not a note-on here; it falls to the
    // note-off branch and clears the bit.
    if (message.isNoteOn())
    {
        const int note = message.getNoteNumber();
        // Word note / 32, bit note % 32: note 60 sets bit 28 of word 1. Relaxed order suffices
        // since each bit stands alone and only drives drawing. Channels are not told apart.
        bits[(size_t) note / 32].fetch_or (1u << (note % 32), std::memory_order_relaxed);
    }
    else if (message.isNoteOff())
    {
        const int note = message.getNoteNumber();
        bits[(size_t) note / 32].fetch_and (~(1u << (note % 32)), std::memory_order_relaxed);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        // All 128 bits are cleared, whatever the message's channel.
        for (auto& word : bits)
            word.store (0, std::memory_order_relaxed);
    }
}

bool DeviceNotes::isOn (int note) const noexcept
{
    // Note numbers outside 0..127 read as off rather than indexing past the four words.
    return juce::isPositiveAndBelow (note, 128) && (bits[(size_t) note / 32].load (std::memory_order_relaxed) >> (note % 32) & 1u) != 0;
}

std::array<uint32_t, 4> DeviceNotes::snapshot() const noexcept
{
    // The words are read one by one, not as a single atomic whole; enough for the timer to notice
    // a change.
    std::array<uint32_t, 4> copy {};
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = bits[i].load (std::memory_order_relaxed);
    return copy;
}

//==============================================================================
KeyboardStrip::Keys::Keys (juce::MidiKeyboardState& s, const KeyboardStrip& owner)
    : juce::MidiKeyboardComponent (s, horizontalKeyboard), notes (s), strip (owner)
{
    // Clearing the component's own key mappings leaves the strip's ComputerKeyboard as the only
    // reader of the computer keys.
    clearKeyMappings();        // the owner passes the computer keys on; the keys never take focus
    setWantsKeyboardFocus (false);
    setAvailableRange (lowestKey, highestKey);
    setScrollButtonsVisible (false);
    setOctaveForMiddleC (4);
    setMidiChannel (KeyboardStrip::midiChannel);
    setColour (whiteNoteColourId, displayEdge); // the gaps between the keys
    setColour (shadowColourId, juce::Colours::transparentBlack);
    setColour (keySeparatorLineColourId, juce::Colours::transparentBlack);
    setVelocity (1.0f, true);
    setBlackNoteLengthProportion (0.62f);
}

void KeyboardStrip::Keys::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                         bool isOver, juce::Colour, juce::Colour)
{
    // A key lights whether the state holds it or an input device plays it.
    const bool lit = isDown || strip.deviceNotes.isOn (note);
    auto key = area.withTrimmedLeft (1.0f).withTrimmedBottom (1.0f);
    g.setColour (lit ? accent : (isOver ? panel : field));
    g.fillRoundedRectangle (key, 2.0f);
    g.setColour (lit ? accentDark : fieldEdge);
    // The key's bottom 3 px are drawn in the darker shade of the same state.
    g.fillRect (key.removeFromBottom (3.0f));

    const auto text = getWhiteNoteText (note);
    if (text.isNotEmpty())
    {
        g.setColour (caption);
        // The label shrinks with narrow keys, to at most 10 points.
        g.setFont (EditorFonts::get (2, juce::jmin (10.0f, getKeyWidth() * 0.55f)));
        g.drawText (text, area.withTrimmedBottom (5.0f), juce::Justification::centredBottom, false);
    }
}

void KeyboardStrip::Keys::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                         bool isOver, juce::Colour)
{
    const bool lit = isDown || strip.deviceNotes.isOn (note);
    g.setColour (lit ? accent : (isOver ? knobCapLight : knobCap));
    // Extending the rectangle 2 px upward places its top rounded corners above the key's area.
    g.fillRoundedRectangle (area.withTrimmedTop (-2.0f), 2.0f);
    if (! lit)
    {
        g.setColour (knobCapLight);
        // An unlit black key gets a 2 px highlight across its middle 60 %.
        g.fillRect (area.reduced (area.getWidth() * 0.2f, 0.0f).removeFromBottom (2.0f));
    }
}

juce::String KeyboardStrip::Keys::getWhiteNoteText (int note)
{
    // Only the Cs carry a label, with middle C as C4: note 60 reads "C4".
    return note % 12 == 0 ? juce::MidiMessage::getMidiNoteName (note, true, true, 4) : juce::String();
}

KeyboardStrip::Keys::Hit KeyboardStrip::Keys::keyAt (juce::Point<float> p) const
{
    // Black keys overlap the white ones' rectangles, so they are tested first and win the hit.
    for (bool black : { true, false }) // the black keys lie on top
    {
        for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
        {
            if (juce::MidiMessage::isMidiNoteBlack (note) != black)
                continue;
            const auto key = getRectangleForKey (note);
            if (key.contains (p))
                return { note, juce::jlimit (0.0f, 1.0f, (p.y - key.getY()) / key.getHeight()) };
        }
    }
    return { -1, 0.0f };
}

void KeyboardStrip::Keys::press (Hit hit)
{
    // Only a note the mouse itself started is recorded in mouseNote, so release() never ends a
    // computer key's note.
    if (hit.note >= 0 && ! notes.isNoteOn (KeyboardStrip::midiChannel, hit.note)) // not while a computer key holds it
    {
        mouseNote = hit.note;
        notes.noteOn (KeyboardStrip::midiChannel, hit.note, hit.velocity);
    }
}

void KeyboardStrip::Keys::release()
{
    if (mouseNote >= 0)
        notes.noteOff (KeyboardStrip::midiChannel, std::exchange (mouseNote, -1), 0.0f);
}

void KeyboardStrip::Keys::mouseDown (const juce::MouseEvent& e)
{
    // Any note left from an earlier press is ended before the new one starts.
    release();
    press (keyAt (e.position));
}

void KeyboardStrip::Keys::mouseDrag (const juce::MouseEvent& e)
{
    const auto hit = keyAt (e.position);
    // Dragging onto another key, or off the keys (note -1, which press ignores), ends the old
    // note.
    if (hit.note != mouseNote)
    {
        release();
        press (hit);
    }
}

void KeyboardStrip::Keys::mouseUp (const juce::MouseEvent&)
{
    release();
}

//==============================================================================
KeyboardStrip::KeyboardStrip (MidiOut out)
    : midiOut (std::move (out)),
      keyboard (state, *this),
      keyIsDown ([] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); })
{
    // The strip listens to the state, so every note-on and note-off from mouse or computer keys
    // passes through handleNoteOn and handleNoteOff.
    state.addListener (this);
    addAndMakeVisible (keyboard);
    setSize (designWidth, designHeight);
    startTimerHz (30);
}

KeyboardStrip::~KeyboardStrip()
{
    // Still a listener while releasing, so the note-offs are sent before the listener is removed.
    stopTimer();
    releaseAll();
    state.removeListener (this);
}

void KeyboardStrip::resized()
{
    keyboard.setBounds (keysArea);
    // Key width is the area's width over the number of white keys in the range, so the range fills
    // keysArea.
    keyboard.setKeyWidth ((float) keysArea.getWidth() / (float) whiteKeysBetween (lowestKey, highestKey));
    keyboard.setLowestVisibleKey (lowestKey);
}

void KeyboardStrip::paint (juce::Graphics& g)
{
    g.fillAll (header);
    g.setColour (displayEdge);
    g.fillRect (0, 0, getWidth(), 1);

    // The keys the computer keyboard reaches, marked above them.
    const int first = computerKeys.getBaseNote();
    // The computer keys span 18 semitones from the base note: at octave 4, 60 to 77, capped at
    // highestKey.
    const int last = juce::jmin (highestKey, first + (int) ComputerKeyboard::noteKeys.size() - 1);
    // Nothing is marked when the base note lies above the keys; a base below them is marked from
    // lowestKey.
    if (first <= highestKey)
    {
        const float left = (float) keyboard.getX() + keyboard.getKeyStartPosition (juce::jmax (first, lowestKey));
        const float right = (float) keyboard.getX() + keyboard.getKeyStartPosition (last) + keyboard.getKeyWidth();
        g.setColour (accent);
        g.fillRoundedRectangle (left + 1.0f, rangeMarkTop, right - left - 1.0f, rangeMarkHeight, 1.5f);
    }

    // The panel: what the computer keys play, and the keys that change it.
    auto area = juce::Rectangle<int> (10, 10, panelWidth - 14, getHeight() - 16);
    // Each row takes 20 px off the panel's top: name in 50 px, key letters in 26 px, value
    // right-aligned in the rest.
    const auto row = [&g, &area] (const char* name, const char* keys, const juce::String& value, juce::Colour valueColour)
    {
        auto r = area.removeFromTop (20).toFloat();
        g.setColour (displayCaption);
        g.setFont (EditorFonts::get (0, 10.0f));
        g.drawText (name, r.removeFromLeft (50.0f), juce::Justification::centredLeft, false);
        g.setColour (knobCapLight.brighter (0.6f));
        g.setFont (EditorFonts::get (2, 9.0f));
        g.drawText (keys, r.removeFromLeft (26.0f), juce::Justification::centredLeft, false);
        g.setColour (valueColour);
        g.setFont (EditorFonts::get (2, 11.0f));
        g.drawText (value, r, juce::Justification::centredRight, false);
    };
    // The octave is shown as the note name under A, e.g. "C4" at octave 4.
    row ("OCTAVE", "Z X", juce::MidiMessage::getMidiNoteName (first, true, true, 4), displayText);
    row ("VELOCITY", "C V", juce::String (computerKeys.getVelocity()), displayText);
    const bool pedal = computerKeys.isSustainDown();
    row ("PEDAL", "SPACE", pedal ? "ON" : "OFF", pedal ? accent : displayCaption);
}

//==============================================================================
bool KeyboardStrip::keyPressed (const juce::KeyPress& press)
{
    return computerKeys.keyPressed (press);
}

bool KeyboardStrip::keyStateChanged (bool isKeyDown)
{
    // Only key-up changes reach the computer keys; presses arrive through keyPressed.
    return ! isKeyDown && computerKeys.releaseKeysUp (keyIsDown);
}

void KeyboardStrip::releaseAll()
{
    computerKeys.releaseAll();
    // Channel 0 asks the state to end notes on all channels.
    state.allNotesOff (0); // also a note the mouse still holds
}

void KeyboardStrip::setKeyStateSource (ComputerKeyboard::KeyIsDown source)
{
    // Replaces the real key poll, e.g. for driving releases without a physical keyboard.
    keyIsDown = std::move (source);
}

void KeyboardStrip::attachSettings (juce::PropertySet* newSettings)
{
    // layoutChanged writes whenever settings are attached, so they stay detached while restored
    // values are applied; the stored velocity snaps to the nearest step.
    settings = nullptr; // restoring stores nothing
    if (newSettings != nullptr)
    {
        computerKeys.setOctave (newSettings->getIntValue (octaveKey, ComputerKeyboard::defaultOctave));
        computerKeys.setVelocity (newSettings->getIntValue (velocityKey, ComputerKeyboard::defaultVelocity));
    }
    settings = newSettings;
}

bool KeyboardStrip::isNoteLit (int note) const noexcept
{
    // Mask 0xffff covers all 16 channels.
    return state.isNoteOnForChannels (0xffff, note) || deviceNotes.isOn (note);
}

//==============================================================================
void KeyboardStrip::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    // Velocity 0 would be a note-off: a press at the very top of a key is the softest note instead.
    const auto byte = (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f));
    send (juce::MidiMessage::noteOn (channel, note, byte));
}

void KeyboardStrip::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    send (juce::MidiMessage::noteOff (channel, note));
}

void KeyboardStrip::keyNoteOn (int note, int velocity)
{
    // The check keeps a computer key from sending a second note-on for a note already sounding.
    if (! state.isNoteOn (midiChannel, note)) // already sounding from the mouse
        state.noteOn (midiChannel, note, (float) velocity / 127.0f);
}

void KeyboardStrip::keyNoteOff (int note)
{
    // The state's note-off reaches handleNoteOff, which sends the MIDI message.
    state.noteOff (midiChannel, note, 0.0f);
}

void KeyboardStrip::sustainChanged (bool down)
{
    // Controller value 127 or 0; the repaint updates the panel's PEDAL row.
    send (juce::MidiMessage::controllerEvent (midiChannel, sustainController, down ? 127 : 0));
    repaint();
}

void KeyboardStrip::layoutChanged()
{
    // Octave and velocity are written on every change while settings are attached.
    if (settings != nullptr)
    {
        settings->setValue (octaveKey, computerKeys.getOctave());
        settings->setValue (velocityKey, computerKeys.getVelocity());
    }
    repaint();
}

void KeyboardStrip::send (juce::MidiMessage message)
{
    message.setTimeStamp (nowInSeconds());
    // With no output function attached, messages are dropped.
    if (midiOut)
        midiOut (message);
}

void KeyboardStrip::timerCallback()
{
    const auto now = deviceNotes.snapshot();
    // Only the keys repaint, and only when a device note changed, at most 30 times a second.
    if (now != drawnDeviceNotes)
    {
        drawnDeviceNotes = now;
        keyboard.repaint();
    }
}
} // namespace dolm
