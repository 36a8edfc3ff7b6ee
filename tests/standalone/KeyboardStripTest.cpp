// The Standalone's keyboard strip on its own: mouse and computer keys in, the MIDI the player hands
// the processor out; keys lighting up; octave and velocity kept in the settings.

#include "StripTestSupport.h"
#include "editor/MouseDriver.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace dolm
{
namespace
{
using test::MouseDriver;
using Events = std::vector<juce::String>;

// midi is declared before strip because the strip is built from midi.out(), and keys after strip
// because it drives it; members are built in declaration order.
struct Strip : ::testing::Test
{
    test::MidiTap midi;
    KeyboardStrip strip { midi.out() };
    test::KeyDriver keys { strip };

    Strip() { strip.setVisible (true); } // only visible components are found under the mouse

    juce::MidiKeyboardComponent& keyboard() { return strip.getKeyboard(); }

    /** A point on the key of `note`, `depth` of the way down the white key's length. */
    juce::Point<int> onKey (int note, float depth)
    {
        // x is the key's horizontal centre; y goes from the keyboard's top row at depth 0 to its
        // bottom row at depth 1.
        const float x = keyboard().getKeyStartPosition (note) + keyboard().getKeyWidth() * 0.5f;
        return { juce::roundToInt (x), juce::roundToInt (depth * (float) (keyboard().getHeight() - 1)) };
    }

    juce::Colour pixelOnKey (int note)
    {
        const auto image = strip.createComponentSnapshot (strip.getLocalBounds());
        // The snapshot covers the whole strip, so the keyboard's offset within it is added to the
        // point on the key.
        const auto p = keyboard().getBounds().getTopLeft() + onKey (note, 0.85f);
        return image.getPixelAt (p.x, p.y);
    }
};

TEST_F (Strip, AClickPlaysTheNoteUnderTheMouseLouderFurtherDownTheKey)
{
    struct Case
    {
        float depth;
        int minVelocity, maxVelocity;
    };
    // The very top of a key is the softest note, never a velocity of 0 (which would end the note).
    for (auto c : { Case { 0.0f, 1, 4 }, Case { 0.5f, 55, 72 }, Case { 0.97f, 115, 127 } })
    {
        // Each click must give exactly one on and one off for note 60, with a velocity in the band
        // for its depth: 1–4 at the top, 55–72 halfway, 115–127 near the bottom.
        MouseDriver::click (keyboard(), onKey (60, c.depth));
        const auto events = midi.next();
        ASSERT_EQ (events.size(), 2u) << c.depth;
        const auto on = juce::StringArray::fromTokens (events[0], " ", "");
        EXPECT_EQ (on[0] + " " + on[1], "on 60") << c.depth;
        EXPECT_GE (on[2].getIntValue(), c.minVelocity) << c.depth;
        EXPECT_LE (on[2].getIntValue(), c.maxVelocity) << c.depth;
        EXPECT_EQ (events[1], "off 60") << c.depth;
    }
}

TEST_F (Strip, AClickOnABlackKeyPlaysThatKeyAndBesideOrBelowItTheWhiteKey)
{
    // At the design size the black keys have the shorter shape this test measures.
    strip.setSize (KeyboardStrip::designWidth, KeyboardStrip::designHeight);
    /** Clicks at `p`: the note and velocity played ({ -1, 0 } unless exactly one note began and ended). */
    auto click = [this] (juce::Point<int> p) -> std::pair<int, int>
    {
        MouseDriver::click (keyboard(), p);
        const auto events = midi.next();
        // Anything but a single on/off pair, such as nothing or two notes, reads as note −1.
        if (events.size() != 2 || ! events[0].startsWith ("on ") || ! events[1].startsWith ("off "))
            return { -1, 0 };
        const auto on = juce::StringArray::fromTokens (events[0], " ", "");
        return { on[1].getIntValue(), on[2].getIntValue() };
    };
    struct Case
    {
        const char* name;
        int black, left, right; // the black key and the white keys showing on either side of it
    };
    for (auto c : { Case { "C#4", 61, 60, 62 }, Case { "D#4", 63, 62, 64 }, Case { "F#4", 66, 65, 67 },
                    Case { "A#4", 70, 69, 71 } })
    {
        const auto key = keyboard().getRectangleForKey (c.black);
        ASSERT_LT (key.getBottom(), (float) keyboard().getHeight() - 10.0f) << "black keys are the shorter ones";
        const int x = juce::roundToInt (key.getCentreX());
        // 30% of the way down the black key; the white keys beside it are clicked at this height
        // too.
        const int upper = juce::roundToInt (key.getY() + key.getHeight() * 0.3f);

        EXPECT_EQ (click ({ x, upper }).first, c.black) << c.name;
        // Near its lower end a black key is loud, as a white key is near its lower end.
        const auto low = click ({ x, juce::roundToInt (key.getY() + key.getHeight() * 0.92f) });
        EXPECT_EQ (low.first, c.black) << c.name;
        EXPECT_GE (low.second, 110) << c.name;

        // Just left and right of it at the same height, and below it: white keys.
        EXPECT_EQ (click ({ juce::roundToInt (key.getX()) - 3, upper }).first, c.left) << c.name;
        EXPECT_EQ (click ({ juce::roundToInt (key.getRight()) + 3, upper }).first, c.right) << c.name;
        // The point below the black key's centre lies on the left white key if the centre is
        // before where the right white key starts, otherwise on the right one.
        const int below = x < juce::roundToInt (keyboard().getKeyStartPosition (c.right)) ? c.left : c.right;
        EXPECT_EQ (click ({ x, juce::roundToInt (key.getBottom()) + 6 }).first, below) << c.name;
    }
}

TEST_F (Strip, ADragAcrossTheKeysEndsEachNoteItLeaves)
{
    // Drags from 60 to 64, low on the keys, in two steps; each note must end as the mouse leaves
    // it and none may hang.
    MouseDriver::drag (keyboard(), onKey (60, 0.9f), onKey (64, 0.9f), {}, 2);
    const auto events = midi.next();
    ASSERT_FALSE (events.empty());
    EXPECT_TRUE (events.front().startsWith ("on 60"));
    EXPECT_EQ (events.back(), "off 64");
    EXPECT_TRUE (test::nothingHangs (events));
}

TEST_F (Strip, ComputerKeysPlayTwoRowsFromCOfTheOctave)
{
    struct Case
    {
        int key, note;
    };
    // From C of octave 4, the home row plays white keys (a 60, S 62 despite the capital, h 69, k
    // 72, ; 76, ' 77) and the row above plays black keys (w 61, o 73).
    for (auto c : { Case { 'a', 60 }, Case { 'w', 61 }, Case { 'S', 62 }, Case { 'h', 69 }, Case { 'k', 72 },
                    Case { 'o', 73 }, Case { ';', 76 }, Case { '\'', 77 } })
    {
        // true means the strip used the key; a press sends one note-on at the default velocity 100
        // and lights the key, a release sends the matching off.
        EXPECT_TRUE (keys.press (strip, c.key)) << (char) c.key;
        EXPECT_EQ (midi.next(), (Events { "on " + juce::String (c.note) + " 100" })) << (char) c.key;
        EXPECT_TRUE (strip.isNoteLit (c.note));
        keys.release (strip, c.key);
        EXPECT_EQ (midi.next(), (Events { "off " + juce::String (c.note) })) << (char) c.key;
        EXPECT_FALSE (strip.isNoteLit (c.note));
    }
}

TEST_F (Strip, OctaveAndVelocityKeysChangeTheNotesThatFollowWithinTheirLimits)
{
    auto playA = [this] {
        keys.tap (strip, 'a');
        return midi.next();
    };
    // z lowers the octave (a plays 48) and x raises it, so two x's give 72; c lowers the velocity
    // by 20, to 80.
    keys.tap (strip, 'z');
    EXPECT_EQ (playA(), (Events { "on 48 100", "off 48" }));
    keys.tap (strip, 'x');
    keys.tap (strip, 'x');
    keys.tap (strip, 'c');
    EXPECT_EQ (playA(), (Events { "on 72 80", "off 72" }));

    // Twelve z's stop at octave 0, where a plays 12, and five c's from 80 stop at the floor of 20.
    for (int i = 0; i < 12; ++i)
        keys.tap (strip, 'z');
    keys.tap (strip, 'c');
    keys.tap (strip, 'c');
    keys.tap (strip, 'c');
    keys.tap (strip, 'c');
    keys.tap (strip, 'c');
    EXPECT_EQ (playA(), (Events { "on 12 20", "off 12" }));

    // Twelve x's reach octave 8, where a plays 108, and twelve v's reach 127; ' is 17 semitones
    // above a, giving 125.
    for (int i = 0; i < 12; ++i)
    {
        keys.tap (strip, 'x');
        keys.tap (strip, 'v');
    }
    keys.tap (strip, '\'');
    EXPECT_EQ (midi.next(), (Events { "on 125 127", "off 125" })); // the top key of the top octave
}

TEST_F (Strip, AKeyReleasedAfterAnOctaveChangeEndsTheNoteItStarted)
{
    // After x, d plays 76 (64 + 12), but releasing a still ends 60, the note it began, not 72.
    keys.press (strip, 'a');
    keys.press (strip, 'a'); // auto-repeat starts nothing
    keys.tap (strip, 'x');
    keys.press (strip, 'd');
    keys.release (strip, 'a');
    keys.release (strip, 'd');
    EXPECT_EQ (midi.next(), (Events { "on 60 100", "on 76 100", "off 60", "off 76" }));
}

TEST_F (Strip, TheSpaceBarHoldsTheSustainPedal)
{
    // The repeated space press sends sustain on (cc 64 127) only once; releasing sends cc 64 0
    // after the tapped note's pair.
    keys.press (strip, ' ');
    keys.press (strip, ' ');
    keys.tap (strip, 'a');
    keys.release (strip, ' ');
    EXPECT_EQ (midi.next(), (Events { "cc 64 127", "on 60 100", "off 60", "cc 64 0" }));
}

TEST_F (Strip, ShortcutsAndOtherKeysPlayNothingAndPassOn)
{
    // false passes the key on: modifier shortcuts, unmapped letters, digits and return send no
    // MIDI.
    EXPECT_FALSE (keys.press (strip, 'a', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (keys.press (strip, 's', juce::ModifierKeys::altModifier));
    EXPECT_FALSE (keys.press (strip, 'q'));
    EXPECT_FALSE (keys.press (strip, '1'));
    EXPECT_FALSE (keys.press (strip, juce::KeyPress::returnKey));
    EXPECT_TRUE (midi.next().empty());
}

TEST_F (Strip, ReleasingAllEndsKeysMouseAndPedal)
{
    keys.press (strip, 'a');
    keys.press (strip, 'g');
    keys.press (strip, ' ');
    // A mouse button is held on 84 with no mouse-up, alongside held keys a and g (60, 67) and the
    // pedal.
    keyboard().mouseDown (MouseDriver::event (keyboard(), onKey (84, 0.9f), onKey (84, 0.9f),
                                              MouseDriver::withButton ({})));
    // releaseAll() must end all of them, the mouse note last, and lift the pedal.
    strip.releaseAll();
    const auto events = midi.next();
    EXPECT_TRUE (test::nothingHangs (events));
    EXPECT_EQ (events.back(), "off 84");
    EXPECT_NE (std::find (events.begin(), events.end(), "cc 64 0"), events.end());
    for (int note : { 60, 67, 84 })
        EXPECT_FALSE (strip.isNoteLit (note)) << note;

    keys.release (strip, 'a'); // the keys coming up later end nothing twice
    keyboard().mouseUp (MouseDriver::event (keyboard(), onKey (84, 0.9f), onKey (84, 0.9f)));
    EXPECT_TRUE (midi.next().empty());
}

TEST_F (Strip, KeysLightWhenPlayedHereOrOnADevice)
{
    strip.setSize (KeyboardStrip::designWidth, KeyboardStrip::designHeight);
    // The colour of 64 unplayed, for comparison.
    const auto dark = pixelOnKey (64);

    keys.press (strip, 'd');
    const auto lit = pixelOnKey (64);
    EXPECT_NE (lit, dark);
    keys.release (strip, 'd');
    EXPECT_EQ (pixelOnKey (64), dark);
    // Discards the on/off pair the computer key sent.
    midi.next();

    // A device plays on its own input thread; the key lights, and nothing is sent back.
    std::thread device ([this] {
        strip.getDeviceMonitor().handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90));
    });
    // Joined before checking, so the device thread has finished when the light is read.
    device.join();
    EXPECT_TRUE (strip.isNoteLit (64));
    EXPECT_EQ (pixelOnKey (64), lit);
    EXPECT_TRUE (midi.next().empty());

    // A note-on of velocity 0 counts as note-off, as in MIDI, and All Notes Off on channel 1
    // unlights 70.
    strip.getDeviceMonitor().handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (3, 64, (juce::uint8) 0));
    EXPECT_FALSE (strip.isNoteLit (64));
    strip.getDeviceMonitor().handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90));
    strip.getDeviceMonitor().handleIncomingMidiMessage (nullptr, juce::MidiMessage::allNotesOff (1));
    EXPECT_FALSE (strip.isNoteLit (70));
}

