-- Drives Ardour headless (its Lua session interpreter, ardour7-lua) for tests/daw/ardour-bounce-check.sh:
-- one session with Dolm on a MIDI track playing a few notes from a MIDI region, exported in
-- different ways (one step per process), so that the shell script can compare the files sample by
-- sample.
--
-- Settings come from the environment:
--   DOLM_DAW_STEP     what to do (see the steps below): create, reloaded, after-playing,
--                     after-stopping-mid-note or preset
--   DOLM_DAW_FORMAT   LV2 or VST3
--   DOLM_DAW_DIR      an empty folder for the session and the exports
--   DOLM_DAW_NOTES    the notes, "start:length:key:velocity" in beats at 120 BPM, comma separated
--   DOLM_DAW_SECONDS  how many seconds each export lasts
--   DOLM_DAW_EXPORT_PRESET  the id of the export preset (32-bit float WAV at the session's rate)
--   DOLM_DAW_PRESET   for the step "preset": the preset's URI as Ardour lists it
-- It prints lines starting with "dolm:" that the shell script reads: the presets Ardour lists,
-- and each export's file.

local format = os.getenv("DOLM_DAW_FORMAT")
local dir = os.getenv("DOLM_DAW_DIR")
local notes_text = os.getenv("DOLM_DAW_NOTES")
local seconds = tonumber(os.getenv("DOLM_DAW_SECONDS"))
local export_preset = os.getenv("DOLM_DAW_EXPORT_PRESET")
local program = os.getenv("DOLM_DAW_PRESET") or ""
local step = os.getenv("DOLM_DAW_STEP")
local rate = 48000
local name = "dolm"

-- Ardour's own messages go to stdout too; ours are flushed at once so that they stay in order
-- and survive a crash.
local function say(...)
    io.stdout:write("dolm: ", table.concat({...}, " "), "\n")
    io.stdout:flush()
end

local function fail(message)
    say("FAILED", message)
    os.exit(1)
end

local plugin_type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[format]
if not plugin_type or not dir or not notes_text or not seconds or not export_preset then
    fail("DOLM_DAW_FORMAT (LV2|VST3), DOLM_DAW_DIR, DOLM_DAW_NOTES, DOLM_DAW_SECONDS and DOLM_DAW_EXPORT_PRESET are needed")
end

-- The dummy backend runs without any sound hardware.
if AudioEngine:set_backend("None (Dummy)", "", "") == nil then
    fail("Ardour's dummy audio backend is missing")
end

local function find_track()
    local route = Session:route_by_name("Dolm")
    if route:isnil() then fail("the session has no track named Dolm") end
    return route:to_track()
end

local function dolm_insert(track)
    local processor = track:the_instrument()
    if processor:isnil() then fail("the Dolm track has no instrument") end
    return processor:to_insert()
end

-- The export covers the same range from the session's start, into a file named after the step.
-- Each step exports once and in a process of its own: in Ardour 7.3's interpreter a second
-- exporter in the same process finds the heap corrupted by the first one (or by its collection)
-- and crashes, with any plug-in (Ardour's own synth included).
local exporter = nil
local function export(label)
    if exporter then fail("one export per process") end
    exporter = Session:simple_export()
    local e = exporter
    if not e:set_preset(export_preset) then fail("the export preset " .. export_preset .. " is unknown") end
    e:set_folder(dir .. "/exports")
    e:set_name(label)
    e:set_range(0, seconds * rate)
    if not e:check_outputs() then fail("the master bus has no outputs to export") end
    if not e:run_export() then fail("the export '" .. label .. "' did not run") end
    say("export", label, dir .. "/exports/" .. label .. ".wav")
end

-- Lets the transport play from `from` for `duration` seconds, as a user listening before a bounce.
local function play_stretch(from, duration)
    Session:request_locate(from * rate, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(200000)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(math.floor(duration * 1000000))
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    local waited = 0
    while Session:transport_rolling() and waited < 100 do ARDOUR.LuaAPI.usleep(20000); waited = waited + 1 end
    ARDOUR.LuaAPI.usleep(200000)
    say("played", string.format("%.1f s from %.1f s", duration, from))
end

---------------------------------------------------------------------------------------------------
-- Step "create": the session, a MIDI track whose region holds the notes, Dolm on it with its
-- default sound; the presets Ardour lists; exported straight away ("fresh"), then saved.

local function create()
    if create_session(dir .. "/session", name, rate) == nil then fail("cannot create the session in " .. dir) end

    local tracks = Session:new_midi_track(
        ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
        true, ARDOUR.PluginInfo(), nil, nil, 1, "Dolm", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true, false)
    if tracks:size() ~= 1 then fail("cannot add a MIDI track") end
    local track = tracks:front()

    -- Ardour's Lua has no call that makes an empty MIDI region (the editor's pen tool does) nor one
    -- that imports a MIDI file (the editor's import, which headless Ardour has not). Bouncing the
    -- still empty MIDI track (before any instrument is on it) gives an empty MIDI region with its
    -- own source, which is then filled through its model, as the editor's note tools do.
    local itt = ARDOUR.InterThreadInfo()
    local region = track:bounce_range(0, seconds * rate, itt, track:main_outs(), false, "notes")
    if region:isnil() or region:to_midiregion():isnil() then fail("cannot make a MIDI region") end
    local model = region:to_midiregion():midi_source(0):model()
    local command = model:new_note_diff_command("notes")
    local count = 0
    for start, length, key, velocity in notes_text:gmatch("([%d.]+):([%d.]+):(%d+):(%d+)") do
        command:add(ARDOUR.LuaAPI.new_noteptr(1, Temporal.Beats.from_double(tonumber(start)),
                                              Temporal.Beats.from_double(tonumber(length)),
                                              tonumber(key), tonumber(velocity)))
        count = count + 1
    end
    model:apply_command(Session, command)
    track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
    say("region", count .. " notes", "playlist regions " .. track:playlist():n_regions())

    local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Dolm", plugin_type, "")
    if plugin:isnil() then fail("Ardour does not find Dolm as " .. format .. " (check " .. format .. "_PATH)") end
    if not track:add_processor_by_index(plugin, 0, nil, true) then fail("cannot add Dolm to the track") end
    local p = dolm_insert(track):plugin(0)
    say("plugin", p:name(), p:unique_id())

    -- The presets as Ardour lists them (LV2 presets from the bundle, VST3 programs and presets).
    -- An instance lists what the plug-in reports itself (a VST3's programs); the plug-in's
    -- description only what Ardour has cached of it.
    -- Ardour's description of a VST3 knows only what it has cached, so each factory preset name
    -- (DOLM_DAW_LABELS, one per line) is also looked up in the instance's own list.
    local presets = p:get_info():get_presets(false)
    local listed = 0
    for record in presets:iter() do say("preset", record.uri, record.label); listed = listed + 1 end
    if listed == 0 then
        for label in (os.getenv("DOLM_DAW_LABELS") or ""):gmatch("[^\n]+") do
            local record = p:preset_by_label(label)
            if record ~= nil and record.valid then say("preset", record.uri, record.label); listed = listed + 1 end
        end
    end
    say("presets", listed)

    export("fresh")
    Session:save_state("", false, false, false, false, false)
    say("saved")
end

-- The other steps load the saved session (a new Dolm whose state comes from the session) and do
-- one thing before they export (the session is not saved again):
--   reloaded                 nothing;
--   after-playing            the transport plays a stretch past the song and stops;
--   after-stopping-mid-note  the transport plays from the middle of the notes and stops there;
--   preset                   DOLM_DAW_PRESET is loaded through Ardour.
local function open_saved()
    if load_session(dir .. "/session", name) == nil then fail("cannot load the saved session") end
    -- Ardour 7.3's interpreter fills its plug-in list on first use (which needs a session), so a
    -- session loaded first finds no VST3 plug-in and keeps Dolm as an unknown processor: the list
    -- is filled and the session loaded once more.
    if ARDOUR.LuaAPI.new_plugin_info("Dolm", plugin_type):isnil() then
        fail("Ardour does not find Dolm as " .. format .. " (check " .. format .. "_PATH)")
    end
    if find_track():the_instrument():isnil() then
        close_session()
        if load_session(dir .. "/session", name) == nil then fail("cannot load the saved session") end
    end
    return dolm_insert(find_track()):plugin(0)
end

local steps = {
    create = create,
    reloaded = function() open_saved(); export("reloaded") end,
    ["after-playing"] = function() open_saved(); play_stretch(seconds + 1, 2); export("after-playing") end,
    ["after-stopping-mid-note"] = function() open_saved(); play_stretch(1.5, 1); export("after-stopping-mid-note") end,
    preset = function()
        local p = open_saved()
        local record = p:preset_by_uri(program)
        if record == nil or not p:load_preset(record) then fail("cannot load the preset '" .. program .. "'") end
        say("loaded", program)
        export("preset")
    end,
}
if not steps[step] then fail("DOLM_DAW_STEP must be one of create, reloaded, after-playing, after-stopping-mid-note, preset") end
steps[step]()
-- Ardour 7.3's interpreter can hang or crash while it tears the session down after the script:
-- the shell script waits for this line and ends the process itself.
say("done")
