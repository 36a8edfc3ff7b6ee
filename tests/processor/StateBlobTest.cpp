/*
 * Tests the byte layout that writeState produces and readState applies, using FakeTarget, an
 * in-memory StateTarget that counts the writes, switches, rebuilds and change messages it
 * receives. The fixture writes four factory preset files in the preset form before any test builds
 * a target, so each target's library can select presets such as Pads/Ooh. Each test saves from one
 * target, sometimes patches words at fixed byte offsets with putInt, then reads into another
 * target and compares settings, the current preset and the counters. Reading in the preset form
 * leaves the controller sources and the current preset as they were; the host form restores both.
 */
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "processor/StateBlob.h"
#include "resources/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace dolm
{
namespace
{
/** The processor's settings, as plain fields, with a record of what was applied. */
struct FakeTarget : StateTarget
{
    float getParameterValue (int i) const override { return parameters[(size_t) i]; }
    // Each setter counts its calls, so a test can check how often readState applied a setting and
    // not only the value it left.
    void setParameterValueNotifyingHost (int i, float v) override { parameters[(size_t) i] = v; ++parameterWrites; }
    bool getLegatoMode() const override { return legato; }
    void setLegatoMode (bool on) override { legato = on; ++legatoSwitches; }
    int getReverbType() const override { return reverb; }
    void applyReverbType (int type) override { reverb = type; }
    int getLfoShape (int lfo) const override { return lfoShapes[(size_t) lfo]; }
    void applyLfoShapes (const std::array<int, 4>& shapes) override { lfoShapes = shapes; ++lfoRebuilds; }
    int getVoiceType() const override { return voiceType; }
    void setVoiceType (int type) override { voiceType = type; }
    // Any ctrl number other than 1 reaches ctrl2.
    int getCtrlSource (int ctrl) const override { return ctrl == 1 ? ctrl1 : ctrl2; }
    void setCtrlSource (int ctrl, int code) override { (ctrl == 1 ? ctrl1 : ctrl2) = code; }
    int getRoomType() const override { return room; }
    void setRoomType (int type) override { room = type; }
    TuningSettings getTuning() const override { return tuning; }
    void applyTuning (const TuningSettings& t) override { tuning = t; ++tuningWrites; }
    PresetLibrary& getPresetLibrary() override { return library; }
    const PresetLibrary& getPresetLibrary() const override { return library; }
    void stateChanged() override { ++changeMessages; }

    /** Every setting set to something other than what a blob of zeros would give. */
    void setDistinctValues (int seed)
    {
        // Example with seed 3: parameters[0] = 3/12 = 0.25 and parameters[1] = 10/12; legato
        // false, reverb 4, lfoShapes {1, 3, 2, 1}, voiceType 2, ctrl1 14, room 4. The numerator
        // never exceeds 12, so every value stays within 0 to 1.
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i] = (float) ((i * 7 + (size_t) seed) % 13) / 12.0f;
        legato = seed % 2 == 0;
        reverb = 1 + seed % 5;
        lfoShapes = { 1 + seed % 3, 3, 2, 1 };
        voiceType = 1 + seed % 2;
        ctrl1 = 11 + seed;
        ctrl2 = -1;
        room = 1 + seed % 4;
    }

    // Sixty-five values of 4 bytes each, filling bytes 0 to 259 of a blob, which is why the
    // setting words patched in the tests lie beyond 260.
    std::array<float, 65> parameters {};
    bool legato = true;
    // These starting values differ from any setDistinctValues result, so a test can tell an
    // untouched field (ctrl1 1, ctrl2 -2) from one that was read.
    int reverb = 0, voiceType = 0, ctrl1 = 1, ctrl2 = -2, room = 0;
    std::array<int, 4> lfoShapes {};
    TuningSettings tuning;
    int parameterWrites = 0, legatoSwitches = 0, lfoRebuilds = 0, changeMessages = 0, tuningWrites = 0;
    PresetLibrary library;
};

// withSources is false for preset-form reads, which leave ctrl1 and ctrl2 as the reading target
// had them.
void expectSameSettings (const FakeTarget& a, const FakeTarget& b, bool withSources)
{
    EXPECT_EQ (a.parameters, b.parameters);
    EXPECT_EQ (a.legato, b.legato);
    EXPECT_EQ (a.reverb, b.reverb);
    EXPECT_EQ (a.lfoShapes, b.lfoShapes);
    EXPECT_EQ (a.voiceType, b.voiceType);
    EXPECT_EQ (a.room, b.room);
    EXPECT_TRUE (a.tuning == b.tuning);
    if (withSources)
    {
        EXPECT_EQ (a.ctrl1, b.ctrl1);
        EXPECT_EQ (a.ctrl2, b.ctrl2);
    }
}

// Starts from an empty block because writeState appends to whatever the block already holds.
juce::MemoryBlock stateOf (const FakeTarget& target, bool fromPresetManager)
{
    juce::MemoryBlock block;
    writeState (block, fromPresetManager, target);
    return block;
}

void read (FakeTarget& target, const juce::MemoryBlock& block, bool fromPresetManager)
{
    readState (block.getData(), block.getSize(), fromPresetManager, target);
}

// Writes value lowest byte first over four bytes; offset + 4 must lie inside the block.
void putInt (juce::MemoryBlock& block, size_t offset, int32_t value)
{
    for (int b = 0; b < 4; ++b)
        block[offset + (size_t) b] = (char) ((uint32_t) value >> (8 * b));
}

class StateBlobTest : public ::testing::Test
{
protected:
    // Runs before any test builds its targets, so libraries built with those targets find these
    // files.
    void SetUp() override
    {
        auto presets = folders.sharedProductFolder().getChildFile ("Factory Presets");
        for (auto* path : { "01_General/01_Mixed Voices.dolmpreset", "02_Pads/01_Aah.dolmpreset",
                            "02_Pads/02_Ooh.dolmpreset", "03_Solo/01_Alto.dolmpreset" })
        {
            auto file = presets.getChildFile (path);
            file.getParentDirectory().createDirectory();
            FakeTarget source; // its library is empty: these files are written before any scan sees them
            // The seed is 0 to 7, taken from the file name's hash, so each preset holds distinct
            // settings that a test can recompute from the name alone.
            source.setDistinctValues ((int) file.getFileName().hashCode() & 7);
            const auto payload = stateOf (source, true);
            // A preset file is the preset-form payload wrapped by wrapPresetData.
            const auto wrapped = wrapPresetData (payload.getData(), payload.getSize());
            file.replaceWithData (wrapped.getData(), wrapped.getSize());
        }
    }

    test::TemporaryDataFolders folders;
};
} // namespace