TEST_F (Strip, OctaveAndVelocityPersistInTheSettingsAndUnreadableValuesAreClamped)
{
    juce::PropertySet settings;
    // Attached settings are written through: x takes the octave from 4 to 5 and v the velocity
    // from 100 to 120.
    strip.attachSettings (&settings);
    keys.tap (strip, 'x');
    keys.tap (strip, 'v');
    EXPECT_EQ (settings.getIntValue (KeyboardStrip::octaveKey), 5);
    EXPECT_EQ (settings.getIntValue (KeyboardStrip::velocityKey), 120);

    test::MidiTap otherMidi;
    // A second strip reading the same settings plays a at 72 with velocity 120.
    KeyboardStrip reopened (otherMidi.out());
    reopened.setVisible (true);
    test::KeyDriver otherKeys (reopened);
    reopened.attachSettings (&settings);
    otherKeys.tap (reopened, 'a');
    EXPECT_EQ (otherMidi.next(), (Events { "on 72 120", "off 72" }));

    struct Case
    {
        const char *octave, *velocity;
        int expectedOctave, expectedVelocity;
    };
    // Stored values are clamped on attach: octaves to 0..8 with "x" as 0, velocities to 20..127,
    // and 61 reads as 60.
    for (auto c : { Case { "99", "500", 8, 127 }, Case { "-3", "-1", 0, 20 }, Case { "x", "61", 0, 60 } })
    {
        settings.setValue (KeyboardStrip::octaveKey, c.octave);
        settings.setValue (KeyboardStrip::velocityKey, c.velocity);
        reopened.attachSettings (&settings);
        EXPECT_EQ (reopened.getComputerKeyboard().getOctave(), c.expectedOctave) << c.octave;
        EXPECT_EQ (reopened.getComputerKeyboard().getVelocity(), c.expectedVelocity) << c.velocity;
    }
}
} // namespace
} // namespace dolm
