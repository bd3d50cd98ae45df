// The browser's parts on their own, in a design that names categories and declares preset packs
// (the flanger's does neither): its layout, the category buttons, the pack panel, the calls it
// makes on its delegate and the dialogs without one.

#include "BrowserFixture.h"

#include "editor/browser/CategoriesSelector.h"

namespace
{
    // Writes down every call of the browser, with the presets list's selection at that moment.
    struct RecordingBrowserDelegate : PresetBrowserDelegate
    {
        explicit RecordingBrowserDelegate (PresetBrowser& watched) : browser (watched) {}

        void record (const juce::String& call) { calls.push_back (call + " @" + juce::String (browser.presetsList.getSelectedRow())); }

        void groupSelected (PresetListEntry* group, int row) override { record ("group " + group->name + " " + juce::String (row)); }
        void presetSelected (int row) override { record ("preset " + juce::String (row)); }
        void saveCurrentPreset() override { record ("save"); }
        void savePresetAs (juce::String name, std::vector<juce::String> categories) override
        {
            record ("save as " + name + " [" + juce::StringArray (categories.data(), static_cast<int> (categories.size())).joinIntoString (",") + "]");
        }
        // Questions, not actions: answered, never recorded. Every name is new and may be saved.
        juce::Result checkPresetName (juce::String) override { return juce::Result::ok(); }
        bool replacesUserPreset (juce::String) override { return false; }
        void deleteCurrentPreset() override { record ("delete"); }
        void categoriesChanged (std::vector<juce::String> categories) override
        {
            record ("categories [" + juce::StringArray (categories.data(), static_cast<int> (categories.size())).joinIntoString (",") + "]");
        }
        void searchTextChanged (juce::String text) override { record ("search " + text); }
        void refreshPresetList() override { record ("refresh"); }
        void favouriteClicked (Preset& preset, bool on) override { record ("favourite " + preset.name + (on ? " on" : " off")); }
        PresetFileState saveMarksAndRescanUserPresets() override
        {
            record ("rescan");
            return PresetFileState::preset;
        }

        PresetBrowser& browser;
        std::vector<juce::String> calls;
    };

    juce::Image packImage()
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffc0392b));
        return image;
    }

    // A browser of a design with three categories and preset packs, in the fixture's window, over
    // a small store of its own.
    class BrowserPartsTest : public StandaloneBrowserFixture
    {
    protected:
        BrowserPartsTest() : StandaloneBrowserFixture ({ "bass", "lead", "pads" })
        {
            pack.description = "Long, slow sweeps for pads and drones.";
            pack.image = packImage();

            standalone.delegate = &recorder;
            standalone.setGroups ({ &all, &pack });
            standalone.setPresets ({ &nebula, &plain });
        }

        Preset plain { "PLAIN", juce::ValueTree ("Parameters"), &all, true, {}, {} };
        RecordingBrowserDelegate recorder { standalone };
    };

    std::vector<juce::Rectangle<int>> boundsOf (const CategoriesSelector& selector)
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (const auto& button : selector.buttons)
            bounds.push_back (button->getBounds());
        return bounds;
    }
}

TEST_F (BrowserPartsTest, PackPanelAndCategoryButtonsMoveTheListsRightAndShortenTheGroupsList)
{
    EXPECT_EQ (standalone.packInfoView.getParentComponent(), &standalone);
    EXPECT_EQ (standalone.categoriesSelector.getParentComponent(), &standalone);

    EXPECT_EQ (standalone.packInfoView.getBounds(), juce::Rectangle<int> (22, 6, 250, 285));
    EXPECT_EQ (standalone.groupsList.getBounds(), juce::Rectangle<int> (281, 6, 202, 144));
    EXPECT_EQ (standalone.presetsList.getBounds(), juce::Rectangle<int> (492, 6, 383, 257));
    EXPECT_EQ (standalone.searchBox.getBounds(), juce::Rectangle<int> (281, 155, 202, 24));
    EXPECT_EQ (standalone.categoriesSelector.getBounds(), juce::Rectangle<int> (281, 184, 202, 79));

    const int buttonX[] = { 281, 432, 583, 734 };
    int i = 0;
    for (auto* button : { &standalone.saveButton, &standalone.saveAsButton, &standalone.deleteButton, &standalone.doneButton })
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (buttonX[i++], 268, 144, 23)) << button->getButtonText();

    // Both selectors show the names in upper case; the dialog's shares the width in one row.
    for (auto* selector : { &standalone.categoriesSelector, &standalone.saveAsDialog.categoriesSelector })
    {
        ASSERT_EQ (selector->buttons.size(), 3u);
        EXPECT_EQ (selector->buttons[1]->getButtonText(), "LEAD");
    }
    EXPECT_TRUE (standalone.saveAsDialog.categoriesSelector.proportionalLayout);
    EXPECT_FALSE (standalone.categoriesSelector.proportionalLayout);
}

