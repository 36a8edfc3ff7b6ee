/*
 * Checks where file choosers start. ScopedHome points HOME and XDG_CONFIG_HOME at a temporary tree
 * for one test and puts both variables back afterwards. RecentFolder::documentsFolder reads the
 * documents entry from user-dirs.dirs in that config folder, and falls back to the home folder
 * when the entry is absent, invalid or names a missing folder. A RecentFolder keeps one remembered
 * folder per settings key, and starts in the home folder when nothing is stored, the stored folder
 * is gone or no settings object is given.
 */
#include "platform/RecentFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace dolm
{
namespace
{
/** A home folder and a config folder of our own, for the life of the object. */
class ScopedHome
{
public:
    // createTempFile only names a unique path; the directory is made when its child folders are
    // created below.
    ScopedHome() : root (juce::File::createTempFile ("dolm-home"))
    {
        home = root.getChildFile ("home");
        config = root.getChildFile ("config");
        home.createDirectory();
        config.createDirectory();
        // The old values are read before they are overwritten, so that the destructor can restore
        // them or unset variables that were unset before.
        remember ("HOME", previousHome);
        remember ("XDG_CONFIG_HOME", previousConfig);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfig);
        root.deleteRecursively();
    }

    // Replaces the whole file each time, so every case sees only its own documents line after a
    // fixed desktop entry.
    void writeUserDirs (const juce::String& documentsLine) const
    {
        config.getChildFile ("user-dirs.dirs")
            .replaceWithText ("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + documentsLine + "\n");
    }

    juce::File root, home, config;

private:
    // An unset variable leaves the optional empty, which makes restore unset it.
    static void remember (const char* name, std::optional<std::string>& value)
    {
        if (const char* v = std::getenv (name))
            value = v;
    }
    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> previousHome, previousConfig;
};
} // namespace

TEST (RecentFolder, DocumentsFolderFollowsTheXdgUserDirsWhenTheFolderExists)
{
    ScopedHome scoped;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Confirms that JUCE takes the home folder from HOME, so every expected folder below lies in
    // the temporary tree.
    ASSERT_EQ (home, scoped.home);

    struct Case { const char* line; const char* create; juce::File expected; };
    const Case cases[] = {
        { "", nullptr, home },                                                        // no entry
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", nullptr, home },                   // entry, no folder
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "home/Dokumente", home.getChildFile ("Dokumente") },
        { "XDG_DOCUMENTS_DIR=\"$HOME\"", nullptr, home },                             // documents are home
        { "XDG_DOCUMENTS_DIR=relative/path", "home/relative/path", home },            // not a valid entry
    };
    // Folders created by earlier cases stay in place. The "$HOME" case still expects home, and the
    // relative entry is rejected even though its folder exists.
    for (const auto& c : cases)
    {
        scoped.writeUserDirs (c.line);
        if (c.create != nullptr)
            scoped.root.getChildFile (c.create).createDirectory();
        EXPECT_EQ (RecentFolder::documentsFolder(), c.expected) << c.line;
    }

    // An absolute entry works as well.
    const auto elsewhere = scoped.root.getChildFile ("docs elsewhere");
    elsewhere.createDirectory();
    // A quoted absolute path with a space in it, with no $HOME prefix.
    scoped.writeUserDirs ("XDG_DOCUMENTS_DIR=\"" + elsewhere.getFullPathName() + "\"");
    EXPECT_EQ (RecentFolder::documentsFolder(), elsewhere);
}

TEST (RecentFolder, StartsInTheRememberedFolderWhileItExistsAndSurvivesANewSettingsObject)
{
    ScopedHome scoped;
    const auto settingsFile = scoped.root.getChildFile ("Dolm.settings");
    const auto chosen = scoped.root.getChildFile ("presets/Mine.dolmpreset");
    chosen.getParentDirectory().createDirectory();
    {
        juce::PropertiesFile settings (settingsFile, {});
        RecentFolder folder (&settings, "PresetFileFolder");
        EXPECT_EQ (folder.getStartFolder(), scoped.home);
        // The chosen file does not exist yet, but its parent folder is what gets remembered.
        folder.remember (chosen); // not written yet: its folder counts
        EXPECT_EQ (folder.getStartFolder(), chosen.getParentDirectory());
    }
    {
        // A second object on the same file, which must read back what the first one stored there.
        juce::PropertiesFile settings (settingsFile, {}); // as in a new process
        RecentFolder folder (&settings, "PresetFileFolder");
        EXPECT_EQ (folder.getStartFolder(), chosen.getParentDirectory());
        // A different key on the same settings object has nothing stored, so it starts in the home
        // folder.
        EXPECT_EQ (RecentFolder (&settings, "TuningFileFolder").getStartFolder(), scoped.home) << "keys are separate";

        chosen.getParentDirectory().deleteRecursively();
        // Once the remembered folder is deleted, the start folder falls back to the home folder.
        EXPECT_EQ (folder.getStartFolder(), scoped.home);
    }
    // With no settings object at all, the start folder is the home folder.
    EXPECT_EQ (RecentFolder (nullptr, "PresetFileFolder").getStartFolder(), scoped.home);
}
} // namespace dolm