TEST_F (StateBlobTest, HostStateRestoresEverythingAndTheCurrentPreset)
{
    FakeTarget saved;
    saved.setDistinctValues (3);
    ASSERT_TRUE (saved.library.selectPresetByName ("Pads", "Ooh"));

    // The block already holds 11 bytes, so the size check shows writeState appends after them
    // rather than replacing them.
    juce::MemoryBlock block ("host prefix", 11);
    writeState (block, false, saved);
    ASSERT_EQ (block.getSize(), 11 + StateBlob::sizeWithCurrentPreset); // appended after what was there
    // Read back from a clean block, since the prefixed one does not start with the state.
    const auto state = stateOf (saved, false);

    FakeTarget restored;
    ASSERT_TRUE (restored.library.selectPresetByName ("Solo", "Alto"));
    // Restored selects a different preset first, so the check shows the host form replaces the
    // selection.
    read (restored, state, false);

    expectSameSettings (saved, restored, true);
    const auto& current = restored.library.getCurrentPreset();
    EXPECT_TRUE (current.valid);
    // Pads is the second category and Ooh its second preset, giving indices 1 and 1.
    EXPECT_EQ (current.categoryIndex, 1);
    EXPECT_EQ (current.presetIndex, 1);
    // One change message per read, and a single LFO rebuild for all four shapes together.
    EXPECT_EQ (restored.changeMessages, 1);
    EXPECT_EQ (restored.lfoRebuilds, 1);
}

