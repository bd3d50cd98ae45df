// The preset browser and its dialogs in the flanger's editor, and the browser of a design with
// categories and preset packs, for a person to look at.

#include "BrowserFixture.h"

#include <cstdio>
#include <fstream>
#include <utility>

TEST_F (BrowserFixture, GalleryShowsTheBrowserAndItsDialogs)
{
    writeFile (userFolder().getChildFile ("My Take.fgprs"), presetDocument ({ { "DryWet", "40" } }));
    writeFile (userFolder().getChildFile (juce::CharPointer_UTF8 ("Caf\xc3\xa9 cr\xc3\xa8me.fgprs")), presetDocument ({})); // CAFÉ CRÈME
    processor.loadUserPresets();
    auto& shown = openBrowser();
    clickRow (shown.groupsList, 0);
    clickStar (rowOf (presetNamed (processor, "ASTRAL", false)));
    clickStar (rowOf (presetNamed (processor, "MY TAKE", true)));
    shown.presetsList.scrollToEnsureRowIsOnscreen (0);
    writeGalleryPng (*editor, "browser");

    type (shown.searchBox, "ta");
    writeGalleryPng (*editor, "browser-search");

    choosePreset (presetNamed (processor, "MY TAKE", true));
    editor->timerCallback(); // the header's name as the next refresh shows it, without "*"
    clickButton (shown.deleteButton);
    writeGalleryPng (*editor, "browser-confirm-delete");
    clickButton (shown.confirmDialog.cancelButton);

    clickButton (shown.saveButton);
    writeGalleryPng (*editor, "browser-confirm-overwrite");
    clickButton (shown.confirmDialog.cancelButton);

    clickButton (shown.saveAsButton);
    type (shown.saveAsDialog.nameBox, "Slow Orbit");
    writeGalleryPng (*editor, "browser-save-as");

    // A name that cannot be a file name stays in the dialog with the reason.
    shown.saveAsDialog.nameBox.setText ("What?", false);
    clickButton (shown.saveAsDialog.saveButton);
    writeGalleryPng (*editor, "browser-save-as-refused");

    // A user preset of the name is there: the question first.
    shown.saveAsDialog.nameBox.setText ("my take", false);
    clickButton (shown.saveAsDialog.saveButton);
    writeGalleryPng (*editor, "browser-save-as-overwrite");
    clickButton (shown.confirmDialog.cancelButton);
    clickButton (shown.saveAsDialog.cancelButton);

    // A failed write tells the user in the browser.
    ASSERT_TRUE (userFolder().getChildFile ("Blocked.fgprs").createDirectory().wasOk());
    saveAs ("Blocked");
    writeGalleryPng (*editor, "browser-message");

    // The current preset deleted by another instance: SAVE says so instead of writing it back.
    choosePreset (presetNamed (processor, "MY TAKE", true));
    ASSERT_TRUE (userFolder().getChildFile ("My Take.fgprs").deleteFile());
    clickButton (shown.saveButton);
    writeGalleryPng (*editor, "browser-deleted-elsewhere");

    // The current preset's file spoiled by another program: SAVE says it cannot be read, the
    // longest of the browser's messages, at the usual size and the smallest.
    writeFile (userFolder().getChildFile ("Tainted.fgprs"), presetDocument ({}));
    editor->saveMarksAndRescanUserPresets();
    choosePreset (presetNamed (processor, "TAINTED", true));
    writeFile (userFolder().getChildFile ("Tainted.fgprs"), "no preset here");
    clickButton (shown.saveButton);
    writeGalleryPng (*editor, "browser-unreadable-elsewhere");
    resizeEditor (720, 264);
    writeGalleryPng (*editor, "browser-unreadable-elsewhere-720x264");
}

