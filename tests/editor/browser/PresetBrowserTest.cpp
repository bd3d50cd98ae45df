// The preset browser in the flanger's editor: its lists, search, favourites, buttons, dialogs and
// keys, as a user reaches them.

#include "BrowserFixture.h"
#include "tests/editor/RepaintRecorder.h"

using FP = FlangerParameter::Index;

TEST_F (BrowserFixture, ShowsTheGroupsAndTheCurrentPresetAmongThe27PresetsInNameOrder)
{
    auto& shown = openBrowser();

    EXPECT_EQ (namesOf (shown.groupsModel.entries), (std::vector<juce::String> { "ALL", "USER", "FAVOURITES", "FACTORY" }));
    EXPECT_EQ (shown.groupsList.getSelectedRow(), -1) << "a new browser starts with no group chosen";
    EXPECT_EQ (presetRows(), factoryPresetNames);

    // The rows on screen draw the names of their entries.
    for (int row = 0; row < 8; ++row)
    {
        auto* item = dynamic_cast<BrowserListBoxItem*> (shown.presetsList.getComponentForRowNumber (row));
        ASSERT_NE (item, nullptr) << row;
        EXPECT_EQ (item->entry->name, factoryPresetNames[static_cast<size_t> (row)]);
    }

    // The current factory preset is selected; a factory preset can be neither overwritten nor deleted.
    EXPECT_EQ (shown.presetsList.getSelectedRow(), 0);
    EXPECT_FALSE (shown.saveButton.isEnabled());
    EXPECT_FALSE (shown.deleteButton.isEnabled());
    EXPECT_TRUE (shown.saveAsButton.isEnabled());
    EXPECT_EQ (shown.searchBox.getText(), "");
    EXPECT_EQ (shown.searchBox.getTextToShowWhenEmpty(), "SEARCH...");
}

TEST_F (BrowserFixture, LaysOutItsListsSearchBoxButtonsAndDialogs)
{
    auto& shown = openBrowser();
    ASSERT_EQ (shown.getBounds(), juce::Rectangle<int> (0, 31, 900, 298));

    EXPECT_EQ (shown.panel, juce::Rectangle<int> (18, 2, 864, 294));
    EXPECT_EQ (shown.groupsList.getBounds(), juce::Rectangle<int> (22, 6, 293, 228));
    EXPECT_EQ (shown.presetsList.getBounds(), juce::Rectangle<int> (324, 6, 552, 257));
    EXPECT_EQ (shown.searchBox.getBounds(), juce::Rectangle<int> (22, 239, 293, 24));
    EXPECT_EQ (shown.presetsList.getRowHeight(), 26);
    EXPECT_EQ (shown.categoriesSelector.getParentComponent(), nullptr) << "the flanger names no categories";
    EXPECT_EQ (shown.packInfoView.getParentComponent(), nullptr) << "the flanger has no preset packs";

    const juce::TextButton* buttons[] = { &shown.saveButton, &shown.saveAsButton, &shown.deleteButton, &shown.doneButton };
    const int buttonX[] = { 22, 238, 454, 670 };
    for (size_t i = 0; i < std::size (buttons); ++i)
        EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (buttonX[i], 268, 209, 23)) << buttons[i]->getButtonText();

    EXPECT_EQ (shown.confirmDialog.getBounds(), shown.panel);
    EXPECT_EQ (shown.confirmDialog.question.getBounds(), juce::Rectangle<int> (259, 117, 345, 27));
    EXPECT_EQ (shown.confirmDialog.confirmButton.getBounds(), juce::Rectangle<int> (259, 149, 171, 26));
    EXPECT_EQ (shown.confirmDialog.cancelButton.getBounds(), juce::Rectangle<int> (433, 149, 171, 26));

    auto& saveAs = shown.saveAsDialog;
    EXPECT_EQ (saveAs.getBounds(), shown.panel);
    EXPECT_EQ (saveAs.title.getBounds(), juce::Rectangle<int> (216, 89, 432, 26));
    EXPECT_EQ (saveAs.nameBox.getBounds(), juce::Rectangle<int> (216, 119, 432, 26));
    EXPECT_EQ (saveAs.categoriesSelector.getBounds(), juce::Rectangle<int> (216, 151, 432, 20));
    EXPECT_EQ (saveAs.saveButton.getBounds(), juce::Rectangle<int> (216, 177, 214, 26));
    EXPECT_EQ (saveAs.cancelButton.getBounds(), juce::Rectangle<int> (433, 177, 214, 26));

    // The dialogs' boxes are drawn a tenth larger on every side than the box they lay out in.
    EXPECT_FLOAT_EQ (saveAs.box.getX(), 216.0f);
    EXPECT_FLOAT_EQ (saveAs.box.getWidth(), 432.0f);
    EXPECT_NEAR (saveAs.box.getY(), 88.2f, 1.0e-3f);
    EXPECT_NEAR (saveAs.box.getHeight(), 117.6f, 1.0e-3f);
    const auto image = render (saveAs);
    EXPECT_EQ (image.getPixelAt (216 - 30, 120), juce::Colour (0xff003d52)) << "inside the enlarged box";
    EXPECT_NE (image.getPixelAt (216 - 50, 120), juce::Colour (0xff003d52)) << "outside it";
}