TEST_F (StateBlobTest, PresetFormLeavesSourcesAndCurrentPresetAlone)
{
    FakeTarget saved;
    saved.setDistinctValues (1);
    ASSERT_TRUE (saved.library.selectPresetByName ("Pads", "Ooh"));
    const auto preset = stateOf (saved, true);
    // Even with Ooh selected, the preset form stays at StateBlob::size, short of the host form
    // with a current preset.
    EXPECT_EQ (preset.getSize(), StateBlob::size);

    FakeTarget restored;
    ASSERT_TRUE (restored.library.selectPresetByName ("Solo", "Alto"));
    read (restored, preset, true);

    expectSameSettings (saved, restored, false);
    // These are restored's own starting sources, untouched by the preset-form read.
    EXPECT_EQ (restored.ctrl1, 1);
    EXPECT_EQ (restored.ctrl2, -2);
    EXPECT_EQ (restored.library.getCurrentPreset().name, "Alto");
    EXPECT_TRUE (restored.library.getCurrentPreset().valid);

    // Host state read in the preset form: the preset words are ignored too.
    read (restored, stateOf (saved, false), true);
    EXPECT_EQ (restored.library.getCurrentPreset().name, "Alto");
}

TEST_F (StateBlobTest, HostStateWithoutCurrentPresetLeavesTheCurrentPresetAlone)
{
    FakeTarget saved;
    saved.setDistinctValues (2);
    const auto state = stateOf (saved, false);
    // With no preset selected the host form ends at 300 bytes.
    EXPECT_EQ (state.getSize(), 300u);

    FakeTarget restored;
    ASSERT_TRUE (restored.library.selectPresetByName ("Solo", "Alto"));
    read (restored, state, false);
    expectSameSettings (saved, restored, true);
    EXPECT_TRUE (restored.library.getCurrentPreset().valid);
    EXPECT_EQ (restored.library.getCurrentPreset().name, "Alto");
}

TEST_F (StateBlobTest, HostStateNamingAPresetThatIsGoneLeavesNoneCurrent)
{
    FakeTarget saved;
    ASSERT_TRUE (saved.library.selectPresetByName ("Pads", "Ooh"));
    auto state = stateOf (saved, false);
    // Replaces the word at offset 304 with nameHash ("Eeh"), a name none of the fixture's presets
    // has.
    putInt (state, 304, nameHash ("Eeh"));

    FakeTarget restored;
    ASSERT_TRUE (restored.library.selectPresetByName ("Solo", "Alto"));
    read (restored, state, false);
    // The lookup fails, so the current preset is marked invalid while its old name stays.
    EXPECT_FALSE (restored.library.getCurrentPreset().valid);
    EXPECT_EQ (restored.library.getCurrentPreset().name, "Alto");
}

TEST_F (StateBlobTest, ShortBlobResetsTheSettingsItReaches)
{
    FakeTarget saved;
    saved.setDistinctValues (4);
    auto state = stateOf (saved, false);
    // Cut to 260 bytes, leaving only the parameter values.
    state.setSize (260);

    FakeTarget restored;
    restored.setDistinctValues (1);
    // Forced on, so the expected false below counts as a switch rather than an unchanged value.
    restored.legato = true;
    read (restored, state, false);

    EXPECT_EQ (restored.parameters, saved.parameters);
    // Legato through voiceType fall back to false or zero even though the blob ends before them,
    // while room and the controller sources keep restored's seed-1 values (room 2, ctrl1 12).
    EXPECT_FALSE (restored.legato);
    EXPECT_EQ (restored.legatoSwitches, 1);
    EXPECT_EQ (restored.reverb, 0);
    EXPECT_EQ (restored.lfoShapes, (std::array<int, 4> {}));
    EXPECT_EQ (restored.voiceType, 0);
    EXPECT_EQ (restored.room, 2);   // kept
    EXPECT_EQ (restored.ctrl1, 12); // kept
    EXPECT_EQ (restored.ctrl2, -1);
    EXPECT_EQ (restored.changeMessages, 1);

    // A blob that stops inside the parameters keeps the rest of them.
    FakeTarget partial;
    partial.setDistinctValues (5);
    const auto before = partial.parameters;
    read (partial, juce::MemoryBlock (state.getData(), 10), false); // two floats and half a word
    EXPECT_EQ (partial.parameters[0], saved.parameters[0]);
    EXPECT_EQ (partial.parameters[1], saved.parameters[1]);
    // The half word gives 0 here, neither saved's 5/12 nor partial's own 0.5, and parameters[3]
    // keeps partial's value.
    EXPECT_EQ (partial.parameters[2], 0.0f);
    EXPECT_EQ (partial.parameters[3], before[3]);
}

