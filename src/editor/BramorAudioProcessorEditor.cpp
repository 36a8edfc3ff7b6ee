/*
 * Builds the plug-in window. It binds its knobs, faders, lists, pop-ups and tabs to processor
 * parameters or settings, and places them at fixed design coordinates centred in the editor.
 * Widgets report edits through the MVUICallback methods, which write normalised values to the host
 * inside counted gestures and fill the floating value readout. A timer pulls parameter values back
 * into the synced widgets, fades the readout and decays the meters. The processor's change
 * broadcast re-reads settings that are not parameters and then runs the timer step at once. The
 * selected envelope tab is stored in the processor and picks the background, the visible LFO group
 * and the envelope page.
 */
#include "editor/BramorAudioProcessorEditor.h"

#include "editor/ListIds.h"
#include "editor/ValueDisplay.h"
#include "processor/StateBlob.h"
#include "editor/widgets/EditorImages.h"
#include "params/ParameterText.h"

#include <cmath>

namespace dolm
{
namespace
{
// Per envelope tab (0 gain, 1 pitch, 2 dynamics, 3 vowel).
constexpr std::array<int, 4> lfoRangeParameter { Param::gainLfoRange, Param::pitchLfoRange,
                                                 Param::dynamicsLfoRange, Param::vowelLfoRange };
// Every table here is indexed by envelope tab, so entry i of each table belongs to the same tab;
// setUpLfoGroups and refreshListsFromProcessor walk them together with lfoGroups.
constexpr std::array<int, 4> lfoRateParameter { Param::gainLfoRate, Param::pitchLfoRate,
                                                Param::dynamicsLfoRate, Param::vowelLfoRate };
constexpr std::array<int, 4> lfoCtrl1DepthParameter { Param::ctrl1ToGainLfoRange, Param::ctrl1ToPitchLfoRange,
                                                      Param::ctrl1ToDynamicsLfoRange, Param::ctrl1ToVowelLfoRange };
constexpr std::array<int, 4> lfoShapeListId { ListId::gainLfoShape, ListId::pitchLfoShape,
                                              ListId::dynamicsLfoShape, ListId::vowelLfoShape };
// The processor's LFO lanes use a different order, so the pitch tab (1) maps to lane 0 and the
// gain tab (0) to lane 3. listValueChanged indexes this table with listId - ListId::gainLfoShape,
// so the four shape list ids must be consecutive in tab order.
constexpr std::array<int, 4> lfoLaneOfTab { 3, 0, 2, 1 }; // LFO lanes: 0 pitch, 1 vowel, 2 dynamics, 3 gain
constexpr std::array<int, 4> attackModulationParameter { Param::velocityModGainAttack, Param::velocityModPitchAttack,
                                                         Param::velocityModDynamicsAttack, Param::velocityModVowelAttack };
const char* const tabImageNames[] = { "btn_envelope_gain", "btn_envelope_pitch", "btn_envelope_dynamics", "btn_envelope_vowel" };
// The gain tab's mark has no artwork, so the gain tab never shows a mark.
const char* const tabMarkNames[] = { "btn_gain_dynamics", "btn_envelope_pitch", "btn_envelope_dynamics", "btn_envelope_vowel" };
// Indexed by selectedTab(); the images are loaded once in the constructor, and getBackgroundName
// reads the names again.
const char* const backgroundNames[] = { "main_gain", "main_pitch", "main_dynamics", "main_vowel" };
// listValueChanged only uses these in a debug assertion that reverb type indices 0 to 5 each have
// a preset name.
const char* const reverbPresetNames[] = { "normal_drp", "dark_drp", "bright_drp", "cold_drp", "warm_drp", "boomy_drp" };

// The readout opacity moves by this much per timer tick. A full fade-in takes 13 ticks (12 steps
// reach 0.96 and the 13th is clamped to 1), which is about 208 ms at the 16 ms period.
constexpr float fadeStep = 0.08f;
// This is the floor for a silent peak; updateMeters lets a meter fall towards it by 1 dB per tick.
constexpr float silentDecibels = -100.0f;

float peakToDecibels (float peak) noexcept
{
    // Peaks at or below 0.00001 (exactly -100 dB) map to the floor, so log10 never sees zero or a
    // negative value. For example, a peak of 0.5 gives 20 * log10(0.5) ≈ -6.02 dB.
    return peak > 0.00001f ? 20.0f * std::log10 (peak) : silentDecibels;
}

/** The velocity, Ctrl 1 and Ctrl 2 amounts of the modulation pop-ups, which show their own
    percentages. */
bool isModulationAmount (int index) noexcept
{
    // This relies on the parameter enumeration keeping each block contiguous. showValue uses the
    // result to avoid raising the shared readout for these indices.
    return (index >= Param::velocityVowelMod && index <= Param::ctrl2GainMod)
        || (index >= Param::ctrl1VowelMod && index <= Param::ctrl1GainMod);
}

int listIndexOfSpatialType (float normalised) noexcept
{
    // The value is clamped and then rounded after doubling, so 0.2 gives lround(0.4) = 0, 0.3
    // gives 1 and 0.8 gives 2. listValueChanged writes the inverse, index * 0.5, which rounds back
    // to the same index.
    return (int) std::lround (juce::jlimit (0.0f, 1.0f, normalised) * 2.0f); // as the voices round it
}
} // namespace

// Every widget is bound and set up before buildLayout records its address. setSize then calls
// resized, which walks that layout. The saved zoom is applied only after the design size is set.
BramorAudioProcessorEditor::BramorAudioProcessorEditor (BramorAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      presetController (*this, p.getPresetLibrary(), &p.getSettings()),
      presetLook (PMLook::load()),
      presetView (p.getPresetLibrary(), *this, presetController, presetLook),
      zoom (p.getSettings(), *this, [this] (float scale) { applyZoom (scale); })
{
    // The destructor removes this listener before the editor is torn down.
    audioProcessor.addChangeListener (this);
    // The controller keeps a pointer to the view, and the destructor clears it again.
    presetController.setView (&presetView);

    versionLabel.setText ("v" + juce::String (DOLM_VERSION_STRING), juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    versionLabel.setJustificationType (juce::Justification::topLeft);
    versionLabel.setFont (EditorFonts::get (2, 10.0f));
    versionLabel.setBorderSize ({});
    versionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (versionLabel);

    // The readout starts invisible; fadeReadout raises its alpha only after showValue sets
    // readoutShown.
    valueReadout.setAlpha (0.0f);
    valueReadout.setAlwaysOnTop (true);

    // Each tab's background is loaded once here; paint only chooses among them.
    for (size_t i = 0; i < backgrounds.size(); ++i)
        backgrounds[i] = loadEditorImage (backgroundNames[i]);

    // bindKnob also adds each knob to syncedWidgets, which the timer re-syncs and findSyncedWidget
    // searches.
    bindKnob (fluctuationKnob, Param::voiceFluctuation, "knob_48_front");
    bindKnob (randomnessKnob, Param::voiceRandomness, "knob_48_front");
    bindKnob (releaseModulationKnob, Param::velocityModGainRelease, "knob_32_front");
    bindKnob (reverbLevelKnob, Param::reverbLevel, "knob_48_front");
    bindKnob (roomLevelKnob, Param::roomLevel, "knob_48_front");
    bindKnob (outputKnob, Param::outputGain, "knob_48_front");

    // The flag picks orientation and handle image; only body, nose and air are vertical.
    bindFader (vowelFader, Param::vowel, true);
    bindFader (dynamicsFader, Param::dynamics, true);
    bindFader (bodyFader, Param::body, false);
    bindFader (noseFader, Param::nose, false);
    bindFader (airFader, Param::air, false);
    bindFader (spatialWidthFader, Param::spatialWidth, true);
    bindFader (reverbWidthFader, Param::reverbWidth, true);
    bindFader (reverbSizeFader, Param::reverbSize, true);

    // This widget is set up by hand instead of through bindKnob, but it joins syncedWidgets the
    // same way, so the timer keeps it in step with Param::numVoices.
    voiceCount.setParameterIndex (Param::numVoices);
    voiceCount.setCallback (this);
    voiceCount.addButton ("btn_voice_one", 32, 40);
    voiceCount.addButton ("btn_voice_two", 32, 40);
    voiceCount.setValue (false, getParameterValue (Param::numVoices));
    syncedWidgets.push_back (&voiceCount);
    addAndMakeVisible (voiceCount);

    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
    for (auto* meter : { &leftMeter, &rightMeter })
    {
        meter->setLedCount (22);
        meter->setLedSize (3);
        meter->setHorizontal (true);
    }

    // Lists, pop-ups and LFO groups must exist before syncPage toggles their visibility and
    // buildLayout takes their addresses.
    setUpLists();
    setUpPopups();
    setUpLfoGroups();

    envelopeView.setUp (this);
    addAndMakeVisible (envelopeView);

    for (int i = 0; i < Tabs::numTabs; ++i)
        envelopeTabs.setTabImages (i, tabImageNames[i], tabMarkNames[i]);
    envelopeTabs.setDelegate (this);
    // The tab comes from the processor, so the editor opens on the page that was last selected
    // there.
    envelopeTabs.showSelected (selectedTab());
    addAndMakeVisible (envelopeTabs);
    syncPage (selectedTab());

    addAndMakeVisible (zoom.getButton());
    // The browser opens on the loaded preset's category only when the library reports a valid
    // current preset.
    if (audioProcessor.getPresetLibrary().getCurrentPreset().valid)
        presetView.showCategory (audioProcessor.getPresetLibrary().getCurrentPreset().categoryIndex);
    addAndMakeVisible (presetView.getPresetBar());

    // The layout must be filled before setSize, because the resized call that setSize triggers
    // walks it.
    buildLayout();
    setSize (designWidth, designHeight);
    // The readout is added after every other child, in addition to being always on top.
    addAndMakeVisible (valueReadout);

    // At 100 % nothing is set; otherwise the saved zoom is combined with hostScale, which stays 1
    // until the host calls setScaleFactor.
    if (! juce::approximatelyEqual (zoom.getScale(), 1.0f))
        applyZoom (zoom.getScale());

    startTimer (timerPeriodMs);
}

BramorAudioProcessorEditor::~BramorAudioProcessorEditor()
{
    // Timer and listener are stopped first so no callback reaches members while the editor is
    // being torn down.
    stopTimer();
    audioProcessor.removeChangeListener (this);
    for (int i = 0; i < numParameters; ++i) // a gesture still open when the window closes ends now
        while (gestureDepth[(size_t) i] > 0)
            endGesture (i);
    // presetView is declared after presetController, so it is destroyed first; the controller must
    // not keep pointing at it.
    presetController.setView (nullptr);
}

//==============================================================================
void BramorAudioProcessorEditor::bindKnob (MVImageKnob& knob, int parameterIndex, const char* imageName)
{
    // The parameter index is set before setValue, so the knob shows the current normalised value
    // of its own parameter.
    knob.setParameterIndex (parameterIndex);
    knob.setCallback (this);
    knob.setImage (loadEditorImage (imageName));
    syncedWidgets.push_back (&knob);
    addAndMakeVisible (knob);
    knob.setValue (false, getParameterValue (parameterIndex));
}

void BramorAudioProcessorEditor::bindFader (MVSlider& fader, int parameterIndex, bool horizontal)
{
    fader.setParameterIndex (parameterIndex);
    fader.setCallback (this);
    fader.setHorizontal (horizontal);
    // Horizontal and vertical faders use different handle artwork.
    fader.setHandleImage (loadEditorImage (horizontal ? "fader_handle_horizontal" : "fader_handle"));
    syncedWidgets.push_back (&fader);
    addAndMakeVisible (fader);
    fader.setValue (false, getParameterValue (parameterIndex));
}

// Each list gets its id, entries and first selection. The selection comes from the processor's
// setting, or from the rounded parameter for spatial type. An entry's position is the index that
// listValueChanged later receives.
void BramorAudioProcessorEditor::setUpLists()
{
    struct ListSetUp
    {
        MVList& list;
        int id;
        juce::StringArray entries;
        int selected;
    };
    const ListSetUp lists[] = {
        { voiceTypeList, ListId::voiceType, { "Mixed", "Male", "Female" }, audioProcessor.getVoiceType() },
        { spatialTypeList, ListId::spatialType, juce::StringArray (spatialTypeNames, (int) std::size (spatialTypeNames)),
          listIndexOfSpatialType (getParameterValue (Param::spatialType)) },
        { reverbTypeList, ListId::reverbType, { "Normal", "Dark", "Bright", "Cold", "Warm", "Boomy" }, audioProcessor.getReverbType() },
        { roomTypeList, ListId::roomType, { "Wooden", "Bright", "Spacey", "Song Booth", "Closet" }, audioProcessor.getRoomType() },
    };
    for (auto& entry : lists)
    {
        entry.list.setOwner (this);
        entry.list.setDelegate (this);
        entry.list.setup (entry.id, entry.entries, entry.selected, true);
        addAndMakeVisible (entry.list.getField());
    }
}

// Index i is handed to each pop-up and comes back through getPopupBounds(i). Entries 0 and 1
// belong to the vowel and dynamics fader buttons, and entry 2 to the button beside the output
// knob, as in buildLayout.
void BramorAudioProcessorEditor::setUpPopups()
{
    struct PopupSetUp
    {
        const char* label;
        int labelWidth, velocity, ctrl1, ctrl2;
    };
    const PopupSetUp popups[] = {
        { "label_mod_vowel", 103, Param::velocityVowelMod, Param::ctrl1VowelMod, Param::ctrl2VowelMod },
        { "label_mod_dynamics", 134, Param::velocityDynamicsMod, Param::ctrl1DynamicsMod, Param::ctrl2DynamicsMod },
        { "label_mod_master", 86, Param::velocityGainMod, Param::ctrl1GainMod, Param::ctrl2GainMod },
    };
    for (int i = 0; i < 3; ++i)
    {
        const auto& s = popups[i];
        auto& popup = modulationPopups[(size_t) i];
        popup.setUp (this, this, this, i, s.label, s.labelWidth, s.velocity, s.ctrl1, s.ctrl2);
        addAndMakeVisible (popup.getOpenButton());
    }

    settingsPopup.setUp (audioProcessor, this, this);
    addAndMakeVisible (settingsPopup.getOpenButton());
}

// Each tab gets its own complete set of LFO widgets, created here at once; syncPage later only
// changes which set is visible.
void BramorAudioProcessorEditor::setUpLfoGroups()
{
    const juce::StringArray shapes { "Sine", "Triangle", "Square", "Saw" };
    const juce::StringArray icons { "btn_wave_sine", "btn_wave_triangle", "btn_wave_square", "btn_wave_saw" };

    for (size_t tab = 0; tab < lfoGroups.size(); ++tab)
    {
        auto& group = lfoGroups[tab];
        bindKnob (group.range, lfoRangeParameter[tab], "knob_48_front");
        bindKnob (group.rate, lfoRateParameter[tab], "knob_48_front");
        bindKnob (group.ctrl1Depth, lfoCtrl1DepthParameter[tab], "knob_48_front");

        group.shape.setOwner (this);
        group.shape.setDelegate (this);
        // The starting shape is a processor setting of this tab's lane, not a parameter, so the
        // timer never refreshes it; refreshListsFromProcessor re-reads it instead.
        group.shape.setup (lfoShapeListId[tab], shapes, audioProcessor.getLfoShape (lfoLaneOfTab[tab]), false);
        group.shape.setIcons (icons, "label_lfoshape", 95, 14, true);
        addAndMakeVisible (group.shape.getField());
    }
    // A second pass binds the attack-modulation knobs, so in syncedWidgets they come after every
    // range, rate and depth knob.
    for (size_t tab = 0; tab < lfoGroups.size(); ++tab)
        bindKnob (lfoGroups[tab].attackModulation, attackModulationParameter[tab], "knob_32_front");
}

void BramorAudioProcessorEditor::buildLayout()
{
    // These are design rectangles on the 1024 x 335 canvas. resized moves each one by
    // getDesignOffset but never changes its size.
    layout = {
        { &versionLabel, { 87, 31, 39, 17 } },
        { &fluctuationKnob, { 16, 111, 48, 48 } },
        { &randomnessKnob, { 80, 111, 48, 48 } },
        { &voiceTypeList.getField(), { 118, 77, 114, 21 } },
        { &voiceCount, { 154, 120, 64, 40 } },
        { &vowelFader, { 291, 28, 107, 42 } },
        { &dynamicsFader, { 291, 76, 107, 42 } },
        { &modulationPopups[0].getOpenButton(), { 402, 32, 32, 32 } },
        { &modulationPopups[1].getOpenButton(), { 402, 80, 32, 32 } },
        { &bodyFader, { 460, 10, 40, 109 } },
        { &noseFader, { 501, 10, 40, 109 } },
        { &airFader, { 541, 10, 40, 109 } },
        { &spatialTypeList.getField(), { 597, 41, 114, 21 } },
        { &spatialWidthFader, { 604, 76, 107, 42 } },
        { &releaseModulationKnob, { 704, 148, 32, 32 } },
        { &reverbTypeList.getField(), { 761, 74, 114, 21 } },
        { &reverbLevelKnob, { 796, 111, 48, 48 } },
        { &reverbWidthFader, { 766, 187, 107, 42 } },
        { &reverbSizeFader, { 766, 243, 107, 42 } },
        { &roomTypeList.getField(), { 897, 74, 114, 21 } },
        { &roomLevelKnob, { 932, 111, 48, 48 } },
        { &leftMeter, { 906, 223, 100, 3 } },
        { &rightMeter, { 906, 228, 100, 3 } },
        { &outputKnob, { 914, 245, 48, 48 } },
        { &modulationPopups[2].getOpenButton(), { 970, 252, 32, 32 } },
        { &settingsPopup.getOpenButton(), { 152, 15, 64, 24 } },
        { &settingsPopup, { 260, 23, 760, 282 } },
        { &envelopeTabs, { 271, 152, 256, 24 } },
        { &envelopeView, { 272, 184, 464, 130 } },
        { &presetView.getPresetBar(), { 752, 0, 265, 32 } },
        { &presetView, { 655, 10, 370, 305 } },
    };
    // All four groups share the same rectangles; only the group syncPage leaves visible is seen.
    for (auto& group : lfoGroups)
    {
        layout.push_back ({ &group.range, { 16, 256, 48, 48 } });
        layout.push_back ({ &group.rate, { 80, 256, 48, 48 } });
        layout.push_back ({ &group.ctrl1Depth, { 144, 256, 48, 48 } });
        layout.push_back ({ &group.shape.getField(), { 208, 264, 32, 32 } });
        layout.push_back ({ &group.attackModulation, { 208, 207, 32, 32 } });
    }
}

//==============================================================================
juce::Point<float> BramorAudioProcessorEditor::getDesignOffset() const noexcept
{
    // This centres the design in the editor. A 1124 x 435 editor gives an offset of (50, 50), and
    // the design size itself gives (0, 0).
    return { (float) getWidth() * 0.5f - designWidth * 0.5f, (float) getHeight() * 0.5f - designHeight * 0.5f };
}

void BramorAudioProcessorEditor::resized()
{
    const auto offset = getDesignOffset();
    for (auto& placement : layout)
    {
        const auto& r = placement.bounds;
        // The offset sum is truncated to int, and width and height stay at design size, so
        // components are moved, never stretched.
        placement.component->setBounds ((int) ((float) r.getX() + offset.x), (int) ((float) r.getY() + offset.y),
                                        r.getWidth(), r.getHeight());
    }
    // The zoom button is pinned to the editor's top-left corner, ignoring the design offset.
    zoom.getButton().setBounds (0, 0, 16, 16);
}

void BramorAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The fill covers any margin around the design; the selected tab's background image is drawn
    // over the design area at the offset.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    const auto offset = getDesignOffset();
    drawImageInto (g, backgrounds[(size_t) selectedTab()], { offset.x, offset.y, (float) designWidth, (float) designHeight });
}

juce::String BramorAudioProcessorEditor::getBackgroundName() const
{
    // selectedTab clamps to 0..3, so the index always falls within the four names.
    return backgroundNames[selectedTab()];
}

int BramorAudioProcessorEditor::selectedTab() const noexcept
{
    // The processor's stored tab is clamped so every caller can index four-entry arrays.
    return juce::jlimit (0, 3, audioProcessor.selectedEnvelopeTab);
}

//==============================================================================
void BramorAudioProcessorEditor::setScaleFactor (float newScale)
{
    // The host factor is kept apart from the zoom so the product can be rebuilt whenever either
    // changes. For example, host 1.5 with zoom 1.25 gives 1.875.
    hostScale = newScale;
    applyZoom (zoom.getScale());
}

// This is also the zoom object's callback, so a zoom change re-applies the stored host scale as
// well.
void BramorAudioProcessorEditor::applyZoom (float scale)
{
    // The editor scales itself rather than the whole process: the window around it (the host's
    // plug-in frame or the standalone window) follows the editor's transformed size.
    juce::AudioProcessorEditor::setScaleFactor (hostScale * scale);
}

//==============================================================================
juce::MemoryBlock BramorAudioProcessorEditor::getPresetData()
{
    return audioProcessor.getPresetData();
}

void BramorAudioProcessorEditor::setPresetData (const void* data, size_t size)
{
    audioProcessor.setPresetData (data, size);
}

bool BramorAudioProcessorEditor::isApplicablePresetData (const void* data, size_t size)
{
    // A blob counts as applicable exactly when checkState returns no message.
    return checkState (data, size).isEmpty();
}

void BramorAudioProcessorEditor::presetLoaded (int32_t categoryHash, int32_t presetHash)
{
    // The browser's category and preset hashes are forwarded to the processor.
    audioProcessor.presetChosenInBrowser (categoryHash, presetHash);
}

juce::Rectangle<int> BramorAudioProcessorEditor::getPopupBounds (int index)
{
    // These serve pop-up indices 0 to 2 from setUpPopups; any other index takes the default
    // rectangle.
    switch (index)
    {
        case 0: return { 440, 5, 235, 200 };
        case 1: return { 440, 55, 235, 200 };
        case 2: return { 784, 55, 235, 200 };
        default: return { 744, 55, 235, 200 };
    }
}

//==============================================================================
void BramorAudioProcessorEditor::listValueChanged (int listId, int index)
{
    switch (listId)
    {
        case ListId::voiceType:
            audioProcessor.setVoiceType (index);
            // Voice, reverb, room and LFO shape are processor settings, not parameters, and each
            // change is followed by settingChangedByUser.
            audioProcessor.settingChangedByUser();
            break;
        case ListId::spatialType:
            // Spatial type is a parameter, so its write is wrapped in a gesture. Index 0, 1 or 2
            // becomes 0, 0.5 or 1.
            beginGesture (Param::spatialType);
            audioProcessor.getParameterAt (Param::spatialType).setValueNotifyingHost ((float) index * 0.5f);
            endGesture (Param::spatialType);
            break;
        case ListId::reverbType:
        {
            // An out-of-range index falls back to type 0 instead of going past the six names.
            const int type = juce::isPositiveAndBelow (index, 6) ? index : 0;
            jassert (juce::String (reverbPresetNames[type]).isNotEmpty());
            audioProcessor.setReverbType (type); // applies the embedded preset of that name
            audioProcessor.settingChangedByUser();
            break;
        }
        case ListId::roomType:
            // The room type falls back to 0 in the same way, here with five entries.
            audioProcessor.setRoomType (juce::isPositiveAndBelow (index, 5) ? index : 0);
            audioProcessor.settingChangedByUser();
            break;
        case ListId::gainLfoShape:
        case ListId::pitchLfoShape:
        case ListId::dynamicsLfoShape:
        case ListId::vowelLfoShape:
            // For example, the pitch shape list is gainLfoShape + 1, so it reads lfoLaneOfTab[1]
            // and sets lane 0.
            audioProcessor.setLfoShape (lfoLaneOfTab[(size_t) (listId - ListId::gainLfoShape)], index);
            audioProcessor.settingChangedByUser();
            break;
        default:
            break;
    }
}

juce::Rectangle<float> BramorAudioProcessorEditor::getListBounds (int listId)
{
    // The drop-down areas are design rectangles moved by the current design offset, like the
    // widgets themselves.
    const auto offset = getDesignOffset();
    switch (listId)
    {
        case ListId::voiceType:   return juce::Rectangle<float> (113.0f, 97.0f, 120.0f, 100.0f) + offset;
        case ListId::spatialType: return juce::Rectangle<float> (594.0f, 64.0f, 120.0f, 100.0f) + offset;
        case ListId::reverbType:  return juce::Rectangle<float> (762.0f, 97.0f, 110.0f, 150.0f) + offset;
        case ListId::roomType:    return juce::Rectangle<float> (895.0f, 97.0f, 110.0f, 150.0f) + offset;
        default: return { 103.0f, 117.0f, 240.0f, 140.0f };
    }
}

void BramorAudioProcessorEditor::tabSelected (int tab)
{
    // The tab is stored in the processor, clamped to 0..3, so a reopened editor reads it back.
    audioProcessor.selectedEnvelopeTab = juce::jlimit (0, 3, tab);
    syncPage (selectedTab());
    repaint();
}

void BramorAudioProcessorEditor::syncPage (int tab)
{
    // Every LFO group except the one for `tab` is hidden; nothing is created or destroyed.
    for (int t = 0; t < (int) lfoGroups.size(); ++t)
    {
        auto& group = lfoGroups[(size_t) t];
        const bool visible = t == tab;
        for (juce::Component* c : { (juce::Component*) &group.range, (juce::Component*) &group.rate,
                                    (juce::Component*) &group.ctrl1Depth, (juce::Component*) &group.shape.getField(),
                                    (juce::Component*) &group.attackModulation })
            c->setVisible (visible);
    }
    envelopeView.setSelectedIndex (tab);
    envelopeView.repaint();
}

//==============================================================================
void BramorAudioProcessorEditor::valueChanged (EComponent*, int index, float value)
{
    // Indices outside the parameter table are ignored, both for the host write and for the
    // readout.
    if (! isParameter (index))
        return;

    auto& parameter = audioProcessor.getParameterAt (index);
    if (audioProcessor.getNormalisedValue (index) != value) // a widget reporting the value it just read changes nothing
        parameter.setValueNotifyingHost (value);

    // The readout shows the plain value min + value * (max - min); with min -24, max 24 and value
    // 0.75 that is 12. The formatter also receives every normalised value and the tab, so one
    // parameter's text can draw on others.
    const auto& info = parameterTable[(size_t) index];
    NormalisedValues normalised {};
    for (int k = 0; k < numParameters; ++k)
        normalised[(size_t) k] = audioProcessor.getNormalisedValue (k);
    valueReadout.setText (formatParameterValue (index, info.min + value * (info.max - info.min), normalised, selectedTab()));
}

void BramorAudioProcessorEditor::showValue (EComponent* source, int index)
{
    if (source == nullptr || ! isParameter (index))
        return;

    juce::Point<int> parentPosition;
    // When the widget sits inside another child component, its position is first translated into
    // editor coordinates through that parent.
    if (auto* parent = source->getParentComponent(); parent != nullptr && parent != this)
        parentPosition = getLocalPoint (parent, juce::Point<int>());

    const bool wide = hasWideReadout (index);
    // The readout is centred over the widget. The 50-wide box starts 25 left of the widget's
    // centre, and the 150-wide box starts 75 left (25 + 50). For example, a 48-wide knob at x 16
    // gives 16 + 24 - 25 = 15.
    const float left = (float) parentPosition.x - 25.0f + (float) source->getX() + (float) source->getWidth() * 0.5f
                     - (wide ? 50.0f : 0.0f);
    // The readout sits 22 above the widget's top, and 11 lower for the body-to-air range, which
    // must stay contiguous in the enumeration.
    const int top = parentPosition.y - 22 + source->getY() + (index >= Param::body && index <= Param::air ? 11 : 0);
    valueReadout.setBounds ((int) left, top, wide ? 150 : 50, 18);

    // The text is filled at once through valueChanged with the current value; the equality check
    // there keeps this from writing to the host.
    valueChanged (source, index, getParameterValue (index));
    // Modulation amounts still get their text set, but the readout is not faded in for them.
    if (! isModulationAmount (index))
        readoutShown = true;
}

void BramorAudioProcessorEditor::hideValue (EComponent*, int)
{
    // This only reverses the fade; the readout keeps its last text while fadeReadout lowers its
    // opacity over the next ticks.
    readoutShown = false;
}

juce::String BramorAudioProcessorEditor::getParameterName (int index)
{
    return isParameter (index) ? juce::String (parameterTable[(size_t) index].name) : juce::String();
}

float BramorAudioProcessorEditor::getDefaultValue (int index)
{
    if (! isParameter (index))
        return 0.0f;
    const auto& info = parameterTable[(size_t) index];
    // The table's plain default is converted to 0..1, so min 0, max 200 and default 50 give 0.25.
    return (info.defaultValue - info.min) / (info.max - info.min);
}

float BramorAudioProcessorEditor::getParameterValue (int index)
{
    return isParameter (index) ? audioProcessor.getNormalisedValue (index) : 0.0f;
}

void BramorAudioProcessorEditor::beginGesture (int index)
{
    // Gestures are counted per parameter, so only the first begin and the last matching end reach
    // the host, however many widgets nest them.
    if (isParameter (index) && gestureDepth[(size_t) index]++ == 0)
        audioProcessor.getParameterAt (index).beginChangeGesture();
}

void BramorAudioProcessorEditor::endGesture (int index)
{
    // An end without a matching begin is ignored, because the count never drops below zero.
    if (isParameter (index) && gestureDepth[(size_t) index] > 0 && --gestureDepth[(size_t) index] == 0)
        audioProcessor.getParameterAt (index).endChangeGesture();
}

//==============================================================================
void BramorAudioProcessorEditor::timerCallback()
{
    // The spatial list shows a parameter, so each tick re-derives its index from the rounded
    // value, and the selection is set only when that index differs.
    const int spatial = listIndexOfSpatialType (getParameterValue (Param::spatialType));
    if (spatial != spatialTypeList.getSelectedIndex())
        spatialTypeList.setSelectedIndex (spatial);

    for (auto* widget : syncedWidgets)
        widget->syncFromParameter (false);

    fadeReadout();
    updateMeters();

    // Pop-ups and the settings panel are polled every tick, like the synced widgets.
    for (auto& popup : modulationPopups)
        popup.refresh();
    settingsPopup.syncFaders();
    settingsPopup.pollLearned();

    // This loop syncs the weight sliders of envelopes 1 to 3 only, while all four envelope views
    // sync with true, unlike the other widgets.
    for (int envelope = 1; envelope <= 3; ++envelope)
        envelopeView.getWeightSlider (envelope).syncFromParameter (false);
    for (int envelope = 0; envelope < 4; ++envelope)
        envelopeView.getView (envelope).syncFromParameter (true);
}

void BramorAudioProcessorEditor::fadeReadout()
{
    // Opacity rises while readoutShown is set and falls otherwise, by fadeStep per tick, clamped
    // to 0..1.
    if (readoutShown)
        fadeLevel = juce::jmin (1.0f, fadeLevel + fadeStep);
    else if (fadeLevel > 0.0f)
        fadeLevel = juce::jmax (0.0f, fadeLevel - fadeStep);
    valueReadout.setAlpha (fadeLevel); // repaints only when the opacity changes
}

void BramorAudioProcessorEditor::updateMeters()
{
    const auto [left, right] = audioProcessor.readAndResetMeterPeaks();
    // A louder new peak wins at once; otherwise the shown level falls 1 dB per tick. After silence
    // from -6 dB it shows -7, -8 and so on until it rests at -100.
    leftMeter.setLevel (juce::jmax (peakToDecibels (left), leftMeter.getLevel() - 1.0f));
    rightMeter.setLevel (juce::jmax (peakToDecibels (right), rightMeter.getLevel() - 1.0f));
}

void BramorAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // This re-reads what the timer does not poll: the browser's category, the list selections and
    // the settings panel. It then runs timerCallback so parameter widgets update without waiting
    // for the next tick.
    const auto& current = audioProcessor.getPresetLibrary().getCurrentPreset();
    if (current.valid)
        presetView.showCategory (current.categoryIndex);
    else
        presetView.showCurrent();

    refreshListsFromProcessor();
    settingsPopup.refreshFromProcessor();
    timerCallback();
}

void BramorAudioProcessorEditor::refreshListsFromProcessor()
{
    // These lists mirror processor settings, not parameters, so only this path updates them after
    // a load.
    voiceTypeList.setSelectedIndex (audioProcessor.getVoiceType());
    reverbTypeList.setSelectedIndex (audioProcessor.getReverbType());
    roomTypeList.setSelectedIndex (audioProcessor.getRoomType());
    for (size_t tab = 0; tab < lfoGroups.size(); ++tab)
        lfoGroups[tab].shape.setSelectedIndex (audioProcessor.getLfoShape (lfoLaneOfTab[tab]));
}

//==============================================================================
MVImageKnob& BramorAudioProcessorEditor::getKnobFor (int parameterIndex)
{
    // A debug build asserts when the first widget bound to the index is not a knob; a release
    // build would dereference a null pointer.
    auto* knob = dynamic_cast<MVImageKnob*> (findSyncedWidget (parameterIndex));
    jassert (knob != nullptr);
    return *knob;
}

MVSlider& BramorAudioProcessorEditor::getFaderFor (int parameterIndex)
{
    auto* fader = dynamic_cast<MVSlider*> (findSyncedWidget (parameterIndex));
    jassert (fader != nullptr);
    return *fader;
}

EComponent* BramorAudioProcessorEditor::findSyncedWidget (int parameterIndex) const
{
    // The search is linear in binding order, so the first widget bound to the index wins, and it
    // returns nullptr when none is bound.
    for (auto* widget : syncedWidgets)
        if (widget->getParameterIndex() == parameterIndex)
            return widget;
    return nullptr;
}
} // namespace dolm
