// dolm-editorshot <docs folder> [content folder]
//
// Opens the editor on a fresh processor, without a window, and writes what it draws:
//   editor-100.png, editor-200.png     the main window at 100 % and 200 %
//   editor-tab-<name>.png              each envelope tab selected (100 %)
//   editor-envelope-<gain, pitch>.png  the envelope panel close up (200 %)
//   editor-popup-<modulation, settings>.png, editor-browser[-saveas, -failure].png   with each one open
//   editor-popup-settings-tuning[-modes, -error].png   the tuning section with a scale loaded, its
//                                      mode list open, and after a file it refused
// The user data goes to a temporary folder; the machine-wide content (factory presets, singer
// material) is read from the given content folder when there is one.

#include "editor/BramorAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const bool ok = out.openedOk() && png.writeImageToStream (image, out);
    std::printf ("%s %s (%d x %d)\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8(),
                 image.getWidth(), image.getHeight());
    return ok;
}

juce::Image snapshot (dolm::BramorAudioProcessorEditor& editor, float scale)
{
    editor.timerCallback(); // meters, read-out and envelopes as after the first tick
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

/** The settings pop-up's tuning section with a scale and a mapping loaded, with its mode list
    open, and after a file it refused; then back to equal temperament. */
bool writeTuningSection (dolm::BramorAudioProcessorEditor& editor, const juce::File& docs)
{
    const auto folder = juce::File::createTempFile ("dolm-editorshot-scales");
    folder.createDirectory();
    auto writeText = [&] (const char* name, const char* text) {
        const auto f = folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    };
    const auto scale = writeText ("ptolemy_major.scl", "! ptolemy_major.scl\n!\nPtolemy's intense diatonic, the just major scale\n"
                                                       " 7\n!\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n");
    const auto mapping = writeText ("white_keys_c.kbm", "12\n0\n127\n60\n60\n261.6255653\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    const auto broken = writeText ("broken.scl", "! broken.scl\nA scale that promises more than it gives\n 12\n 100.0\n 200.0\n");

    auto& tuning = editor.getSettingsPopup().getTuningSection();
    tuning.loadScale (scale);
    tuning.loadMapping (mapping);
    bool ok = writePng (snapshot (editor, 1.0f), docs.getChildFile ("editor-popup-settings-tuning.png"));
    tuning.getModeList().toggleOpen();
    ok = writePng (snapshot (editor, 1.0f), docs.getChildFile ("editor-popup-settings-tuning-modes.png")) && ok;
    tuning.closeList();
    tuning.loadScale (broken);
    ok = writePng (snapshot (editor, 1.0f), docs.getChildFile ("editor-popup-settings-tuning-error.png")) && ok;

    static_cast<dolm::BramorAudioProcessor&> (editor.processor).setTuning ({});
    tuning.refreshFromProcessor();
    folder.deleteRecursively();
    return ok;
}

/** The envelope panel close up (gain and pitch), each pop-up open, and the preset browser with
    its save-as panel. */
bool writePopupsAndBrowser (dolm::BramorAudioProcessorEditor& editor, const juce::File& docs)
{
    auto write = [&] (const juce::Image& image, const char* name) { return writePng (image, docs.getChildFile (name)); };
    bool ok = true;

    const juce::Rectangle<int> envelopeArea { 264, 176, 480, 146 };
    ok = write (editor.createComponentSnapshot (envelopeArea, true, 2.0f), "editor-envelope-gain.png") && ok;
    editor.getTabs().tabSelected (1);
    editor.timerCallback();
    ok = write (editor.createComponentSnapshot (envelopeArea, true, 2.0f), "editor-envelope-pitch.png") && ok;
    editor.getTabs().tabSelected (0);

    auto& modulation = editor.getModulationPopup (1);
    modulation.open();
    ok = write (snapshot (editor, 1.0f), "editor-popup-modulation.png") && ok;
    modulation.close();

    auto& settings = editor.getSettingsPopup();
    settings.open();
    ok = write (snapshot (editor, 1.0f), "editor-popup-settings.png") && ok;
    ok = writeTuningSection (editor, docs) && ok;
    settings.close();

    auto& browser = editor.getPresetView();
    browser.openBrowser();
    if (browser.getShownCategory() < 0)
        browser.showCategory (0);
    ok = write (snapshot (editor, 1.0f), "editor-browser.png") && ok;
    browser.openSaveAs();
    ok = write (snapshot (editor, 1.0f), "editor-browser-saveas.png") && ok;
    browser.closeBrowser();
    browser.openBrowser();
    browser.showFailure ("Export failed", "Could not write \"Mixed Voices.dolmpreset\": permission denied");
    ok = write (snapshot (editor, 1.0f), "editor-browser-failure.png") && ok;
    browser.closeBrowser();
    return ok;
}

int run (const juce::File& docs, const juce::File& content)
{
    const auto userBase = juce::File::createTempFile ("dolm-editorshot");
    userBase.createDirectory();
    setenv ("DOLM_USER_DATA_BASE", userBase.getFullPathName().toRawUTF8(), 1);
    if (content.isDirectory())
        setenv ("DOLM_SHARED_DATA_BASE", content.getFullPathName().toRawUTF8(), 1);

    bool ok = docs.createDirectory().wasOk();
    {
        dolm::BramorAudioProcessor processor;
        {
            dolm::BramorAudioProcessorEditor editor (processor);
            ok = writePng (snapshot (editor, 1.0f), docs.getChildFile ("editor-100.png")) && ok;
            ok = writePng (snapshot (editor, 2.0f), docs.getChildFile ("editor-200.png")) && ok;

            const char* tabNames[] = { "gain", "pitch", "dynamics", "vowel" };
            for (int tab = 0; tab < 4; ++tab)
            {
                editor.getTabs().tabSelected (tab);
                ok = writePng (snapshot (editor, 1.0f), docs.getChildFile (juce::String ("editor-tab-") + tabNames[tab] + ".png")) && ok;
            }
            editor.getTabs().tabSelected (0);
            ok = writePopupsAndBrowser (editor, docs) && ok;
        }
    }
    userBase.deleteRecursively();
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: dolm-editorshot <docs folder> [content folder]\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    return run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]),
                argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : juce::File());
}