TEST_F (StateBlobTest, OutOfRangeSettingsBecomeTheFirstEntry)
{
    struct Case { size_t offset; int32_t value; };
    // Each case puts one out-of-range value at a single setting's offset; the mapping below ties
    // 264, 268, 280, 284 and 296 to reverb, the first and last LFO shapes, the voice type and the
    // room.
    const Case cases[] = { { 264, 9 }, { 264, -3 }, { 268, 4 }, { 280, -1 }, { 284, 3 }, { 284, -7 }, { 296, 5 } };

    for (const auto& c : cases)
    {
        FakeTarget saved;
        saved.setDistinctValues (1);
        auto state = stateOf (saved, false);
        putInt (state, c.offset, c.value);

        FakeTarget restored;
        read (restored, state, false);
        const int loaded = c.offset == 264 ? restored.reverb
                         : c.offset == 268 ? restored.lfoShapes[0]
                         : c.offset == 280 ? restored.lfoShapes[3]
                         : c.offset == 284 ? restored.voiceType
                                           : restored.room;
        EXPECT_EQ (loaded, 0) << "offset " << c.offset << " value " << c.value;
    }
}

TEST_F (StateBlobTest, EmptyBlobChangesNothing)
{
    FakeTarget target;
    target.setDistinctValues (3);
    // An untouched target writes the same bytes again, so this blob is the reference for the
    // comparison below.
    const auto before = stateOf (target, false);
    // A null pointer and a real pointer, each with size zero, must both leave the target as it
    // was.
    readState (nullptr, 0, false, target);
    readState (before.getData(), 0, false, target);
    EXPECT_EQ (stateOf (target, false), before);
    // Summing the counters checks that no setter and no change message ran.
    EXPECT_EQ (target.parameterWrites + target.legatoSwitches + target.lfoRebuilds + target.changeMessages, 0);
}

TEST_F (StateBlobTest, ForeignValuesAreKeptInRange)
{
    FakeTarget target;
    target.setDistinctValues (2);
    auto state = stateOf (target, false);
    // NaN, infinity, a value below zero and one above one, written over the first four parameters.
    const float weird[] = { std::nanf (""), INFINITY, -0.5f, 7.0f };
    for (size_t i = 0; i < 4; ++i)
        std::memcpy (static_cast<char*> (state.getData()) + 4 * i, &weird[i], 4);
    putInt (state, 288, 5000); // no controller has this number
    putInt (state, 292, -3);

    FakeTarget restored;
    // Starts at 0.25, so a kept value can be told apart from one clamped to 0 or 1.
    restored.parameters[0] = restored.parameters[1] = 0.25f;
    read (restored, state, false);
    EXPECT_EQ (restored.parameters[0], 0.25f); // not a number: kept
    // Infinity is also kept rather than clamped to 1.
    EXPECT_EQ (restored.parameters[1], 0.25f);
    EXPECT_EQ (restored.parameters[2], 0.0f);
    // Finite values outside 0 to 1 are clamped: -0.5 to 0 and 7 to 1.
    EXPECT_EQ (restored.parameters[3], 1.0f);
    // The out-of-range codes at 288 and 292 leave restored's starting sources 1 and -2.
    EXPECT_EQ (restored.ctrl1, 1);
    EXPECT_EQ (restored.ctrl2, -2);
}

