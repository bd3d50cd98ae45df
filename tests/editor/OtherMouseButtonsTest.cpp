// Right and middle clicks on the editor's buttons, list rows and stars: only the left button acts.
// A right click changes nothing (on a control of a host parameter it opens the value panel); a
// middle click changes nothing anywhere.

#include "tests/editor/browser/BrowserFixture.h"
#include "LinkRecorder.h"

#include "controls/containers/RadioContainer.h"
#include "editor/overlays/ControlEditorOverlay.h"
#include "editor/PageSelector.h"

#include <tuple>

using FP = FlangerParameter::Index;

namespace
{
    // Each place a click can land on: reach brings one on screen and returns where to click. The
    // places table lists each of them once.
    enum class Place
    {
        presetRow,
        favouriteStar,
        groupRow,
        browserSave,
        browserSaveAs,
        browserDelete,
        browserDone,
        deleteQuestionDelete,
        deleteQuestionCancel,
        overwriteQuestionSave,
        overwriteQuestionCancel,
        saveAsSave,
        saveAsCancel,
        overwriteConfirmationSave,
        overwriteConfirmationCancel,
        categoryToggle,
        saveAsCategoryToggle,
        aboutLogo,
        aboutLink,
        pageSelector,
        shapeButton,
        valuePanelOk,
        valuePanelDefault,
    };

    // One row of the test table: a place, its printable name and what the right and left buttons
    // are expected to do there.
    struct PlaceCase
    {
        Place place;
        // caseName joins this with the button's name to form the test's name, such as
        // ShapeButton_Right. PrintTo also writes it when a case fails.
        const char* name;
        bool rightOpensValuePanel; // a control of a host parameter
        bool leftActs;             // the about panel's logo does nothing, whatever the button
    };

    // The 23 places. Crossed with the two buttons at instantiation, they give 46 cases. Only the
    // shape button opens a value panel on a right click. Only the about logo skips the closing
    // left-button check.
    const PlaceCase places[] = {
        { Place::presetRow, "PresetRow", false, true },
        { Place::favouriteStar, "FavouriteStar", false, true },
        { Place::groupRow, "GroupRow", false, true },
        { Place::browserSave, "BrowserSave", false, true },
        { Place::browserSaveAs, "BrowserSaveAs", false, true },
        { Place::browserDelete, "BrowserDelete", false, true },
        { Place::browserDone, "BrowserDone", false, true },
        { Place::deleteQuestionDelete, "DeleteQuestionDelete", false, true },
        { Place::deleteQuestionCancel, "DeleteQuestionCancel", false, true },
        { Place::overwriteQuestionSave, "OverwriteQuestionSave", false, true },
        { Place::overwriteQuestionCancel, "OverwriteQuestionCancel", false, true },
        { Place::saveAsSave, "SaveAsSave", false, true },
        { Place::saveAsCancel, "SaveAsCancel", false, true },
        { Place::overwriteConfirmationSave, "OverwriteConfirmationSave", false, true },
        { Place::overwriteConfirmationCancel, "OverwriteConfirmationCancel", false, true },
        { Place::categoryToggle, "CategoryToggle", false, true },
        { Place::saveAsCategoryToggle, "SaveAsCategoryToggle", false, true },
        { Place::aboutLogo, "AboutLogo", false, false },
        { Place::aboutLink, "AboutLink", false, true },
        { Place::pageSelector, "PageSelector", false, true },
        { Place::shapeButton, "ShapeButton", true, true },
        { Place::valuePanelOk, "ValuePanelOk", false, true },
        { Place::valuePanelDefault, "ValuePanelDefault", false, true },
    };

    // A mouse button other than the left: the modifier flag clickWith presses, and a name for the
    // test's name.
    struct OtherButton
    {
        juce::ModifierKeys::Flags flag;
        const char* name;
    };

    // GoogleTest looks these up to print a failing case's parameters by name instead of as raw
    // bytes.
    void PrintTo (const PlaceCase& c, std::ostream* os) { *os << c.name; }
    void PrintTo (const OtherButton& b, std::ostream* os) { *os << b.name; }

    const OtherButton rightButton { juce::ModifierKeys::rightButtonModifier, "Right" };
    const OtherButton middleButton { juce::ModifierKeys::middleButtonModifier, "Middle" };

    // A component and a point in that component's own coordinates. A null component means reach
    // could not find the place, and the test's first assertion fails.
    struct Target
    {
        juce::Component* component = nullptr;
        juce::Point<int> at;
    };