TEST_F (BrowserPartsTest, TheCurrentPresetRingsItsCategoriesAndShowsItsPack)
{
    standalone.selectPreset (0, &nebula);

    const juce::uint32 expected[] = { 0x00000000, 0xffffffff, 0xffffffff };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (standalone.categoriesSelector.buttons[i]->findColour (juce::TextButton::textColourOffId).getARGB(), expected[i]) << i;

    auto& view = standalone.packInfoView;
    EXPECT_EQ (view.nameLabel.getText(), "Deep Space");
    EXPECT_EQ (view.descriptionLabel.getText(), "Long, slow sweeps for pads and drones.");
    EXPECT_TRUE (view.imageComponent.isVisible());
    EXPECT_EQ (recorder.calls, (std::vector<juce::String> { "preset 0 @0" }));
    EXPECT_FALSE (standalone.saveButton.isEnabled()) << "a factory preset";

    // A group without an image hides the image, and its texts still replace the pack's.
    standalone.selectPreset (1, &plain);
    EXPECT_FALSE (view.imageComponent.isVisible());
    EXPECT_EQ (view.nameLabel.getText(), "");
    EXPECT_TRUE (standalone.saveButton.isEnabled());
    EXPECT_TRUE (standalone.deleteButton.isEnabled());
    for (auto& button : standalone.categoriesSelector.buttons)
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), 0x00000000u);

    // A row outside the list clears the selection and reports nothing.
    standalone.selectPreset (5, &plain);
    EXPECT_EQ (standalone.presetsList.getSelectedRow(), -1);
    EXPECT_EQ (recorder.calls.size(), 2u);
}

// User presets come from no pack: their group shows the user icon, drawn by the browser, and only
// in a design with packs (a browser without the panel draws nothing).
TEST_F (BrowserPartsTest, AUserPresetShowsTheUserIconOnlyWhereThePackPanelIs)
{
    Preset mine { "MINE", juce::ValueTree ("Parameters"), &user, true, {}, {} };
    user.displayName = "User Presets";

    PresetBrowser withoutPacks ({}, false);
    withoutPacks.selectPreset (0, &mine);
    EXPECT_FALSE (withoutPacks.packInfoView.imageComponent.getImage().isValid());

    standalone.selectPreset (0, &mine);
    auto& view = standalone.packInfoView;
    const auto image = view.imageComponent.getImage();
    EXPECT_TRUE (view.imageComponent.isVisible());
    EXPECT_EQ (view.nameLabel.getText(), "User Presets");
    EXPECT_EQ (image.getWidth(), 480);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff555555));
    EXPECT_EQ (image.getPixelAt (240, 96), juce::Colour (0xffffffff)) << "the top of the head";

    // Drawn once: a second user preset shows the same image.
    standalone.selectPreset (1, &nebula);
    standalone.selectPreset (0, &mine);
    EXPECT_TRUE (view.imageComponent.getImage() == image);
}

TEST_F (BrowserPartsTest, EveryUserActionBecomesOneDelegateCall)
{
    standalone.selectPreset (1, &plain);
    recorder.calls.clear();

    clickRow (standalone.groupsList, 1);
    clickRow (standalone.groupsList, 1);
    clickButton (*standalone.categoriesSelector.buttons[2]);
    clickButton (*standalone.categoriesSelector.buttons[0]);
    clickButton (*standalone.categoriesSelector.buttons[2]);
    type (standalone.searchBox, "ne");
    standalone.searchBox.selectAll();
    pressKey (standalone.searchBox, juce::KeyPress::deleteKey);

    clickRow (standalone.presetsList, 1);
    confirmWith (standalone.saveButton);
    confirmWith (standalone.deleteButton);

    clickButton (standalone.saveAsButton);
    clickButton (*standalone.saveAsDialog.categoriesSelector.buttons[1]);
    clickButton (*standalone.saveAsDialog.categoriesSelector.buttons[0]);
    type (standalone.saveAsDialog.nameBox, "Orbit");
    pressKey (standalone.saveAsDialog.nameBox, juce::KeyPress::returnKey);

    clickStar (standalone.presetsList, 0);

    // The presets list's selection is cleared before a group or a delete is reported; a row
    // chosen again reports nothing; every keystroke hands over the whole search text; the
    // categories come in the order they were switched on; SAVE, DELETE and a name to save as
    // have the user presets read again first, SAVE and DELETE both for the question and for the
    // act.
    EXPECT_EQ (recorder.calls, (std::vector<juce::String> {
                                   "group DEEP SPACE 1 @-1",
                                   "categories [pads] @-1",
                                   "categories [pads,bass] @-1",
                                   "categories [bass] @-1",
                                   "search n @-1",
                                   "search ne @-1",
                                   "search  @-1",
                                   "preset 1 @1",
                                   "rescan @1",
                                   "rescan @1",
                                   "save @1",
                                   "rescan @1",
                                   "rescan @1",
                                   "delete @-1",
                                   "rescan @-1",
                                   "save as Orbit [lead,bass] @-1",
                                   "favourite NEBULA on @-1",
                               }));
    EXPECT_FALSE (nebula.favourite) << "the browser asks for the mark and sets none itself";
}