TEST_F (StateBlobTest, RandomAndTruncatedBlobsAreAppliedSafely)
{
    FakeTarget saved;
    saved.setDistinctValues (3);
    ASSERT_TRUE (saved.library.selectPresetByName ("Pads", "Aah"));
    const auto valid = stateOf (saved, false);

    std::vector<juce::MemoryBlock> blobs;
    // Every prefix length from 1 byte to the full blob, then up to 8 bytes longer; setSize is
    // asked to zero the added bytes.
    for (size_t length = 1; length <= valid.getSize() + 8; ++length)
    {
        juce::MemoryBlock truncated (valid.getData(), std::min (length, valid.getSize()));
        truncated.setSize (length, true);
        blobs.push_back (truncated);
    }
    juce::Random random (1234);
    // A fixed seed makes any failure repeat; nextInt (400) gives lengths 0 to 399, so an empty
    // blob can occur.
    for (int n = 0; n < 300; ++n)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (400));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        blobs.push_back (noise);
    }

    for (const auto& blob : blobs)
    {
        for (bool fromPresetManager : { false, true })
        {
            FakeTarget target;
            read (target, blob, fromPresetManager);
            for (float v : target.parameters)
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
            // Whatever the input, each setting must end inside these ranges: 6 reverb types, 3
            // voice types, 5 rooms, 4 LFO shapes, and controller codes from -2 to 127.
            ASSERT_TRUE (juce::isPositiveAndBelow (target.reverb, 6));
            ASSERT_TRUE (juce::isPositiveAndBelow (target.voiceType, 3));
            ASSERT_TRUE (juce::isPositiveAndBelow (target.room, 5));
            for (int shape : target.lfoShapes)
                ASSERT_TRUE (juce::isPositiveAndBelow (shape, 4));
            ASSERT_TRUE (target.ctrl1 >= -2 && target.ctrl1 <= 127);
            ASSERT_TRUE (target.ctrl2 >= -2 && target.ctrl2 <= 127);
            // A non-empty blob gives exactly one change message and an empty one none.
            ASSERT_EQ (target.changeMessages, blob.getSize() > 0 ? 1 : 0);
        }
    }
}

TEST_F (StateBlobTest, BuiltInDefaultState)
{
    const auto resource = lookupResource (ResourceNames::defaultState);
    ASSERT_EQ (resource.size, 312u);

    FakeTarget target;
    ASSERT_TRUE (target.library.selectPresetByName ("Pads", "Aah"));
    // Read in the host form with Aah selected, so the last check can show that the resource's
    // preset words clear the selection.
    readState (resource.data, resource.size, false, target);

    EXPECT_FLOAT_EQ (target.parameters[2], 0.3925f);
    EXPECT_FLOAT_EQ (target.parameters[45], 1.0f);
    EXPECT_FLOAT_EQ (target.parameters[64], 0.12f);
    EXPECT_FALSE (target.legato);
    EXPECT_EQ (target.reverb, 0);
    EXPECT_EQ (target.lfoShapes, (std::array<int, 4> { 2, 0, 0, 0 }));
    EXPECT_EQ (target.voiceType, 0);
    EXPECT_EQ (target.ctrl1, 1);
    EXPECT_EQ (target.ctrl2, -1);
    EXPECT_EQ (target.room, 2);
    EXPECT_FALSE (target.library.getCurrentPreset().valid); // its preset words match nothing
}

TEST_F (StateBlobTest, StartsWithTheGeneralMixedVoicesPreset)
{
    FakeTarget target;
    applyStartupState (target);
    const auto& current = target.library.getCurrentPreset();
    EXPECT_TRUE (current.valid);
    EXPECT_EQ (current.name, "Mixed Voices");
    EXPECT_EQ (target.library.getCategory (current.categoryIndex)->displayName, "General");
    EXPECT_EQ (target.ctrl2, -2); // the preset form leaves the sources alone

    FakeTarget expected;
    // Recomputes the seed SetUp used for this file from the same hash, so the expected settings
    // match without reading the file.
    expected.setDistinctValues ((int) juce::String ("01_Mixed Voices.dolmpreset").hashCode() & 7);
    expectSameSettings (expected, target, false);
}

TEST_F (StateBlobTest, StartsFromTheBuiltInDefaultWithoutAUsableStartupPreset)
{
    const auto startup = folders.sharedProductFolder().getChildFile ("Factory Presets/01_General/01_Mixed Voices.dolmpreset");

    // Each fallback reads the built-in default in the host form, and the current preset keeps the
    // Mixed Voices name while marked invalid.
    auto expectDefaultState = [] (const FakeTarget& target, const char* what) {
        EXPECT_FALSE (target.library.getCurrentPreset().valid) << what;
        EXPECT_EQ (target.library.getCurrentPreset().name, "Mixed Voices") << what;
        EXPECT_EQ (target.ctrl2, -1) << what; // the default state is read in the host form
        EXPECT_EQ (target.room, 2) << what;
        EXPECT_EQ (target.lfoShapes[0], 2) << what;
    };

    {
        FakeTarget target; // scanned while the file was fine
        // Broken after the target's library has listed it, so applyStartupState finds the entry
        // but cannot read its data.
        startup.replaceWithText ("broken since the scan");
        applyStartupState (target);
        expectDefaultState (target, "broken");
    }
    {
        // Deleted before the next target is built, so its library never lists the file.
        startup.deleteFile();
        FakeTarget target;
        applyStartupState (target);
        expectDefaultState (target, "missing");
    }
}
} // namespace dolm

