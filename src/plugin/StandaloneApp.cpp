// The Standalone application: the framework's plug-in holder (audio and MIDI devices, the
// processor, its saved state) in a window of our own, which shows the editor with the keyboard
// strip below it and carries the application's icon (StandaloneWindowIcon). The framework's own
// window stays unused (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP); its Options menu and window
// placement are kept.
#include "StandaloneWindowIcon.h"
#include "standalone/StandaloneContent.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace dolm
{
namespace
{
// The application's window: it owns the plug-in holder (devices, processor and saved state) and
// the content built around the editor. An Options button sits in the left of the title bar, and
// the window's position is kept in the shared settings.
class StandaloneWindow final : public juce::DocumentWindow,
                               private juce::Button::Listener
{
public:
    // Item ids start at 1 because a menu dismissed without a choice reports 0, which
    // handleMenuItem ignores.
    enum MenuItem
    {
        audioSettings = 1,
        saveState,
        loadState,
        resetState,
        showKeyboard
    };

    StandaloneWindow (const juce::String& title, juce::PropertySet& windowSettings)
        : DocumentWindow (title,
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          minimiseButton | closeButton),
          settings (windowSettings)
    {
        // The minimise and close buttons go to the right, leaving the left of the title bar to the
        // Options button.
        setTitleBarButtonsRequired (minimiseButton | closeButton, false);
        Component::addAndMakeVisible (optionsButton);
        optionsButton.addListener (this);
        optionsButton.setTriggeredOnMouseDown (true);
        optionsButton.setWantsKeyboardFocus (false); // the space bar is the sustain pedal, not a click

        // The holder does not own the settings, which belong to the application's properties. It
        // must exist before createContent, which reads its processor.
        holder = std::make_unique<juce::StandalonePluginHolder> (&settings, false);
        createContent();
        // The window is placed after the content is set, since setContentOwned sizes the window to
        // the content and placeOnScreen uses that size.
        placeOnScreen();

        StandaloneWindowIcon::show (*this, icon);
    }

    // The position is saved before teardown. Playback stops before the editor goes, and the
    // content goes before the holder, because the editor refers to the processor the holder owns.
    ~StandaloneWindow() override
    {
        settings.setValue ("windowX", getX());
        settings.setValue ("windowY", getY());
        holder->stopPlaying();
        deleteContent();
        holder = nullptr;
    }

    /** Gives the keys to the content (the strip plays what no text field takes). */
    void focusContent()
    {
        if (content != nullptr && content->isShowing())
            content->grabKeyboardFocus();
    }

    void focusGained (FocusChangeType) override { focusContent(); }

    void parentHierarchyChanged() override // also when the window gets a new native window
    {
        DocumentWindow::parentHierarchyChanged();
        // A new native window starts without the icon, so the icon is set again here.
        StandaloneWindowIcon::show (*this, icon);
    }

    void closeButtonPressed() override
    {
        // The state is saved before quitting, so the next start restores it.
        holder->savePluginState();
        juce::JUCEApplicationBase::quit();
    }

    void resized() override
    {
        DocumentWindow::resized();
        optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
    }

    juce::StandalonePluginHolder& getHolder() noexcept { return *holder; }

private:
    void createContent()
    {
        auto& processor = *holder->processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.hasEditor()
                                                                ? processor.createEditorIfNeeded()
                                                                : new juce::GenericAudioProcessorEditor (processor));
        // The strip's notes enter the same collector as the MIDI devices' messages, so the
        // processor receives both alike.
        auto& collector = holder->player.getMidiMessageCollector(); // where MIDI devices play too
        content = new StandaloneContent (std::move (editor),
                                         [&collector] (const juce::MidiMessage& m) { collector.addMessageToQueue (m); },
                                         &settings);
        // An empty device identifier registers the monitor for every enabled MIDI input.
        holder->deviceManager.addMidiInputDeviceCallback ({}, &content->getStrip().getDeviceMonitor());
        setContentOwned (content, true);
    }

    void deleteContent()
    {
        // The monitor is unregistered before the content is deleted, so the device manager never
        // calls a destroyed object.
        if (content != nullptr)
            holder->deviceManager.removeMidiInputDeviceCallback ({}, &content->getStrip().getDeviceMonitor());
        content = nullptr;
        clearContentComponent();
    }

    /** Where the window was last, kept on the screen; centred the first time. */
    void placeOnScreen()
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        // -100 marks a position never saved; only when both coordinates were saved is the old
        // place restored.
        constexpr int unset = -100;
        const int x = settings.getIntValue ("windowX", unset), y = settings.getIntValue ("windowY", unset);
        if (x != unset && y != unset)
        {
            const auto limits = displays.getDisplayForRect ({ x, y, getWidth(), getHeight() })->userArea;
            // The saved position is clamped into the display's user area. With an area 0 to 1920
            // wide, a window 800 wide and a saved x of 1500, x becomes 1120. jmax keeps the range
            // valid when the window is wider than the area.
            setBoundsConstrained ({ juce::jlimit (limits.getX(), juce::jmax (limits.getX(), limits.getRight() - getWidth()), x),
                                    juce::jlimit (limits.getY(), juce::jmax (limits.getY(), limits.getBottom() - getHeight()), y),
                                    getWidth(), getHeight() });
        }
        else
        {
            centreWithSize (getWidth(), getHeight());
        }
    }

    // The order matters: playback stops and the editor goes before the processor is deleted, and
    // the stored state is dropped before a fresh processor is made. Content and playback then come
    // back around it.
    void resetToDefaultState()
    {
        holder->stopPlaying();
        deleteContent();
        holder->deletePlugin();
        settings.removeValue ("filterState");
        holder->createPlugin();
        createContent();
        holder->startPlaying();
    }

    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
        menu.addItem (showKeyboard, TRANS ("Show Keyboard"), true, content != nullptr && content->isStripShown());
        menu.addSeparator();
        menu.addItem (saveState, TRANS ("Save current state..."));
        menu.addItem (loadState, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (resetState, TRANS ("Reset to default state"));

        // forComponent passes null if the window is deleted before a choice is made, which
        // menuChosen checks.
        menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (menuChosen, this));
    }

    static void menuChosen (int item, StandaloneWindow* window)
    {
        if (window != nullptr)
            window->handleMenuItem (item);
    }

    void handleMenuItem (int item)
    {
        switch (item)
        {
            case audioSettings: holder->showAudioSettingsDialog(); break;
            case showKeyboard: content->setStripShown (! content->isStripShown()); break;
            case saveState: holder->askUserToSaveState(); break;
            case loadState: holder->askUserToLoadState(); break;
            case resetState: resetToDefaultState(); break;
            default: break;
        }
        // The menu took the keyboard focus; giving it back lets the keys play the strip again.
        focusContent();
    }

    juce::PropertySet& settings;
    // The icon is loaded once, and it is declared before holder so that it is ready when the
    // constructor shows it.
    const juce::Image icon = StandaloneWindowIcon::image();
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    juce::TextButton optionsButton { "Options" };
    // The window owns this object through setContentOwned; the pointer is kept for the MIDI
    // callback and the strip toggle.
    StandaloneContent* content = nullptr; // owned by the window
};

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // The settings file is named after the application with a .settings suffix, under
        // Application Support on macOS and under ~/.config on Linux and BSD.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    // Instances run side by side, and another start is simply ignored.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<StandaloneWindow> (getApplicationName(), *properties.getUserSettings());
        window->setVisible (true);
        window->focusContent();
    }

    void shutdown() override
    {
        // The window goes first, so that the position it writes on destruction is in the settings
        // before they are saved.
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->getHolder().savePluginState();

        // While dialogues are open, the quit is retried after 100 ms until none is left to cancel.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace
} // namespace dolm

JUCE_CREATE_APPLICATION_DEFINE (dolm::StandaloneApp)