TEST_F (BrowserFixture, GalleryShowsWhatTheUserIsToldOfLoadsAndFavourites)
{
    const auto alpha = userFolder().getChildFile ("Alpha.fgprs");
    writeFile (alpha, presetDocument ({}));
    processor.loadUserPresets();
    auto& shown = openBrowser();
    clickRow (shown.groupsList, 0);
    choosePreset (presetNamed (processor, "4BARS", false));
    clickButton (shown.doneButton);
    const int width = editor->getWidth(), height = editor->getHeight();

    // The header's arrow with the browser closed meets a preset deleted meanwhile: the header
    // says why nothing loaded, at the usual size and the smallest...
    ASSERT_TRUE (alpha.deleteFile());
    clickButton (header().nextArrow);
    writeGalleryPng (*editor, "header-not-loaded");
    resizeEditor (720, 264);
    writeGalleryPng (*editor, "header-not-loaded-720x264");
    resizeEditor (width, height);

    // ...and the browser's line under its list, once it opens.
    clickButton (header().presetNameButton);
    writeGalleryPng (*editor, "browser-not-loaded");

    // A load that meets a deleted file while its rescan skips a file with an unreadable name: both
    // in the line, one after the other, at the three sizes; then the longest such line, SAVE's.
    const std::string unreadable = userFolder().getFullPathName().toStdString() + "/N\x80n.fgprs";
    for (const auto* name : { "Beta.fgprs", "Gamma.fgprs" })
        writeFile (userFolder().getChildFile (name), presetDocument ({}));
    editor->saveMarksAndRescanUserPresets();
    choosePreset (presetNamed (processor, "GAMMA", true));
    ASSERT_TRUE (userFolder().getChildFile ("Beta.fgprs").deleteFile());
    std::ofstream (unreadable) << "<plist/>";

    clickRow (shown.presetsList, rowOf (presetNamed (processor, "BETA", true)));
    for (const auto& [w, h] : { std::pair (720, 264), std::pair (900, 330), std::pair (1350, 495) })
    {
        resizeEditor (w, h);
        writeGalleryPng (*editor, "browser-not-loaded-skipped-" + juce::String (w) + "x" + juce::String (h));
    }

    std::remove (unreadable.c_str());
    editor->saveMarksAndRescanUserPresets(); // the count of such files is down to none again
    ASSERT_TRUE (userFolder().getChildFile ("Gamma.fgprs").deleteFile());
    std::ofstream (unreadable) << "<plist/>";
    clickButton (shown.saveButton);
    writeGalleryPng (*editor, "browser-not-saved-skipped-1350x495");
    resizeEditor (720, 264);
    writeGalleryPng (*editor, "browser-not-saved-skipped-720x264");
    resizeEditor (width, height);
    std::remove (unreadable.c_str());

    // A star whose mark cannot be written to a settings file that cannot be read.
    const auto settings = scopedHome.settingsFile();
    ASSERT_TRUE (! settings.exists() || settings.deleteFile());
    ASSERT_TRUE (settings.createDirectory().wasOk());
    clickStar (rowOf (presetNamed (processor, "ASTRAL", false)));
    writeGalleryPng (*editor, "browser-favourites-unsaved");
    resizeEditor (720, 264);
    writeGalleryPng (*editor, "browser-favourites-unsaved-720x264");
}

namespace
{
    // A design with twelve categories and a pack with a long description, a favourite among its presets.
    class CategoriesAndPacksGallery : public StandaloneBrowserFixture
    {
    protected:
        CategoriesAndPacksGallery()
            : StandaloneBrowserFixture ({ "bass", "lead", "pads", "drums", "fx", "keys", "vocals", "guitar", "ambient",
                                          "rhythmic", "subtle", "extreme" })
        {
            pack.description = "Long, slow sweeps for pads and drones, from a whisper of motion to a whole sky turning overhead.";
            pack.image = PresetPackInfoView::drawUserGroupImage();
            nebula.setFavourite (true);

            standalone.setGroups ({ &all, &user, &favourites, &pack });
            standalone.setPresets ({ &nebula, &orbit });
        }

        Preset orbit { "ORBIT", juce::ValueTree ("Parameters"), &pack, false, { "DEEP SPACE" }, { "bass" } };
    };
}

TEST_F (CategoriesAndPacksGallery, GalleryShowsTheBrowserOfADesignWithCategoriesAndPacks)
{
    standalone.selectPreset (0, &nebula);
    clickButton (*standalone.categoriesSelector.buttons[1]);
    writeGalleryPng (standalone, "browser-categories-packs");

    standalone.saveAsDialog.categoriesSelector.buttons[2]->setToggleState (true, juce::dontSendNotification);
    standalone.saveAsDialog.setVisible (true);
    writeGalleryPng (standalone, "browser-categories-save-as");
}
