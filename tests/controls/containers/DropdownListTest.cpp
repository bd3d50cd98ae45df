/*
 * Tests a list control over one parameter of the test tree: how item labels are split and laid
 * out, how values map to items, how the arrows step and wrap, dimming, right clicks and a
 * parameter without a host parameter. Parameter changes are shown only when applyPendingUpdate is
 * called, while clicks and menu choices write the parameter at once. Showing a value must never
 * cause the combo box to write one back.
 */
#include "TestParameterTree.h"

#include "controls/containers/DropdownListContainer.h"

using TP = TestParameter::Index;

class DropdownListTest : public TestTreeFixture
{
protected:
    // 300 x 100 under a 33-pixel title.
    DropdownListContainer& placeList (int index, std::vector<std::string> labels)
    {
        // The control fills 300 x 100 with a 33-pixel title, leaving 67 pixels for the list.
        return placeOnProduct (std::make_unique<DropdownListContainer> (productParameter (index), "Mode", labels), { 0, 0, 300, 100 });
    }
};

TEST_F (DropdownListTest, ItemsAndLayout)
{
    // Each capital after a label's first character gets a space before it, so "LFOSyncModeA"
    // becomes "L F O Sync Mode A".
    auto& list = placeList (TP::choice, { "Low", "MidRange", "LFOSyncModeA" });

    ASSERT_EQ (list.items.size(), 3);
    EXPECT_EQ (list.items[1], "Mid Range");
    EXPECT_EQ (list.items[2], "L F O Sync Mode A");
    EXPECT_EQ (list.comboBox->getItemText (1), "Mid Range");
    // Combo box ids are item indices plus one, since id 0 means no selection.
    EXPECT_EQ (list.comboBox->getItemId (2), 3);

    // Arrows min (0.18 W, 0.9 (H - T)) = 54 wide.
    EXPECT_EQ (list.previousButton->getBounds(), juce::Rectangle<int> (2, 35, 54, 67));
    // With W = 300 and H - T = 67, 0.18 W = 54 and 0.9 * 67 = 60.3, so arrows are 54 wide; the
    // next arrow starts at 300 - 54 = 246.
    EXPECT_EQ (list.nextButton->getBounds(), juce::Rectangle<int> (246, 35, 54, 67));
    // The item label fills the 188 pixels between the arrows, from x = 56 to 244.
    EXPECT_EQ (list.itemLabel->getBounds(), juce::Rectangle<int> (56, 33, 188, 65));
    EXPECT_EQ (list.comboBox->getBounds(), juce::Rectangle<int> (0, 33, 300, 67));
    EXPECT_NEAR (list.itemLabel->getFont().getHeight(), 29.7f, 0.01f);
}

TEST_F (DropdownListTest, ChangesShowWhenTheOwnerAppliesThem)
{
    auto& list = placeList (TP::choice, { "Low", "Mid", "High" });

    // The attach value is 1, but it appears only after applyPendingUpdate.
    EXPECT_EQ (list.itemLabel->getText(), "") << "nothing shows before the owner applies the attach value";
    EXPECT_EQ (list.comboBox->getSelectedId(), 0);

    list.applyPendingUpdate();
    EXPECT_EQ (list.itemLabel->getText(), "Mid");
    EXPECT_EQ (list.comboBox->getSelectedId(), 2);

    // A new value likewise waits for the next applyPendingUpdate.
    setProductValue (TP::choice, 2.0f);
    EXPECT_EQ (list.itemLabel->getText(), "Mid");
    list.applyPendingUpdate();
    EXPECT_EQ (list.itemLabel->getText(), "High");

    // A choice from the menu sets the parameter.
    list.comboBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (productValue (TP::choice), 0.0f);
}

TEST_F (DropdownListTest, ValuesPickTheNearestItemOrNone)
{
    // The gain parameter can hold values with no matching item, unlike the choice parameter.
    auto& list = placeList (TP::gain, { "A", "B", "C", "D" });

    // A value is rounded half away from zero to an item index: 2.5 goes to 3 ("D", id 4) and -0.5
    // to -1, which has no item, so nothing is shown and id 0 is selected.
    const struct { float value; const char* shown; int selectedId; } cases[] = {
        { 2.5f, "D", 4 },    // halves round away from zero
        { 1.49f, "B", 2 },
        { 0.0f, "A", 1 },
        { 5.0f, "", 0 },     // no item
        { -0.5f, "", 0 },    // rounds to -1
    };

    for (const auto& k : cases)
    {
        setProductValue (TP::gain, k.value);
        list.applyPendingUpdate();
        EXPECT_EQ (list.itemLabel->getText(), k.shown) << k.value;
        EXPECT_EQ (list.comboBox->getSelectedId(), k.selectedId) << k.value;
    }
}

