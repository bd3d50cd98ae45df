// The browser of an instance whose home folder's name is not UTF-8: user presets and favourites are
// off, and its line says why whenever the user reaches for them.

#include "BrowserFixture.h"

#include <cstdlib>

namespace
{
    class UserFoldersOffTest : public BrowserFixture
    {
    protected:
        // The editor is opened first: JUCE's font list, made once per process as the first editor
        // opens, reads the home folder's name unchecked too.
        PresetBrowser& openBrowserWithHomeNotUtf8()
        {
            openEditor();
            ::setenv ("HOME", (scopedHome.folder.getFullPathName().toStdString() + "/Jos\xE9").c_str(), 1);
            auto& shown = browser();
            shown.setVisible (true);
            return shown;
        }

        const juce::String why { "User presets and favourites are off: the home folder's name is not UTF-8" };
    };
}

TEST_F (UserFoldersOffTest, TheBrowserSaysWhyWhenItOpensAStarIsClickedOrAPresetIsSaved)
{
    writeFile (userFolder().getChildFile ("Good.fgprs"), presetDocument ({ { "DryWet", "33" } }));

    auto& shown = openBrowserWithHomeNotUtf8();
    EXPECT_EQ (shown.message.getText(), why);
    EXPECT_TRUE (shown.message.isShowing());
    EXPECT_EQ (presetNamed (processor, "GOOD", true), nullptr);

    clickStar (rowOf (presetNamed (processor, "ASTRAL", false)));
    EXPECT_EQ (shown.message.getText(), why);

    saveAs ("Mine");
    EXPECT_EQ (shown.message.getText(), "Not saved: user presets are off: the home folder's name is not UTF-8");

    EXPECT_EQ (filesAtHome(), std::vector<juce::String> { "Documents/KOVRIN/KOVRIN Flanger/Good.fgprs" });
    EXPECT_FALSE (scopedHome.settingsFile().exists());
}
