// Loads the built LV2 bundle the way LV2 hosts do (through lilv, with LV2_PATH pointing at the
// build's bundle folder) and sings a note through it.

#include "processor/VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dolm
{
namespace
{
constexpr const char* pluginUri = "https://morvellan.com/plugins/dolm";

juce::File bundle() { return juce::File (DOLM_LV2_BUNDLE); }

/** Every LV2 tool started from here, and lilv inside this process, sees only our bundle. */
void useOnlyTheBuiltBundle()
{
    ::setenv ("LV2_PATH", bundle().getParentDirectory().getFullPathName().toRawUTF8(), 1);
}

juce::String run (const juce::StringArray& command)
{
    useOnlyTheBuiltBundle();
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "cannot start " + command[0];
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

/** The URID map an LV2 host provides; the plug-in may call it from its own threads. */
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) (i + 1);
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };

private:
    std::mutex mutex;
    std::vector<std::string> uris;
};

/** One running plug-in instance with its ports connected as a host connects them. */
class Lv2Instance
{
public:
    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 48000.0;

    Lv2Instance()
    {
        useOnlyTheBuiltBundle();
        world = lilv_world_new();
        lilv_world_load_all (world);
        auto* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        mapFeature = { LV2_URID__map, &urids.feature };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return;

        lv2_atom_forge_init (&forge, &urids.feature);
        for (auto& channel : audio)
            channel.assign (blockSize, 0.0f);
        connectPorts();
        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool isRunning() const noexcept { return instance != nullptr; }
    const LilvPlugin* getPlugin() const noexcept { return plugin; }

    /** The labels of the presets lilv finds for the plug-in, by preset URI. */
    std::map<std::string, std::string> presetLabels() const
    {
        std::map<std::string, std::string> labels;
        auto* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
        auto* labelUri = lilv_new_uri (world, LILV_NS_RDFS "label");
        auto* presets = lilv_plugin_get_related (plugin, presetClass);
        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            lilv_world_load_resource (world, preset);
            auto* label = lilv_world_get (world, preset, labelUri, nullptr);
            labels[lilv_node_as_uri (preset)] = label != nullptr ? lilv_node_as_string (label) : "";
            lilv_node_free (label);
        }
        lilv_nodes_free (presets);
        lilv_node_free (labelUri);
        lilv_node_free (presetClass);
        return labels;
    }

    /** Restores a preset as a host does when the user picks it; false when lilv cannot read it. */
    bool loadPreset (const std::string& uri)
    {
        auto* node = lilv_new_uri (world, uri.c_str());
        auto* state = lilv_state_new_from_world (world, &urids.feature, node);
        lilv_node_free (node);
        if (state == nullptr)
            return false;
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
        lilv_state_free (state);
        return true;
    }

    /** The state the plug-in saves for its host: the one property it stores, as text. */
    std::string savedState()
    {
        const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (iface == nullptr)
            return {};
        std::string saved;
        const auto store = [] (LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status {
            // The text as stored, without the terminating zero the plug-in counts in.
            static_cast<std::string*> (h)->assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
            return LV2_STATE_SUCCESS;
        };
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        iface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD, features);
        return saved;
    }

    /** Runs one block with the given MIDI messages at frame 0; returns its peak level. */
    float runBlock (std::initializer_list<std::array<uint8_t, 3>> midi = {})
    {
        lv2_atom_forge_set_buffer (&forge, eventsIn.data(), eventsIn.size());
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head (&forge, &frame, 0);
        for (const auto& message : midi)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_atom (&forge, 3, urids.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, message.data(), 3);
        }
        lv2_atom_forge_pop (&forge, &frame);

        auto* out = reinterpret_cast<LV2_Atom*> (eventsOut.data());
        out->type = urids.map (LV2_ATOM__Chunk);
        out->size = (uint32_t) (eventsOut.size() - sizeof (LV2_Atom));

        lilv_instance_run (instance, blockSize);

        float peak = 0.0f;
        for (const auto& channel : audio)
            for (float s : channel)
            {
                if (! std::isfinite (s))
                    return std::numeric_limits<float>::quiet_NaN();
                peak = std::max (peak, std::abs (s));
            }
        return peak;
    }

private:
    void connectPorts()
    {
        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        size_t audioIndex = 0;

        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
                lilv_instance_connect_port (instance, i, audio[audioIndex++ % audio.size()].data());
            else if (lilv_port_is_a (plugin, port, atomClass))
                lilv_instance_connect_port (instance, i, isInput ? eventsIn.data() : eventsOut.data());
            else
            {
                // Control ports (latency out, free-wheeling and enabled in) at their defaults.
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                controls[i % controls.size()] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                lilv_node_free (defaultValue);
                lilv_instance_connect_port (instance, i, &controls[i % controls.size()]);
            }
        }
        lilv_node_free (audioClass);
        lilv_node_free (atomClass);
        lilv_node_free (inputClass);
    }

    UridMap urids;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    int32_t maxBlock = blockSize, minBlock = 1;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
    LV2_Atom_Forge forge {};

    std::array<std::vector<float>, 2> audio;
    std::array<float, 8> controls {};
    alignas (8) std::array<uint8_t, 4096> eventsIn {};
    alignas (8) std::array<uint8_t, 8192> eventsOut {};
};
} // namespace