TEST_F (DropdownListTest, ArrowsStepAndWrap)
{
    // The attach value 1 has not been applied, yet "next" steps from it to 2.
    auto& list = placeList (TP::choice, { "Low", "Mid", "High" });

    // The arrows step from the value received, applied or not.
    click (*list.nextButton, { 20, 20 });
    EXPECT_EQ (productValue (TP::choice), 2.0f);

    // Stepping wraps at both ends of the three items.
    const struct { float from; bool next; float expected; } cases[] = {
        { 0.0f, false, 2.0f }, // "previous" on the first item selects the last
        { 2.0f, true, 0.0f },  // "next" on the last selects the first
        { 1.0f, false, 0.0f },
        { 1.0f, true, 2.0f },
    };

    for (const auto& k : cases)
    {
        setProductValue (TP::choice, k.from);
        click (k.next ? *list.nextButton : *list.previousButton, { 20, 20 });
        EXPECT_EQ (productValue (TP::choice), k.expected) << k.from << (k.next ? " next" : " previous");
    }

    // With no items "previous" assigns -1 and "next" 0.
    auto& empty = placeList (TP::gain, {});
    click (*empty.previousButton, { 20, 20 });
    EXPECT_EQ (productValue (TP::gain), -1.0f);
    setProductValue (TP::gain, 3.0f);
    click (*empty.nextButton, { 20, 20 });
    EXPECT_EQ (productValue (TP::gain), 0.0f);
}

// Showing a value never writes one: JUCE's asynchronous combo-box notification would otherwise
// write the shown index back later, after newer values, or -1 for a value without an item.
TEST_F (DropdownListTest, ShowingAValueWritesNothingBack)
{
    auto& list = placeList (TP::gain, { "A", "B", "C" });

    setProductValue (TP::gain, 5.0f);
    list.applyPendingUpdate();
    // drainMessages runs the pending asynchronous messages, which is where any combo box
    // write-back would land.
    drainMessages();
    EXPECT_EQ (productValue (TP::gain), 5.0f) << "a value without an item stays";

    setProductValue (TP::gain, 1.0f);
    list.applyPendingUpdate();
    setProductValue (TP::gain, 2.0f);
    drainMessages();
    // Value 1 is shown, then 2 arrives before the messages run; 2 must survive.
    EXPECT_EQ (productValue (TP::gain), 2.0f) << "a newer value is not overwritten by the one shown";
}

TEST_F (DropdownListTest, DimmingChangesOnlyTheColoursAlpha)
{
    auto& list = placeList (TP::choice, { "Low", "Mid", "High" });
    list.setColour (juce::Colour (0xffff6759));

    EXPECT_EQ (list.lookAndFeel.menuColour.getARGB(), 0xffff6759u);
    EXPECT_EQ (list.itemLabel->findColour (juce::Label::textColourId).getARGB(), 0xffff6759u);
    EXPECT_EQ (list.nextButton->arrowColour.getARGB(), 0xffff6759u);

    // Dimming sets alpha 0x66 on the menu, label and arrow colours while the stored colour keeps
    // full alpha, so undimming restores it.
    list.setDimmed (true);
    EXPECT_EQ (list.lookAndFeel.menuColour.getARGB(), 0x66ff6759u);
    EXPECT_EQ (list.itemLabel->findColour (juce::Label::textColourId).getARGB(), 0x66ff6759u);
    EXPECT_EQ (list.previousButton->arrowColour.getARGB(), 0x66ff6759u);
    EXPECT_EQ (list.colour.getARGB(), 0xffff6759u);

    list.setDimmed (false);
    EXPECT_EQ (list.previousButton->arrowColour.getARGB(), 0xffff6759u);

    // The arrow's middle (5 pixels in, centred) is filled with the colour.
    EXPECT_TRUE (coloursNear (pixel (list, 2 + 5 + 28, 35 + 33), juce::Colour (0xffff6759), 12));
}

TEST_F (DropdownListTest, RightClickOpensTheEditorAndStepsNothing)
{
    auto& list = placeList (TP::choice, { "Low", "Mid", "High" });

    // Right clicks on an arrow and on the combo box each open the editor once, and neither steps
    // the value away from 1.
    click (*list.nextButton, { 20, 20 }, true);
    click (*list.comboBox, { 150, 30 }, true);

    EXPECT_EQ (productValue (TP::choice), 1.0f);
    ASSERT_EQ (delegate.calls.size(), 2u);
    // The listed name is the control's title in capitals.
    EXPECT_EQ (delegate.calls[0][0].displayName, "MODE");
    EXPECT_EQ (delegate.calls[0][0].parameter, productParameter (TP::choice));
}

TEST_F (DropdownListTest, WithoutAHostParameterTheListStaysInert)
{
    auto& list = placeList (TP::meter, { "Low", "Mid" });
    // The meter parameter has no host parameter, so neither updates, arrows nor menu choices
    // change what is shown.
    EXPECT_EQ (list.hostParameter, nullptr);

    list.applyPendingUpdate();
    click (*list.nextButton, { 20, 20 });
    list.comboBox->setSelectedId (2, juce::sendNotificationSync);
    list.applyPendingUpdate();
    EXPECT_EQ (list.itemLabel->getText(), "");
}