TEST_F (BrowserPartsTest, WithoutADelegateTheDialogsStayOpenAndNothingIsReported)
{
    // The browser still clears its selection and shows and hides its dialogs.
    standalone.delegate = nullptr;
    standalone.selectPreset (1, &plain);
    confirmWith (standalone.deleteButton);
    EXPECT_EQ (standalone.presetsList.getSelectedRow(), -1);
    EXPECT_FALSE (standalone.confirmDialog.isVisible());
    EXPECT_TRUE (recorder.calls.empty());
    parent.removeChildComponent (&standalone);

    // A dialog without a delegate keeps its question open.
    ConfirmDialog confirm (nullptr);
    parent.addAndMakeVisible (confirm);
    confirm.setBounds (0, 0, 900, 298);
    clickButton (confirm.confirmButton);
    EXPECT_TRUE (confirm.isVisible());
    parent.removeChildComponent (&confirm);

    SaveAsDialog saveAs (nullptr);
    parent.addAndMakeVisible (saveAs);
    saveAs.setBounds (0, 0, 900, 298);
    type (saveAs.nameBox, "Orbit");
    clickButton (saveAs.saveButton);
    EXPECT_TRUE (saveAs.isVisible());
    parent.removeChildComponent (&saveAs);

    // A mode other than delete or overwrite asks nothing.
    confirm.setMode (7);
    EXPECT_EQ (confirm.question.getText(), "");
    EXPECT_EQ (confirm.confirmButton.getButtonText(), "");
    EXPECT_EQ (confirm.confirmButton.findColour (juce::TextButton::textColourOnId).getARGB(), 0x00000000u);
}

TEST_F (BrowserPartsTest, CategoryButtonsShareRowsByTheLengthOfTheirNames)
{
    CategoriesSelector proportional;
    proportional.proportionalLayout = true;
    proportional.setCategories ({ "bass", "pads plus", "very long name here" });
    proportional.setSize (350, 30);
    EXPECT_EQ (boundsOf (proportional), (std::vector<juce::Rectangle<int>> { { 0, 0, 50, 30 }, { 50, 0, 100, 30 }, { 150, 0, 200, 30 } }));

    // Wrapping: 9.5 characters fill a third of the width, each row is centred; a name of 28
    // characters or more fills a row alone, and coming first it leaves the first row empty.
    const struct
    {
        std::vector<juce::String> names;
        std::vector<juce::Rectangle<int>> expected;
    } cases[] = {
        { { "bass", "lead", "pads" }, { { 69, 0, 51, 60 }, { 121, 0, 51, 60 }, { 173, 0, 51, 60 } } },
        { { juce::String::repeatedString ("x", 28), "bass" }, { { -2, 20, 300, 20 }, { 121, 40, 51, 20 } } },
        { { "bass", juce::String::repeatedString ("x", 28) }, { { 121, 0, 51, 30 }, { -2, 30, 300, 30 } } },
    };

    for (const auto& c : cases)
    {
        CategoriesSelector wrapping;
        wrapping.setCategories (c.names);
        wrapping.setSize (295, 60);
        EXPECT_EQ (boundsOf (wrapping), c.expected) << c.names.front();
    }

    // A name in the kept selection twice goes with one switch-off; nothing at all is reported
    // without a delegate, and a selector without names has no buttons.
    CategoriesSelector kept;
    kept.setCategories ({ "bass", "lead" });
    kept.setSelection ({ "lead", "lead", "gone" });
    EXPECT_TRUE (kept.buttons[1]->getToggleState());
    EXPECT_FALSE (kept.buttons[0]->getToggleState());
    kept.buttons[1]->setToggleState (false, juce::dontSendNotification);
    kept.toggleCategory ("lead", *kept.buttons[1]);
    EXPECT_EQ (kept.selection, (std::vector<juce::String> { "gone" }));

    CategoriesSelector none;
    none.setCategories ({});
    none.setSize (100, 20);
    EXPECT_TRUE (none.buttons.empty());
}
