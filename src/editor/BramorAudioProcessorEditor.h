/*
 * Declares the editor, which inherits the host window base, the preset controller's data provider,
 * a timer, a change listener and the callback interfaces of its widgets, lists, pop-ups and tabs,
 * so every child reports straight back to it. It owns the widgets by value, a layout table that
 * resized walks, and per-parameter gesture counts. Member order matters: widgets registered in
 * syncedWidgets are members of the same object, and the preset view needs the controller and look
 * declared before it.
 */
#pragma once

#include "editor/MVWindowZoom.h"
#include "editor/envelope/EnvelopeView.h"
#include "editor/popups/ModulationPopup.h"
#include "editor/popups/SettingsPopup.h"
#include "editor/presets/PMLook.h"
#include "editor/presets/PresetManagerView.h"
#include "editor/widgets/EditorFonts.h"
#include "editor/widgets/MVChangeView.h"
#include "editor/widgets/MVList.h"
#include "editor/widgets/MVRadioButtons.h"
#include "editor/widgets/MVSlider.h"
#include "editor/widgets/Meters.h"
#include "editor/widgets/Tabs.h"
#include "presets/PresetManagerController.h"
#include "processor/BramorAudioProcessor.h"

#include <array>
#include <vector>

namespace dolm
{
/** The plug-in window: every control of the instrument on a fixed 1024 x 335 design, kept in step
    with the processor by a 16 ms timer (parameters, meters) and the processor's change broadcast
    (settings that are no parameters, after a state or preset load), and zoomable from 75 % to
    200 %. Message thread only; the audio thread never waits for it. */
class BramorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public PresetManagerController::PresetDataProvider,
                                   public juce::Timer,
                                   public MVUICallback,
                                   public MVList::Delegate,
                                   public ModulationPopup::Delegate,
                                   public TabDelegate,
                                   public juce::ChangeListener
{
public:
    // The layout rectangles, list bounds and getDesignOffset are all measured against this design
    // size.
    static constexpr int designWidth = 1024, designHeight = 335;
    // Each tick re-syncs widgets, steps the readout fade and decays the meters, about 62.5 times a
    // second.
    static constexpr int timerPeriodMs = 16;

    explicit BramorAudioProcessorEditor (BramorAudioProcessor&);
    ~BramorAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    /** The host's scale, combined with the editor's own zoom. */
    void setScaleFactor (float newScale) override;

    // PresetManagerController::PresetDataProvider
    juce::MemoryBlock getPresetData() override;
    void setPresetData (const void* data, size_t size) override;
    bool isApplicablePresetData (const void* data, size_t size) override;
    void presetLoaded (int32_t categoryHash, int32_t presetHash) override;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // ModulationPopup::Delegate
    juce::Rectangle<int> getPopupBounds (int index) override;

    // MVList::Delegate
    void listValueChanged (int listId, int index) override;
    juce::Rectangle<float> getListBounds (int listId) override;

    // TabDelegate
    void tabSelected (int tab) override;
    void tabCommandSelected (int) override {}

    // MVUICallback
    void valueChanged (EComponent* source, int index, float value) override;
    void hoverStarted (EComponent*, int) override {}
    void hoverEnded (EComponent*, int) override {}
    void showValue (EComponent* source, int index) override;
    void hideValue (EComponent* source, int index) override;
    juce::String getParameterName (int index) override;
    // The label is the parameter's name.
    juce::String getParameterLabel (int index) override { return getParameterName (index); }
    float getDefaultValue (int index) override;
    float getParameterValue (int index) override;
    void beginGesture (int index) override;
    void endGesture (int index) override;

    //==============================================================================
    /** Shows the LFO group, attack-modulation knob, envelope and weight slider of `tab`. */
    void syncPage (int tab);

    /** The design's offset inside the editor (non-zero when the editor is larger than the design). */
    juce::Point<float> getDesignOffset() const noexcept;

    /** The zoom the editor shows (1 = 100 %). */
    float getZoom() const noexcept { return zoom.getScale(); }

    // Access for tests and tools.
    struct LfoGroup
    {
        // These are one tab's controls; all four groups exist at once and share the same design
        // rectangles.
        MVImageKnob range, rate, ctrl1Depth;
        MVList shape;
        MVImageKnob attackModulation;
    };
    MVImageKnob& getKnobFor (int parameterIndex);
    MVSlider& getFaderFor (int parameterIndex);
    EComponent* findSyncedWidget (int parameterIndex) const;
    // There is no bounds check, so tab must be 0..3.
    LfoGroup& getLfoGroup (int tab) { return lfoGroups[(size_t) tab]; }
    MVRadioButtons& getVoiceCount() noexcept { return voiceCount; }
    MVList& getVoiceTypeList() noexcept { return voiceTypeList; }
    MVList& getSpatialTypeList() noexcept { return spatialTypeList; }
    MVList& getReverbTypeList() noexcept { return reverbTypeList; }
    MVList& getRoomTypeList() noexcept { return roomTypeList; }
    // Any channel other than 0 returns the right meter.
    Meters& getMeter (int channel) noexcept { return channel == 0 ? leftMeter : rightMeter; }
    Tabs& getTabs() noexcept { return envelopeTabs; }
    MVChangeView& getValueReadout() noexcept { return valueReadout; }
    float getFadeLevel() const noexcept { return fadeLevel; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    EnvelopeView& getEnvelopeView() noexcept { return envelopeView; }
    ModulationPopup& getModulationPopup (int index) { return modulationPopups[(size_t) index]; }
    SettingsPopup& getSettingsPopup() noexcept { return settingsPopup; }
    PresetManagerView& getPresetView() noexcept { return presetView; }
    PresetManagerController& getPresetController() noexcept { return presetController; }
    MVWindowZoom& getWindowZoom() noexcept { return zoom; }
    /** The background image name of the selected tab. */
    juce::String getBackgroundName() const;

private:
    struct Placement
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    void bindKnob (MVImageKnob&, int parameterIndex, const char* imageName);
    void bindFader (MVSlider&, int parameterIndex, bool horizontal);
    void setUpLists();
    void setUpLfoGroups();
    void setUpPopups();
    void buildLayout();
    void applyZoom (float scale);
    void refreshListsFromProcessor();
    void updateMeters();
    void fadeReadout();
    int selectedTab() const noexcept;
    // Valid indices run from 0 to numParameters - 1; the parameter callbacks check this before
    // indexing parameterTable or gestureDepth.
    bool isParameter (int index) const noexcept { return juce::isPositiveAndBelow (index, numParameters); }

    // This processor supplies the parameters, settings, meter peaks and the selected tab.
    BramorAudioProcessor& audioProcessor;
    EditorFonts::User fontUser;

    juce::Label versionLabel;
    MVChangeView valueReadout;
    // This is the readout's current opacity, kept in 0..1 by fadeReadout.
    float fadeLevel = 0.0f;
    // showValue sets this and hideValue clears it; it decides the fade direction.
    bool readoutShown = false;
    // This holds non-owning pointers to widgets below, kept in binding order; the timer re-syncs
    // them and findSyncedWidget searches them.
    std::vector<EComponent*> syncedWidgets;
    // There is one background per envelope tab, indexed by selectedTab().
    std::array<juce::Image, 4> backgrounds;

    MVImageKnob fluctuationKnob, randomnessKnob, releaseModulationKnob, reverbLevelKnob, roomLevelKnob, outputKnob;
    MVSlider vowelFader, dynamicsFader, bodyFader, noseFader, airFader, spatialWidthFader,
             reverbWidthFader, reverbSizeFader;
    MVRadioButtons voiceCount;
    MVList voiceTypeList, spatialTypeList, reverbTypeList, roomTypeList;
    Meters leftMeter, rightMeter;
    // Index 0 is vowel, 1 dynamics and 2 master, as set up in setUpPopups.
    std::array<ModulationPopup, 3> modulationPopups;
    SettingsPopup settingsPopup;
    Tabs envelopeTabs;
    // There is one group per envelope tab; syncPage shows exactly one of them.
    std::array<LfoGroup, 4> lfoGroups;
    EnvelopeView envelopeView;
    // presetController and presetLook are declared before presetView, whose constructor takes
    // both, so they already exist when it is built.
    PresetManagerController presetController;
    PMLook presetLook;
    PresetManagerView presetView;
    // Its callback calls applyZoom on this editor.
    MVWindowZoom zoom;

    // This maps each component to its design rectangle; buildLayout fills it and resized walks it.
    std::vector<Placement> layout;
    // These are the open gesture counts per parameter; the destructor ends any still above zero.
    std::array<int, numParameters> gestureDepth {};
    // This is the host's scale factor, multiplied by the zoom in applyZoom.
    float hostScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BramorAudioProcessorEditor)
};
} // namespace dolm