    // The centre of the local bounds: a 40 by 20 button is clicked at (20, 10).
    Target centreOf (juce::Component& component) { return { &component, component.getLocalBounds().getCentre() }; }

    // The flanger's editor with its browser shown and a user preset current and edited, so SAVE
    // and DELETE act and an overwrite would change the file; beside it, in the same window, a
    // browser of a design that names categories (the flanger's names none).
    class OtherMouseButtonsTest : public StandaloneBrowserFixture,
                                  public ::testing::WithParamInterface<std::tuple<PlaceCase, OtherButton>>
    {
    protected:
        // The category names given to the side browser. The toggle places click switch number 1,
        // so the fixture needs at least two switches.
        OtherMouseButtonsTest() : StandaloneBrowserFixture ({ "bass", "lead" }) {}

        void SetUp() override
        {
            // A user preset with DryWet at 10 is loaded and made current, then DryWet is moved to
            // 70. A SAVE would now rewrite Mine.fgprs with new contents, and the file hash in
            // state would show it.
            writeFile (userFolder().getChildFile ("Mine.fgprs"), presetDocument ({ { "DryWet", "10" } }));
            processor.loadUserPresets();
            openBrowser();
            choosePreset (presetNamed (processor, "MINE", true));
            setPlainValue (FP::dryWet, 70.0f);
            // Delivers pending messages and runs the editor's timer once, so the shown name and
            // lists match the edited preset before any state is taken.
            drainMessages();
            editor->timerCallback();
        }

        // Brings the place on screen, as a user reaches it, and returns where to click.
        Target reach (Place place)
        {
            auto& shown = browser();
            // A preset other than the current one, so clicking its row or its star would change
            // the current preset or the marks.
            auto* astral = presetNamed (processor, "ASTRAL", false);

            // Scrolls first so the row exists and getRowPosition gives its on-screen area. It then
            // clicks two thirds across: a row at x 0 and 300 wide is clicked at x 200, at its
            // vertical centre.
            const auto rowTarget = [] (juce::ListBox& list, int row)
            {
                list.scrollToEnsureRowIsOnscreen (row);
                const auto area = list.getRowPosition (row, true);
                return Target { &list, { area.getX() + area.getWidth() * 2 / 3, area.getCentreY() } };
            };

            // Hides the browser so the knob is reachable, and moves delay time off its default so
            // DEFAULT would act. After the click opens the first panel, it types 8 without
            // notifying, so OK has a new value to apply.
            const auto openValuePanel = [this, &shown]() -> ControlEditorParameter&
            {
                shown.setVisible (false);
                setPlainValue (FP::delayTime, 5.0f); // not the default
                auto& knob = controlOf (FP::delayTime);
                click (knob, knob.getLocalBounds().getCentre(), true);
                auto& panel = *editor->controlEditorOverlay->panels[0];
                panel.valueBox.setText ("8", false);
                return panel;
            };

            // Save As under the name of the existing user preset, so saving leads to the overwrite
            // question instead of writing a file.
            const auto askToOverwrite = [this, &shown]
            {
                clickButton (shown.saveAsButton);
                type (shown.saveAsDialog.nameBox, "Mine");
                clickButton (shown.saveAsDialog.saveButton);
            };

            // Each case first clicks or types its way into the dialog or panel the place lives in,
            // as a user would, then returns the button to test.
            switch (place)
            {
                case Place::presetRow:
                    return rowTarget (shown.presetsList, rowOf (astral));

                case Place::favouriteStar:
                {
                    shown.presetsList.scrollToEnsureRowIsOnscreen (rowOf (astral));
                    auto* item = dynamic_cast<BrowserListBoxItem*> (shown.presetsList.getComponentForRowNumber (rowOf (astral)));
                    // An empty Target if the row's component is not a BrowserListBoxItem, which
                    // the test's null check then rejects.
                    return item != nullptr ? centreOf (item->iconButton) : Target {};
                }

                case Place::groupRow: return rowTarget (shown.groupsList, 2);
                case Place::browserSave: return centreOf (shown.saveButton);
                case Place::browserSaveAs: return centreOf (shown.saveAsButton);
                case Place::browserDelete: return centreOf (shown.deleteButton);
                case Place::browserDone: return centreOf (shown.doneButton);

                case Place::deleteQuestionDelete:
                case Place::deleteQuestionCancel:
                    // DELETE on the current user preset opens the confirmation dialog whose two
                    // buttons are the targets here.
                    clickButton (shown.deleteButton);
                    return centreOf (place == Place::deleteQuestionDelete ? shown.confirmDialog.confirmButton
                                                                          : shown.confirmDialog.cancelButton);

                case Place::overwriteQuestionSave:
                case Place::overwriteQuestionCancel:
                    // SAVE on the edited user preset asks whether to overwrite it.
                    clickButton (shown.saveButton);
                    return centreOf (place == Place::overwriteQuestionSave ? shown.confirmDialog.confirmButton
                                                                           : shown.confirmDialog.cancelButton);

                case Place::saveAsSave:
                case Place::saveAsCancel:
                    clickButton (shown.saveAsButton);
                    // A name no preset has, so SAVE in this dialog would add a new file.
                    type (shown.saveAsDialog.nameBox, "Fresh");
                    return centreOf (place == Place::saveAsSave ? shown.saveAsDialog.saveButton : shown.saveAsDialog.cancelButton);

                case Place::overwriteConfirmationSave:
                case Place::overwriteConfirmationCancel:
                    askToOverwrite();
                    return centreOf (place == Place::overwriteConfirmationSave ? shown.confirmDialog.confirmButton
                                                                               : shown.confirmDialog.cancelButton);

                case Place::categoryToggle:
                    // The side browser shares the window, so it is raised without taking focus to
                    // make sure nothing covers it.
                    standalone.toFront (false);
                    return centreOf (*standalone.categoriesSelector.buttons[1]);

                case Place::saveAsCategoryToggle:
                    standalone.toFront (false);
                    // The side browser's save-as dialog is shown directly, since only its category
                    // switches are tested.
                    standalone.saveAsDialog.setVisible (true);
                    return centreOf (*standalone.saveAsDialog.categoriesSelector.buttons[1]);

                case Place::aboutLogo:
                case Place::aboutLink:
                {
                    auto& about = *header().aboutOverlay;
                    clickButton (header().title);
                    // The logo and the link are different types, so the cast gives the conditional
                    // one common type.
                    return centreOf (place == Place::aboutLogo ? static_cast<juce::Component&> (about.appLogoButton) : about.siteLink);
                }

                case Place::pageSelector:
                {
                    // The flanger has one page and shows no selector: here one of two pages, over a free
                    // part of the header.
                    auto& selector = *editor->pageSelector;
                    selector.setPages ({ "MAIN", "MORE" }, 0);
                    editor->addAndMakeVisible (selector);
                    selector.setBounds (620, 4, 230, 26);
                    // Page 0 is current, so a left click on button 1 would switch pages.
                    return centreOf (*selector.buttons[1]);
                }

                case Place::shapeButton:
                {
                    // The browser covers the controls, so it is hidden first.
                    shown.setVisible (false);
                    auto* shape = dynamic_cast<RadioContainer*> (&controlOf (FP::lfoTypeA));
                    return shape != nullptr ? centreOf (*shape->buttons[1]) : Target {};
                }

                case Place::valuePanelOk: return centreOf (openValuePanel().okButton);
                case Place::valuePanelDefault: return centreOf (openValuePanel().defaultButton);
            }

            // Reached only for a value outside the enum. The null component fails the test.
            return {};
        }

        // Everything a click could change: every value, the current preset and group, the marks,
        // the files, what shows, the pages, the category switches and the lists' selections; one
        // a line, so a failure shows what changed.
        std::string state()
        {
            juce::StringArray lines;

            // Meters are left out. Every other parameter is written as its id and plain value.
            for (const auto& p : processor.getKernel().getParameters())
                if (! p->isMeter)
                    lines.add (juce::String (p->id) + " " + juce::String (plainValue (p->index)));

            const auto* current = processor.currentPreset;
            // For example "preset MINE (user)", or "preset -" when there is none.
            lines.add ("preset " + (current != nullptr ? current->name + (current->isUser ? " (user)" : "") : "-"));
            lines.add ("group " + (processor.selectedGroup != nullptr ? processor.selectedGroup->name : "-"));

            for (const auto& preset : processor.presets)
                if (preset->favourite)
                    lines.add ("favourite " + preset->name);

            // Each file is written with a hash of its contents, so an overwrite that keeps the
            // name still changes the line.
            for (const auto& file : filesAtHome())
                lines.add ("file " + file + " "
                                 + juce::String::toHexString (scopedHome.folder.getChildFile (file).loadFileAsString().hashCode64()));

            auto& shown = browser();
            lines.add ("selected group row " + juce::String (shown.groupsList.getSelectedRow()) + ", preset row "
                             + juce::String (shown.presetsList.getSelectedRow()));
            // The question's text tells a delete question from an overwrite question.
            lines.add ("question " + shown.confirmDialog.question.getText());

            const std::pair<const char*, juce::Component*> panels[] = {
                { "browser", &shown },
                { "confirmation", &shown.confirmDialog },
                { "save as", &shown.saveAsDialog },
                { "about", header().aboutOverlay.get() },
                { "page", editor->design->getPages().front() },
                { "other browser's confirmation", &standalone.confirmDialog },
                { "other browser's save as", &standalone.saveAsDialog },
            };
            for (const auto& [name, panel] : panels)
                lines.add (juce::String (name) + (panel->isVisible() ? " shows" : " hidden"));

            // For example "page 0 on off" with two pages and the first current.
            juce::String pages ("page " + juce::String (processor.selectedPage));
            for (const auto& button : editor->pageSelector->buttons)
                pages << (button->getToggleState() ? " on" : " off");
            lines.add (pages);

            for (auto* selector : { &standalone.categoriesSelector, &standalone.saveAsDialog.categoriesSelector })
            {
                // For example "categories [bass] on off": the selected names, then each switch's
                // toggle state.
                juce::String switches ("categories [" + juce::StringArray (selector->selection.data(), static_cast<int> (selector->selection.size())).joinIntoString (",") + "]");
                for (const auto& button : selector->buttons)
                    switches << (button->getToggleState() ? " on" : " off");
                lines.add (switches);
            }

            return lines.joinIntoString ("\n").toStdString();
        }
    };