TEST_F (BrowserFixture, GroupsAndSearchTextFilterThePresetList)
{
    writeFile (userFolder().getChildFile ("Bar Room.fgprs"), presetDocument ({ { "DryWet", "10" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();

    const struct
    {
        int groupRow; // ALL, USER, FAVOURITES, FACTORY
        const char* search;
        std::vector<juce::String> expected;
    } cases[] = {
        { 1, "", { "BAR ROOM" } },
        { 2, "", {} },
        { 3, "cl", { "CLICKY", "WIDTH & CLARITY" } },
        { 0, "bAr", { "4BARS", "BAR ROOM" } },
        { 3, "bar", { "4BARS" } },
        { 0, "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.groupRow) + " " + c.search);
        clickRow (shown.groupsList, c.groupRow);
        EXPECT_EQ (processor.selectedGroup, processor.groups[static_cast<size_t> (c.groupRow)].get());

        // Every keystroke hands over the whole text, also when the box becomes empty.
        shown.searchBox.selectAll();
        pressKey (shown.searchBox, juce::KeyPress::deleteKey);
        type (shown.searchBox, c.search);
        EXPECT_EQ (processor.searchText, c.search);

        auto expected = c.expected;
        if (c.groupRow == 0 && juce::String (c.search).isEmpty())
        {
            expected = factoryPresetNames;
            expected.insert (expected.begin() + 2, "BAR ROOM");
        }

        EXPECT_EQ (presetRows(), expected);
        EXPECT_EQ (namesOf (header().presetList), expected);

        // The current preset stays selected where it is listed, and only there.
        const int current = rowOf (processor.currentPreset);
        EXPECT_EQ (shown.presetsList.getSelectedRow(), current);
        EXPECT_EQ (processor.currentPreset->name, "4BARS") << "filtering loads nothing";
    }
}

TEST_F (BrowserFixture, StarsMarkFavouritesWithoutSelectingTheRowAndTheMarksAreSaved)
{
    writeFile (userFolder().getChildFile ("Mine.fgprs"), presetDocument ({ { "DryWet", "10" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();

    auto* astral = presetNamed (processor, "ASTRAL", false);
    auto* mine = presetNamed (processor, "MINE", true);
    clickStar (rowOf (astral));
    clickStar (rowOf (mine));

    EXPECT_TRUE (astral->favourite);
    EXPECT_TRUE (mine->favourite);
    EXPECT_EQ (processor.currentPreset->name, "4BARS") << "a star selects and loads nothing";
    EXPECT_EQ (shown.presetsList.getSelectedRow(), 0);

    // A favourite's star is filled, another preset's only outlined.
    shown.presetsList.scrollToEnsureRowIsOnscreen (0);
    auto* item = dynamic_cast<BrowserListBoxItem*> (shown.presetsList.getComponentForRowNumber (rowOf (astral)));
    ASSERT_NE (item, nullptr);
    const auto centre = item->iconButton.getLocalBounds().getCentre();
    EXPECT_TRUE (coloursNear (render (item->iconButton).getPixelAt (centre.x, centre.y), juce::Colours::white, 40));
    auto* plain = dynamic_cast<BrowserListBoxItem*> (shown.presetsList.getComponentForRowNumber (0));
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (render (plain->iconButton).getPixelAt (centre.x, centre.y).getAlpha(), 0);

    // The FAVOURITES group lists both; a star switched off there takes its row away at once.
    clickRow (shown.groupsList, 2);
    EXPECT_EQ (presetRows(), (std::vector<juce::String> { "ASTRAL", "MINE" }));
    clickStar (0);
    EXPECT_EQ (presetRows(), (std::vector<juce::String> { "MINE" }));
    clickStar (0);
    EXPECT_TRUE (presetRows().empty());
    clickRow (shown.groupsList, 0);
    clickStar (rowOf (astral));
    clickStar (rowOf (presetNamed (processor, "MINE", true)));

    // The marks reach the settings file and the next instance.
    processor.saveFavourites();
    FlangerProcessor next;
    for (const auto& [name, user] : { std::pair { "ASTRAL", false }, std::pair { "MINE", true } })
    {
        const auto* preset = presetNamed (next, name, user);
        EXPECT_TRUE (preset != nullptr && preset->favourite) << name;
    }
}

// A star switches only at a left click on it: Return or the keypad's Enter, wherever a click on a
// row or a star left the keyboard, changes no mark and writes nothing, and the list's keys still
// choose presets.
TEST_F (BrowserFixture, NoKeySwitchesAStar)
{
    auto& shown = openBrowser();
    auto* peer = parent.getPeer();
    ASSERT_NE (peer, nullptr);
    auto* astral = presetNamed (processor, "ASTRAL", false);
    ASSERT_NE (astral, nullptr);

    // A key as the window hands it on: to the component with the keyboard, then its parents.
    const auto press = [&] (const juce::KeyPress& key)
    {
        peer->handleKeyPress (key);
        drainMessages();
    };

    // On X11 the keypad's Enter reaches JUCE as Return too.
    const juce::KeyPress enter (juce::KeyPress::returnKey, {}, '\r');

    for (const bool onStar : { false, true })
    {
        SCOPED_TRACE (onStar ? "after a click on the star" : "after a click on the row");
        if (onStar)
            clickStar (rowOf (astral));
        else
            clickRow (shown.presetsList, rowOf (astral));

        const bool marked = astral->favourite;
        const auto written = favouritesOnDisk (scopedHome.settingsFile());

        press (enter);
        EXPECT_EQ (astral->favourite, marked);
        EXPECT_EQ (favouritesOnDisk (scopedHome.settingsFile()), written);
    }

    // The list's keys keep their use: Down chooses the next preset.
    clickRow (shown.presetsList, rowOf (astral));
    const bool marked = astral->favourite;
    press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (processor.currentPreset, presetNamed (processor, "BIG FLANGING", false));
    EXPECT_EQ (astral->favourite, marked);
}

// JUCE refreshes every visible row on each selection, scroll or update of a list; only a row that
// now shows something else may ask to be drawn again.
TEST_F (BrowserFixture, ListUpdatesRepaintOnlyTheRowsWhoseEntryOrMarkChanged)
{
    auto& shown = openBrowser();
    drainMessages();

    auto& recorder = RepaintRecorder::attachTo (shown.presetsList);
    recorder.areas.clear();

    shown.presetsList.updateContent();
    EXPECT_TRUE (recorder.areas.empty()) << "the first of " << recorder.areas.size() << " repaints: "
                                         << recorder.areas.front().toString();

    // A mark set elsewhere shows on the next update, in its row alone.
    auto* astral = presetNamed (processor, "ASTRAL", false);
    ASSERT_NE (astral, nullptr);
    astral->setFavourite (true);
    shown.presetsList.updateContent();
    const auto astralRow = shown.presetsList.getRowPosition (rowOf (astral), true);
    ASSERT_FALSE (recorder.areas.empty());
    for (const auto& area : recorder.areas)
        EXPECT_TRUE (astralRow.contains (area)) << area.toString() << " outside " << astralRow.toString();

    recorder.detach();
}

TEST_F (BrowserFixture, ConfirmationDialogAsksWithItsOwnWordsAndCancelDoesNothing)
{
    writeFile (userFolder().getChildFile ("Mine.fgprs"), presetDocument ({ { "DryWet", "10" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();
    choosePreset (presetNamed (processor, "MINE", true));

    EXPECT_TRUE (shown.saveButton.isEnabled());
    EXPECT_TRUE (shown.deleteButton.isEnabled());

    auto& dialog = shown.confirmDialog;
    const struct
    {
        juce::TextButton* button;
        const char* question;
        const char* confirmText;
        juce::uint32 outline;
    } cases[] = {
        { &shown.deleteButton, "Are you sure you want to delete this preset?", "DELETE", 0xffff6759 },
        { &shown.saveButton, "Are you sure you want to overwrite this preset?", "SAVE", 0xff00b8f8 },
    };

    const auto before = userFolder().getChildFile ("Mine.fgprs").loadFileAsString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.confirmText);
        clickButton (*c.button);
        ASSERT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.question.getText(), c.question);
        EXPECT_EQ (dialog.confirmButton.getButtonText(), c.confirmText);
        EXPECT_EQ (dialog.confirmButton.findColour (juce::TextButton::textColourOnId), juce::Colour (c.outline));
        EXPECT_EQ (dialog.cancelButton.getButtonText(), "CANCEL");
        EXPECT_LT (dialog.confirmButton.getX(), dialog.cancelButton.getX()) << "confirm on the left";

        clickButton (dialog.cancelButton);
        EXPECT_FALSE (dialog.isVisible());
    }

    EXPECT_EQ (userFolder().getChildFile ("Mine.fgprs").loadFileAsString(), before);
    EXPECT_EQ (processor.currentPreset, presetNamed (processor, "MINE", true));
    EXPECT_EQ (shown.presetsList.getSelectedRow(), rowOf (processor.currentPreset));

    // The factory preset chosen again disables both, drawn with a darkened outline.
    choosePreset (presetNamed (processor, "ASTRAL", false));
    EXPECT_FALSE (shown.saveButton.isEnabled());
    EXPECT_FALSE (shown.deleteButton.isEnabled());
    EXPECT_TRUE (coloursNear (render (shown.saveButton).getPixelAt (shown.saveButton.getWidth() / 2, 0), juce::Colour (0xff0083b1), 40));
}

TEST_F (BrowserFixture, SaveAsDialogEnablesSaveForANameReturnSubmitsAndTypingReplacesTheLastName)
{
    auto& shown = openBrowser();
    auto& dialog = shown.saveAsDialog;

    clickButton (shown.saveAsButton);
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.title.getText(), "Save preset as...");
    EXPECT_EQ (dialog.nameBox.getTextToShowWhenEmpty(), "ENTER PRESET NAME...");
    EXPECT_EQ (dialog.saveButton.getButtonText(), "SAVE");
    EXPECT_EQ (dialog.cancelButton.getButtonText(), "CANCEL");
    EXPECT_LT (dialog.saveButton.getX(), dialog.cancelButton.getX());
    EXPECT_TRUE (dialog.categoriesSelector.buttons.empty());

    // SAVE follows the name box; Return on an empty box does nothing.
    EXPECT_FALSE (dialog.saveButton.isEnabled());
    pressKey (dialog.nameBox, juce::KeyPress::returnKey);
    EXPECT_TRUE (dialog.isVisible());
    type (dialog.nameBox, "A");
    EXPECT_TRUE (dialog.saveButton.isEnabled());
    pressKey (dialog.nameBox, juce::KeyPress::backspaceKey);
    EXPECT_FALSE (dialog.saveButton.isEnabled());

    // White space alone is no name either (here with a no-break space).
    type (dialog.nameBox, juce::CharPointer_UTF8 ("  \xc2\xa0 "));
    EXPECT_FALSE (dialog.saveButton.isEnabled());
    pressKey (dialog.nameBox, juce::KeyPress::returnKey);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_FALSE (dialog.message.isVisible());
    dialog.nameBox.selectAll();
    pressKey (dialog.nameBox, juce::KeyPress::deleteKey);

    // CANCEL closes without a word to anyone.
    clickButton (dialog.cancelButton);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (userFolder().getChildFile ("A.fgprs").exists());

    // Return submits like SAVE.
    clickButton (shown.saveAsButton);
    type (dialog.nameBox, "First Take");
    pressKey (dialog.nameBox, juce::KeyPress::returnKey);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (userFolder().getChildFile ("First Take.fgprs").existsAsFile());

    // Reopened, the last name is there and selected, so typing replaces it.
    clickButton (shown.saveAsButton);
    EXPECT_EQ (dialog.nameBox.getText(), "First Take");
    EXPECT_EQ (dialog.nameBox.getHighlightedRegion(), juce::Range<int> (0, 10));
    type (dialog.nameBox, "Second");
    EXPECT_EQ (dialog.nameBox.getText(), "Second");
    clickButton (dialog.saveButton);
    EXPECT_TRUE (userFolder().getChildFile ("Second.fgprs").existsAsFile());
}

// Escape declines whatever a dialog asks, from the child that has the keyboard when it opens, as
// CANCEL does: nothing is written or deleted, and a declined overwrite goes back to the name.
TEST_F (BrowserFixture, EscapeInADialogIsItsCancel)
{
    const auto mine = userFolder().getChildFile ("Mine.fgprs");
    writeFile (mine, presetDocument ({ { "DryWet", "11" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();
    choosePreset (userPresetOf (mine));
    setPlainValue (FP::dryWet, 66.0f);

    const auto saved = mine.loadFileAsString();
    const auto files = filesAtHome();
    auto& question = shown.confirmDialog;
    auto& nameDialog = shown.saveAsDialog;

    const struct
    {
        const char* what;
        std::function<void()> open;
        juce::Component& focused; // the child that takes the keyboard as the dialog opens
        Dialog& escaped;
        Dialog* backTo;
    } cases[] = {
        { "SAVE AS...", [&] { clickButton (shown.saveAsButton); type (nameDialog.nameBox, "Unsaved"); }, nameDialog.nameBox, nameDialog, nullptr },
        { "SAVE", [&] { clickButton (shown.saveButton); }, question.confirmButton, question, nullptr },
        { "DELETE", [&] { clickButton (shown.deleteButton); }, question.confirmButton, question, nullptr },
        { "SAVE AS... onto MINE", [&] { saveAs ("Mine"); }, question.confirmButton, question, &nameDialog },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.open();
        ASSERT_TRUE (c.escaped.isVisible());

        pressKeyWithin (c.focused, juce::KeyPress::escapeKey);
        EXPECT_FALSE (c.escaped.isVisible());
        EXPECT_EQ (c.backTo != nullptr && c.backTo->isVisible(), c.backTo != nullptr);
        if (c.backTo != nullptr)
            clickButton (nameDialog.cancelButton);

        EXPECT_EQ (mine.loadFileAsString(), saved);
        EXPECT_EQ (filesAtHome(), files);
        EXPECT_EQ (processor.currentPreset, userPresetOf (mine));
    }

    // A key other than Escape leaves the question open.
    clickButton (shown.deleteButton);
    pressKeyWithin (question.confirmButton, 'x');
    EXPECT_TRUE (question.isVisible());
}

// Another group's presets are shown from the top of the list, not at the last group's scroll
// position; when the current preset is in the group, the list scrolls no further than needed to
// show its row.
TEST_F (BrowserFixture, AnotherGroupOpensAtItsTopOrJustFarEnoughToShowTheCurrentPreset)
{
    for (const auto* name : { "Zone 1", "Zone 2", "Zone 3" })
        writeFile (userFolder().getChildFile (juce::String (name) + ".fgprs"), presetDocument ({ { "DryWet", "10" } }));
    processor.loadUserPresets();
    auto& shown = openBrowser();
    auto& list = shown.presetsList;
    auto& view = *list.getViewport();

    const int rowHeight = list.getRowHeight();

    const struct
    {
        const char* current;
        bool user;
        int allScrolledToRow; // the row of ALL at the top of the list before the switch
        int factoryRow;       // the current preset's row in FACTORY
    } cases[] = {
        { "4BARS", false, 1, 0 },
        { "CHORUSED", false, 1, 5 },     // within the first screen
        { "ZONE 3", true, 1000, -1 },    // not in FACTORY; ALL scrolled to its bottom
        { "WIDTH & CLARITY", false, 0, 25 }, // the last row
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        clickRow (shown.groupsList, 0);
        choosePreset (presetNamed (processor, c.current, c.user));
        view.setViewPosition (0, c.allScrolledToRow * rowHeight);
        ASSERT_EQ (view.getViewPositionY() > 0, c.allScrolledToRow > 0);

        clickRow (shown.groupsList, 3);
        ASSERT_EQ (processor.selectedGroup, processor.groups[3].get());
        const int visibleHeight = view.getMaximumVisibleHeight();
        ASSERT_GT (static_cast<int> (presetRows().size()) * rowHeight, visibleHeight * 2) << "FACTORY scrolls";
        ASSERT_EQ (rowOf (processor.currentPreset), c.factoryRow);
        EXPECT_EQ (list.getSelectedRow(), c.factoryRow);

        EXPECT_EQ (view.getViewPositionY(), std::max (0, (c.factoryRow + 1) * rowHeight - visibleHeight));
        if (c.factoryRow >= 0)
        {
            EXPECT_GE (c.factoryRow * rowHeight, view.getViewPositionY()) << "the current preset's row is in view";
            EXPECT_LE ((c.factoryRow + 1) * rowHeight, view.getViewPositionY() + visibleHeight);
        }
    }
}

TEST_F (BrowserFixture, ShownAgainTheBrowserShowsTheCurrentPreset)
{
    auto& shown = openBrowser();
    auto& list = shown.presetsList;
    auto& view = *list.getViewport();
    const int rowHeight = list.getRowHeight();

    // The list scrolled away from the current preset before the browser was closed; meanwhile
    // the header's arrows may have chosen another.
    const struct
    {
        int scrolledTo;        // pixels
        int arrow;             // -1 back, 0 none, 1 forward
        const char* current;
    } cases[] = {
        { 1000, 0, "4BARS" },
        { 0, -1, "WIDTH & CLARITY" }, // back past the start
        { 0, 0, "WIDTH & CLARITY" },
        { 1000, 1, "4BARS" },         // forward past the end
        { 1000, 1, "ASTRAL" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        view.setViewPosition (0, c.scrolledTo);
        shown.setVisible (false);
        if (c.arrow != 0)
        {
            auto& arrow = c.arrow < 0 ? header().previousArrow : header().nextArrow;
            click (arrow, arrow.getLocalBounds().getCentre());
        }
        ASSERT_EQ (processor.currentPreset->name, c.current);

        shown.setVisible (true);
        const int row = rowOf (processor.currentPreset);
        EXPECT_EQ (list.getSelectedRow(), row);
        EXPECT_GE (row * rowHeight, view.getViewPositionY()) << "the current preset's row is in view";
        EXPECT_LE ((row + 1) * rowHeight, view.getViewPositionY() + view.getMaximumVisibleHeight());
    }
}

TEST_F (BrowserFixture, DoneAndAClickBesideThePanelCloseTheBrowser)
{
    auto& shown = openBrowser();
    clickButton (shown.doneButton);
    EXPECT_FALSE (shown.isVisible());

    shown.setVisible (true);
    click (shown, { 5, shown.getHeight() / 2 });
    EXPECT_FALSE (shown.isVisible());

    // A click inside the panel that hits no child keeps it open.
    shown.setVisible (true);
    click (shown, { shown.panel.getX() + 2, shown.panel.getBottom() - 2 });
    EXPECT_TRUE (shown.isVisible());
}
