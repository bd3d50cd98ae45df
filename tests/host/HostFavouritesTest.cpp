// The favourite marks in the per-user settings file, as instances of the module come and go.

#include "FlangerModule.h"
#include "ScopedHome.h"

namespace
{
    // Every test here gets a home folder of its own.
    class HostFavouritesTest : public ::testing::Test
    {
    protected:
        juce::File settingsFile() const { return home.settingsFile(); }
        juce::File userFolder() const { return home.userFolder(); }

        // The module's settings file format: JUCE's compressed binary properties.
        static juce::PropertiesFile::Options options()
        {
            juce::PropertiesFile::Options o;
            o.applicationName = "KOVRIN Flanger";
            o.filenameSuffix = ".settings";
            o.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
            return o;
        }

        void writeFavourites (const juce::String& text)
        {
            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
            juce::PropertiesFile file (settingsFile(), options());
            file.setValue ("favorites", text);
            ASSERT_TRUE (file.save());
        }

        juce::String readFavourites() const
        {
            juce::PropertiesFile file (settingsFile(), options());
            return file.getValue ("favorites");
        }

        static void openAndClose()
        {
            auto plugin = loadFlanger();
            ASSERT_NE (plugin, nullptr);
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            plugin->process (block);
        }

        ScopedHome home;
    };
}

TEST_F (HostFavouritesTest, FavouritesOfAnAbsentUserPresetSurviveInstances)
{
    // "MY TAKE" lives on a drive that is not mounted while two instances come and go.
    const juce::String favourites ("FACTORY/4BARS\nUSER/MY TAKE\nFACTORY/STEREO FLANGER\n");
    writeFavourites (favourites);

    openAndClose();
    openAndClose();
    EXPECT_EQ (readFavourites(), favourites);

    // Back again, the preset is a favourite and keeps its line.
    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    ASSERT_TRUE (userFolder().getChildFile ("My Take.fgprs")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n"));
    openAndClose();
    EXPECT_EQ (readFavourites(), favourites);
}

TEST_F (HostFavouritesTest, AnUnusableSettingsFileIsLeftAsItIsByAnInstanceThatMarksNothing)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithText ("favorites: FACTORY/4BARS"));

    openAndClose();

    // Only a write puts such a file aside (the engine's tests mark presets to see it).
    EXPECT_EQ (settingsFile().loadFileAsString(), "favorites: FACTORY/4BARS");
    EXPECT_FALSE (settingsFile().getSiblingFile ("KOVRIN Flanger.settings.bak").exists());
}
