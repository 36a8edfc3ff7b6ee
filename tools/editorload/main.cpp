// dolm-editorload [--chord] [--no-timer] [--seconds N] [content folder]
//
// Opens the editor of a fresh processor in a real window and measures the CPU time the process
// spends over N seconds (default 10) after a 3-second settling time, as a share of one core. With
// --chord an audio thread renders a held C major chord in real time (256-sample blocks at 48 kHz)
// and its own CPU time is subtracted, so the figure is what the window costs while the meters
// move. --no-timer stops the editor's 16 ms timer: the cost of a window that does nothing at all,
// for comparison. Needs an X display (for example Xvfb). The user data goes to a temporary folder; the
// machine-wide content (singer material, factory presets) is read from the given folder.

#include "editor/BramorAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace
{
double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Renders a held chord at the pace of a sound card and keeps count of its own CPU time. */
class ChordPlayer
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit ChordPlayer (dolm::BramorAudioProcessor& p) : processor (p) {}
    ~ChordPlayer() { stop(); }

    void start()
    {
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    double cpuTime() const noexcept { return threadCpu.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int note : { 48, 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            threadCpu = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    dolm::BramorAudioProcessor& processor;
    std::thread thread;
    std::atomic<bool> running { true };
    std::atomic<double> threadCpu { 0.0 };
};

/** The measurement as an application of its own, so that the windowing layer is set up exactly as
    in the Standalone (which also quietly survives a window manager's missing atoms). */
class EditorLoadApplication final : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Dolm"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        auto arguments = juce::StringArray::fromTokens (commandLine, true);
        arguments.removeEmptyStrings();
        for (int i = 0; i < arguments.size(); ++i)
        {
            const auto arg = arguments[i].unquoted();
            if (arg == "--chord")
                chord = true;
            else if (arg == "--no-timer")
                editorTimer = false;
            else if (arg == "--seconds" && i + 1 < arguments.size())
                seconds = juce::jmax (1, arguments[++i].getIntValue());
            else
                content = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        }

        userBase = juce::File::createTempFile ("dolm-editorload");
        userBase.createDirectory();
        setenv ("DOLM_USER_DATA_BASE", userBase.getFullPathName().toRawUTF8(), 1);
        if (content.isDirectory())
            setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);

        processor = std::make_unique<dolm::BramorAudioProcessor>();
        processor->setPlayConfigDetails (0, 2, ChordPlayer::sampleRate, ChordPlayer::blockSize);
        processor->prepareToPlay (ChordPlayer::sampleRate, ChordPlayer::blockSize);
        editor = std::make_unique<dolm::BramorAudioProcessorEditor> (*processor);
        if (! editorTimer)
            editor->stopTimer();
        window = std::make_unique<juce::DocumentWindow> ("Dolm", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setVisible (true);

        player = std::make_unique<ChordPlayer> (*processor);
        if (chord)
            player->start();
        startTimer (3000); // settling
    }

    void shutdown() override
    {
        stopTimer();
        if (player != nullptr)
            player->stop();
        player.reset();
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        editor.reset();
        if (processor != nullptr)
            processor->releaseResources();
        processor.reset();
        userBase.deleteRecursively();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override
    {
        const double process = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID), audio = player->cpuTime();
        const auto now = std::chrono::steady_clock::now();
        if (! measuring)
        {
            measuring = true;
            process0 = process;
            audio0 = audio;
            wall0 = now;
            startTimer (seconds * 1000);
            return;
        }

        stopTimer();
        const double wall = std::chrono::duration<double> (now - wall0).count();
        const double audioTime = chord ? audio - audio0 : 0.0;
        std::printf ("%s, %.1f s: process %.2f %% of a core, audio thread %.2f %%, editor and the rest %.2f %%\n",
                     chord ? "chord playing" : "idle", wall, 100.0 * (process - process0) / wall,
                     100.0 * audioTime / wall, 100.0 * (process - process0 - audioTime) / wall);
        std::fflush (stdout);
        quit();
    }

    bool chord = false, measuring = false, editorTimer = true;
    int seconds = 10;
    juce::File content, userBase;
    std::unique_ptr<dolm::BramorAudioProcessor> processor;
    std::unique_ptr<dolm::BramorAudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<ChordPlayer> player;
    double process0 = 0.0, audio0 = 0.0;
    std::chrono::steady_clock::time_point wall0;
};
} // namespace

START_JUCE_APPLICATION (EditorLoadApplication)