    // Builds names like PresetRow_Middle. GoogleTest accepts only letters, digits and underscores,
    // and the table's names keep to those.
    std::string caseName (const ::testing::TestParamInfo<std::tuple<PlaceCase, OtherButton>>& info)
    {
        return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
    }
}

TEST_P (OtherMouseButtonsTest, ChangeNothingButAControlsRightClickOpensItsValuePanel)
{
    const auto& [c, button] = GetParam();
    // While this lives, any link a click opens is written to its log instead of reaching a real
    // browser. PATH is restored at the end of the test.
    LinkRecorder links;

    // reach may click to open a dialog, so it runs before the state is taken.
    const auto target = reach (c.place);
    ASSERT_NE (target.component, nullptr);
    ASSERT_TRUE (target.component->isShowing());
    ASSERT_TRUE (target.component->isEnabled());

    // Nothing covers the spot: the click reaches the place itself.
    auto* hit = parent.getComponentAt (parent.getLocalPoint (target.component, target.at));
    // The hit may be the target itself or one of its children.
    ASSERT_TRUE (hit == target.component || target.component->isParentOf (hit));

    auto& valuePanel = *editor->controlEditorOverlay;
    // Taken before the click, so the check below allows for the value panel cases, where the panel
    // is already open.
    const bool valuePanelShown = valuePanel.isVisible();
    const auto before = state();

    clickWith (*target.component, target.at, button.flag);
    drainMessages();
    editor->timerCallback();

    const auto after = state();
    EXPECT_EQ (after, before);
    // Waits for any shell a click started. With nothing opened, the log is never written and reads
    // as empty.
    EXPECT_EQ (links.waitForOpenedLinks(), "");
    // True only for the shape button under a right click. Every other case must leave the panel as
    // it was.
    const bool opens = c.rightOpensValuePanel && button.flag == juce::ModifierKeys::rightButtonModifier;
    EXPECT_EQ (valuePanel.isVisible(), valuePanelShown || opens);

    // The left button on the same spot acts.
    if (opens)
        valuePanel.setVisible (false);

    // Skipped for the about logo, and for a place that no longer shows.
    if (c.leftActs && target.component->isShowing())
    {
        // Read first, so the comparison below sees only links opened by the left click.
        const auto linksBefore = links.waitForOpenedLinks();
        clickWith (*target.component, target.at, juce::ModifierKeys::leftButtonModifier);
        drainMessages();
        // Any one kind of change counts: the state, a newly opened link, or the value panel
        // appearing or closing.
        EXPECT_TRUE (state() != after || links.waitForOpenedLinks() != linksBefore || valuePanel.isVisible() != valuePanelShown);
    }
}

// Combine pairs every place with both buttons. caseName names each pair.
INSTANTIATE_TEST_SUITE_P (EditorPlaces, OtherMouseButtonsTest,
                          ::testing::Combine (::testing::ValuesIn (places), ::testing::Values (rightButton, middleButton)),
                          caseName);
