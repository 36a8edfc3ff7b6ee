#pragma once

// Driving the Standalone's keyboard strip without a window: key presses and releases delivered as
// the windowing layer delivers them (to the focused component, then up through its parents until
// one takes the key), a fake computer keyboard to answer which keys are still held, and the MIDI
// collector the Standalone's player reads from.

#include "standalone/KeyboardStrip.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <set>
#include <vector>

namespace dolm::test
{
/** Keys the way a window delivers them, starting at `focused`. */
class KeyDriver
{
public:
    explicit KeyDriver (KeyboardStrip& stripToAsk) : strip (stripToAsk)
    {
        strip.setKeyStateSource ([this] (int keyCode) { return held.count (upper (keyCode)) > 0; });
    }

    /** A key goes down: a character key carries its character, as typing does. */
    bool press (juce::Component& focused, int keyCode, juce::ModifierKeys mods = {})
    {
        held.insert (upper (keyCode));
        const juce::KeyPress key (keyCode, mods, keyCode < 128 ? (juce::juce_wchar) keyCode : 0);
        for (auto* c = &focused; c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (key))
                return true;
        return false;
    }

    /** The key goes up. */
    bool release (juce::Component& focused, int keyCode)
    {
        held.erase (upper (keyCode));
        for (auto* c = &focused; c != nullptr; c = c->getParentComponent())
            if (c->keyStateChanged (false))
                return true;
        return false;
    }

    void tap (juce::Component& focused, int keyCode)
    {
        press (focused, keyCode);
        release (focused, keyCode);
    }

    void type (juce::Component& focused, const juce::String& text)
    {
        for (auto c : text)
            tap (focused, (int) c);
    }

private:
    static int upper (int keyCode) { return keyCode >= 'a' && keyCode <= 'z' ? keyCode - 'a' + 'A' : keyCode; }

    KeyboardStrip& strip;
    std::set<int> held;
};

/** The collector the Standalone's player takes MIDI from, read the way the player reads it. */
class MidiTap
{
public:
    MidiTap() { collector.reset (48000.0); }

    KeyboardStrip::MidiOut out()
    {
        return [this] (const juce::MidiMessage& m) { collector.addMessageToQueue (m); };
    }

    /** What the next audio block hands the processor, as text: "on 60 100", "off 60", "cc 64 127". */
    std::vector<juce::String> next()
    {
        juce::MidiBuffer block;
        collector.removeNextBlockOfMessages (block, 512);
        std::vector<juce::String> events;
        for (const auto meta : block)
        {
            const auto m = meta.getMessage();
            if (m.isNoteOn())
                events.push_back ("on " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
            else if (m.isNoteOff())
                events.push_back ("off " + juce::String (m.getNoteNumber()));
            else if (m.isController())
                events.push_back ("cc " + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue()));
            else
                events.push_back ("other");
        }
        return events;
    }

private:
    juce::MidiMessageCollector collector;
};

/** Whether every note-on in `events` is followed by a note-off of the same note. */
inline bool nothingHangs (const std::vector<juce::String>& events)
{
    std::multiset<int> sounding;
    for (const auto& e : events)
    {
        if (e.startsWith ("on "))
            sounding.insert (e.fromFirstOccurrenceOf (" ", false, false).getIntValue());
        else if (e.startsWith ("off "))
        {
            const auto it = sounding.find (e.fromFirstOccurrenceOf (" ", false, false).getIntValue());
            if (it != sounding.end())
                sounding.erase (it);
        }
    }
    return sounding.empty();
}
} // namespace dolm::test