namespace dolm
{
namespace
{
// Differs from the default tuning in mode, reference pitch and scale, so writeState adds a tuning
// chunk for it.
TuningSettings justMajorTuning()
{
    TuningSettings t;
    t.mode = TuningMode::scala;
    t.a4 = 432.0;
    t.scaleName = "ptolemy_major.scl";
    t.scaleText = "Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
    return t;
}
} // namespace

TEST_F (StateBlobTest, TuningTravelsAfterTheFixedWordsAndOnlyWhenNotDefault)
{
    // Host form without a preset, host form with one, and the preset form.
    struct Case { const char* name; bool fromPresetManager; bool withPreset; };
    for (const auto& c : { Case { "host", false, false }, Case { "host with preset", false, true },
                           Case { "preset", true, false } })
    {
        FakeTarget saved;
        saved.setDistinctValues (2);
        if (c.withPreset)
        {
            ASSERT_TRUE (saved.library.selectPresetByName ("Pads", "Ooh"));
        }
        // The same settings are saved twice, first with the default tuning, to compare the bytes
        // before and after the chunk is added.
        const auto plain = stateOf (saved, c.fromPresetManager);

        saved.tuning = justMajorTuning();
        const auto tuned = stateOf (saved, c.fromPresetManager);
        // A non-default tuning makes the blob longer than any fixed-size form.
        ASSERT_GT (tuned.getSize(), StateBlob::largestSize) << c.name;
        // Everything before the preset words is as without tuning.
        EXPECT_EQ (std::memcmp (tuned.getData(), plain.getData(), plain.getSize()), 0) << c.name;
        // checkState returns an empty string for a readable state and a message otherwise.
        EXPECT_EQ (checkState (tuned.getData(), tuned.getSize()), "") << c.name;

        FakeTarget restored;
        read (restored, tuned, c.fromPresetManager);
        expectSameSettings (saved, restored, ! c.fromPresetManager);
        EXPECT_EQ (restored.library.getCurrentPreset().valid, c.withPreset) << c.name;

        // A blob from before tuning existed (or with the default tuning) means the default tuning.
        read (restored, plain, c.fromPresetManager);
        EXPECT_TRUE (restored.tuning.isDefault()) << c.name;
        // applyTuning runs on every read, once with the Scala tuning and once with the default,
        // even though the second blob has no chunk.
        EXPECT_EQ (restored.tuningWrites, 2) << c.name;
    }

    // A default tuning writes the blob exactly as before.
    FakeTarget plainTarget;
    // Nothing selected and the default tuning: the host form stays at StateBlob::size.
    EXPECT_EQ (stateOf (plainTarget, false).getSize(), StateBlob::size);

    // A chunk that is cut short, or whose scale does not read, is not a state.
    FakeTarget saved;
    saved.tuning = justMajorTuning();
    auto tuned = stateOf (saved, false);
    // Four bytes short of the full blob is rejected on size alone, with the length in the message.
    EXPECT_EQ (checkState (tuned.getData(), tuned.getSize() - 4), juce::String (tuned.getSize() - 4) + " bytes is not the size of a state");
    // A negative pitch count makes the scale unreadable, so checkState rejects the whole blob.
    saved.tuning.scaleText = "broken\n-3\n";
    tuned = stateOf (saved, false);
    EXPECT_EQ (checkState (tuned.getData(), tuned.getSize()), "the tuning does not read: the scale has no pitches (count -3)");

    // A chunk holding the default tuning is never written, so a blob carrying one is foreign.
    const auto defaultChunk = TuningSettings().toChunk();
    saved.tuning = justMajorTuning();
    auto withDefault = stateOf (saved, false);
    ASSERT_EQ (checkState (withDefault.getData(), withDefault.getSize()), "");
    // Keeps every byte before StateBlob::tuningOffset and puts the default tuning's chunk after
    // them.
    withDefault.setSize (StateBlob::tuningOffset);
    withDefault.append (defaultChunk.data(), defaultChunk.size());
    EXPECT_EQ (checkState (withDefault.getData(), withDefault.getSize()), "the tuning chunk holds the default tuning");
}
} // namespace dolm