TEST (Lv2Bundle, HasOneLocationIndependentUriInTheBinaryAndTheTurtleFiles)
{
    // What hosts list and what they find on inspection.
    EXPECT_EQ (run ({ "lv2ls" }).trim(), pluginUri);
    const auto info = run ({ "lv2info", pluginUri });
    EXPECT_TRUE (info.contains ("Name:              Dolm")) << info;
    EXPECT_TRUE (info.contains ("Author:            Morvellan")) << info;

    // What the binary itself reports (lilv instantiates only when the two agree).
    auto* library = ::dlopen (bundle().getChildFile ("libDolm.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << ::dlerror();
    const auto descriptorOf = reinterpret_cast<LV2_Descriptor_Function> (::dlsym (library, "lv2_descriptor"));
    ASSERT_NE (descriptorOf, nullptr);
    juce::StringArray binaryUris;
    for (uint32_t i = 0; descriptorOf (i) != nullptr; ++i)
        binaryUris.add (descriptorOf (i)->URI);
    ::dlclose (library);
    EXPECT_TRUE (binaryUris.contains (pluginUri)) << binaryUris.joinIntoString (" ");

    // An empty IRI "<>" would resolve to the .ttl file's own location.
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
    {
        const auto text = bundle().getChildFile (name).loadFileAsString();
        EXPECT_TRUE (text.isNotEmpty()) << name;
        EXPECT_FALSE (text.contains ("<>")) << name;
        EXPECT_FALSE (text.contains ("file:")) << name;
    }

}

TEST (Lv2Bundle, SteppedParametersListTheirStepsByName)
{
    // The wrapper describes a stepped parameter as an enumeration whose scale points carry the
    // parameter's text; it has no place for units, and the continuous parameters stay ranges.
    const auto text = bundle().getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (text.isNotEmpty());
    const auto spatial = text.fromFirstOccurrenceOf ("rdfs:label \"Spatial Type\"", false, false).upToFirstOccurrenceOf (" .\n", false, false);
    EXPECT_TRUE (spatial.contains ("lv2:enumeration")) << spatial;
    for (const char* name : { "Random pan", "Panorama", "Dubbing pan" })
        EXPECT_TRUE (spatial.contains ("rdfs:label \"" + juce::String (name) + "\"")) << spatial;

    const auto bend = text.fromFirstOccurrenceOf ("rdfs:label \"Pitch Bend Range\"", false, false).upToFirstOccurrenceOf (" .\n", false, false);
    EXPECT_TRUE (bend.contains ("rdfs:label \"24\"")) << bend;

    int enumerations = 0;
    for (int at = text.indexOf ("lv2:enumeration"); at >= 0; at = text.indexOf (at + 1, "lv2:enumeration"))
        ++enumerations;
    EXPECT_EQ (enumerations, 2);
}

TEST (Lv2Bundle, SingsANoteWhenInstantiatedThroughLilv)
{
    test::SyntheticSingerFolders folders; // the plug-in runs in this process and reads it

    Lv2Instance lv2;
    ASSERT_NE (lv2.getPlugin(), nullptr) << "lilv does not find " << pluginUri;
    ASSERT_TRUE (lv2.isRunning()) << "lilv cannot instantiate " << pluginUri;

    EXPECT_EQ (lv2.runBlock(), 0.0f) << "sound before any note";

    float peak = lv2.runBlock ({ { 0x90, 60, 100 } });
    for (int b = 0; b < 40; ++b)
        peak = std::max (peak, lv2.runBlock());
    ASSERT_TRUE (std::isfinite (peak));
    EXPECT_GT (peak, 1.0e-3f);
    EXPECT_LT (peak, 4.0f);

    // Released, the voice dies away.
    lv2.runBlock ({ { 0x80, 60, 0 } });
    float tail = 0.0f;
    for (int b = 0; b < 400; ++b)
        tail = lv2.runBlock();
    EXPECT_LT (tail, 1.0e-4f);
}
TEST (Lv2Bundle, ListsEveryFactoryPresetAndRestoresTheBrowsersState)
{
    if (! test::builtPresetsAndSingersPresent())
        GTEST_SKIP() << "factory presets not built";
    test::BuiltContentFolders folders; // the built singers and factory presets, as installed
    const auto factory = test::builtContentFolder().getChildFile ("Morvellan/Dolm/Factory Presets");

    Lv2Instance lv2;
    ASSERT_TRUE (lv2.isRunning());

    // One preset per preset file, labelled "Category/Name" as the browser names it.
    std::map<std::string, std::string> byLabel;
    for (const auto& [uri, label] : lv2.presetLabels())
        byLabel[label] = uri;
    EXPECT_EQ ((int) byLabel.size(), factory.findChildFiles (juce::File::findFiles, true, "*.dolmpreset").size());
    for (const auto* label : { "General/Mixed Voices", "Ensembles/Plainchant", "Textures/Shimmer Cloud" })
        EXPECT_EQ (byLabel.count (label), 1u) << label;

    // Picking a preset gives the instrument exactly the state choosing it in the browser gives.
    const auto before = lv2.savedState();
    for (const auto* label : { "Ensembles/Plainchant", "Choir Pads/Dark Cathedral" })
    {
        SCOPED_TRACE (label);
        ASSERT_TRUE (lv2.loadPreset (byLabel[label]));
        const juce::String name (label);
        BramorAudioProcessor reference; // the same preset chosen in this process
        reference.setCurrentProgram (reference.getFactoryPrograms().indexOf (name.upToFirstOccurrenceOf ("/", false, false),
                                                                             name.fromFirstOccurrenceOf ("/", false, false)));
        juce::MemoryBlock expected;
        reference.getStateInformation (expected);
        EXPECT_EQ (lv2.savedState(), expected.toBase64Encoding().toStdString());
        EXPECT_NE (lv2.savedState(), before);
    }
}
} // namespace dolm
