// A large user preset library as the editor meets it: the instance made while the process's library
// reads the folder on its worker, the audio warmed up, the editor opened and the browser shown.

#include "tests/editor/EditorFixture.h"

#include "tests/engine/presets/PresetTestSupport.h"

#include "editor/PluginHeader.h"
#include "editor/browser/PresetBrowser.h"
#include "engine/presets/UserPresetLibrary.h"

namespace
{
    constexpr int presetCount = 300;

    // A home whose user preset folder holds the library before the fixture's processor is made, and
    // how many files the process had read by then.
    struct LibraryOfTheTest
    {
        LibraryOfTheTest()
        {
            scopedHome.userFolder().createDirectory();
            for (int i = 0; i < presetCount; ++i)
                scopedHome.userFolder().getChildFile ("Take " + juce::String (i) + ".fgprs").replaceWithText (presetDocument ({ { "DryWet", "10" } }));

            readBefore = UserPresetLibrary::processWide().filesRead();
        }

        ScopedHome scopedHome;
        juce::int64 readBefore = 0;
    };

    class LargeLibraryBrowserTest : protected LibraryOfTheTest, public EditorFixture
    {
    protected:
        PresetBrowser& browser() { return *editor->design->header->presetBrowser; }
        juce::int64 filesReadSinceCreation() const { return UserPresetLibrary::processWide().filesRead() - readBefore; }
    };
}

TEST_F (LargeLibraryBrowserTest, EachFileIsReadOnceFromCreationThroughTheFirstBrowserShown)
{
    runAudio (8);
    openEditor();
    browser().setVisible (true);

    EXPECT_EQ (browser().presetsModel.entries.size(), factoryPresetNames.size() + presetCount);
    EXPECT_EQ (filesReadSinceCreation(), presetCount);

    // Shown again with nothing changed: nothing is read.
    browser().setVisible (false);
    browser().setVisible (true);
    EXPECT_EQ (browser().presetsModel.entries.size(), factoryPresetNames.size() + presetCount);
    EXPECT_EQ (filesReadSinceCreation(), presetCount);
}
