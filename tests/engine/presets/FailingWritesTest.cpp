// Writes that the system refuses part-way: a file-size limit (as a quota or a full disk does)
// lets the first bytes through and refuses the rest.

#include "PresetTestSupport.h"

#include "engine/presets/UserPresetFiles.h"

#include "FileSizeLimit.h"

namespace
{
    // Fixture on a temporary home; every test works in its presets folder, and the file counts
    // below assume nothing else is written there.
    class FailingWritesTest : public TemporaryHome
    {
    protected:
        juce::File folder() const { return home.getChildFile ("presets"); }
    };
}

TEST_F (FailingWritesTest, APresetWriteRefusedPartWayLeavesTheOldFileAndNoTemporaryFile)
{
    const auto file = folder().getChildFile ("Take.fgprs");
    writeFile (file, "the old preset");
    const juce::String longer ("a new preset, longer than the old one");

    // Refused at the first byte, after a few bytes, and at the last byte.
    for (const rlim_t limit : { rlim_t (0), rlim_t (4), rlim_t (longer.getNumBytesAsUTF8() - 1) })
    {
        SCOPED_TRACE ("file size limit " + juce::String (static_cast<juce::int64> (limit)));

        // Set to ok first, so the error check below can only pass if writeAtomically itself
        // reported the failure.
        juce::Result written = juce::Result::ok();
        {
            // Kept in its own scope so the limit and the ignored SIGXFSZ are lifted before the
            // file is read back and counted.
            ScopedFileSizeLimit limited (limit);
            ASSERT_TRUE (limited.isApplied());
            written = UserPresetFiles::writeAtomically (file, longer, "fgprs");
        }

        // The refused write must come back as a failure carrying this message, not as success.
        EXPECT_EQ (written.getErrorMessage(), "file too large");
        EXPECT_EQ (file.loadFileAsString(), "the old preset");
        // Only the old preset may remain: whatever temporary file the write started must be gone
        // after the refusal.
        EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "a temporary file is left";
    }

    // Without a limit the same write succeeds, so the failures above came from the limit alone.
    ASSERT_TRUE (UserPresetFiles::writeAtomically (file, longer, "fgprs").wasOk());
    EXPECT_EQ (file.loadFileAsString(), longer);
}

TEST_F (FailingWritesTest, ChangesSetAsideOnAFullDiskLeaveNoFileAndNoTemporaryFile)
{
    const auto settings = folder().getChildFile ("KOVRIN Flanger.settings");
    std::vector<FavouriteLines::Change> changes (1);
    ASSERT_TRUE (FavouriteLines::changeOf ("FACTORY/HIGH", true, changes[0]));

    // The size of the file, made once with room.
    ASSERT_TRUE (PresetSettings::setAside (settings, "favorites", changes));
    const auto made = folder().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (made.size(), 1);
    // The full size, measured with room to write it, sets the tightest limit tried below, size -
    // 1, which refuses only the last byte.
    const auto size = made[0].getSize();
    // The folder is emptied so that each refused attempt can be checked for leaving zero files.
    ASSERT_TRUE (folder().deleteRecursively() && folder().createDirectory().wasOk());

    for (const rlim_t limit : { rlim_t (0), rlim_t (4), rlim_t (size - 1) })
    {
        SCOPED_TRACE ("file size limit " + juce::String (static_cast<juce::int64> (limit)));

        bool written = true;
        {
            ScopedFileSizeLimit limited (limit);
            ASSERT_TRUE (limited.isApplied());
            written = PresetSettings::setAside (settings, "favorites", changes);
        }

        EXPECT_FALSE (written);
        // Neither a settings file nor a temporary file may remain after a refused attempt.
        EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*").size(), 0) << "a file is left";
    }
}
