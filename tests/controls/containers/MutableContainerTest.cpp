/*
 * Tests MutableContainer, a composite control over three product parameters that starts with eight
 * hidden sub-controls, stacks the rows it is given by weight, and labels and dims those rows from
 * a mode table. The fixture owns a one-mode table "Volume" that points at three row descriptions
 * and their ranges held as fields. placeComposite puts a container on the product, hands it that
 * table and three rows, shows them and snapshots. Host value changes wait until applyPendingUpdate
 * runs, and the tests then read each row's fixed text, its dimmed flag and the editor calls the
 * delegate recorded on right clicks.
 */
#include "TestParameterTree.h"

#include "controls/containers/MutableContainer.h"

#include "engine/dsp/ParameterConverters.h"

using TP = TestParameter::Index;

class MutableContainerTest : public TestTreeFixture
{
protected:
    // 200 x 400 over three 0..1 levels. The mode "Volume" shows a percentage on row 0, a switch
    // on row 1 that dims row 2, and a time on row 2 through a cubic converter.
    MutableContainerTest()
    {
        // The table keeps pointers to the description fields below, so it is only good while this
        // fixture lives.
        table = { { "Volume", { &volume, &toggle, &time } } };
    }

    MutableContainer& placeComposite()
    {
        auto& composite = placeOnProduct (std::make_unique<MutableContainer> (productParameters ({ TP::levelA, TP::levelB, TP::levelC }), "Mutable"),
                                           { 0, 0, 200, 400 });
        composite.modeTable = &table;
        // Weights 1, 2 and 1 share the 400-pixel height by quarters, giving 100, 200 and 100
        // pixels from the top.
        composite.rows = { { composite.slider1.get(), 1.0f }, { composite.onOff.get(), 2.0f }, { composite.knob3.get(), 1.0f } };

        // Sub-controls start hidden, so only the rows chosen here are shown.
        for (const auto& row : composite.rows)
            row.control->setVisible (true);

        snapshot (composite);
        return composite;
    }

    // The two nullptr converters make the percentage linear: 0.25 of 0..100 reads 25.0%.
    MutableValueRange percent { 0.0f, 0.0f, 100.0f, "%", nullptr, nullptr, -1 };
    // The last number links a row: -1 links none, while the switch's 2 is the row it dims when
    // off.
    MutableValueRange switchRange { 1.0f, 0.0f, 1.0f, "", nullptr, nullptr, 2 };
    // The cubic converter maps a proportion of 0.5 to 0.5^3 = 0.125 of 1000, which is 125 ms.
    MutableValueRange milliseconds { 10.0f, 0.0f, 1000.0f, "ms", cubicFrom0to1, cubicTo0to1, -1 };
    MutableRowDescription volume { "Volume", &percent };
    MutableRowDescription toggle { "Switch", &switchRange };
    MutableRowDescription time { "Time", &milliseconds };
    MutableModeTable table;
};

TEST_F (MutableContainerTest, EightHiddenSubControlsAndRowsStackedByWeight)
{
    // Built but never placed, so this shows the state before any rows are set.
    MutableContainer bare (productParameters ({ TP::levelA, TP::levelB, TP::levelC }), "Bare");
    EXPECT_FALSE (bare.showTitle);
    ASSERT_EQ (bare.subControls().size(), 8u);
    for (auto* control : bare.subControls())
        EXPECT_FALSE (control->isVisible());

    EXPECT_EQ (bare.scaleChoice->buttons.size(), 3u);
    EXPECT_TRUE (bare.scaleChoice->normalisedValues);
    EXPECT_EQ (bare.knob2->parameter, productParameter (TP::levelB));

    auto& composite = placeComposite();
    // The first quarter of 400 is 100 high, the switch's double weight takes 200 from y 100, and
    // the last quarter starts at 300.
    EXPECT_EQ (composite.slider1->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_EQ (composite.onOff->getBounds(), juce::Rectangle<int> (0, 100, 200, 200));
    EXPECT_EQ (composite.knob3->getBounds(), juce::Rectangle<int> (0, 300, 200, 100));
}

TEST_F (MutableContainerTest, AppliedUpdatesLabelAndDimTheRows)
{
    auto& composite = placeComposite();

    // Only levelA and levelC change here, so only the percentage and time rows get text.
    setProductValue (TP::levelA, 0.25f);
    setProductValue (TP::levelC, 0.5f);
    EXPECT_EQ (composite.slider1->lookAndFeel.fixedText, "") << "nothing shows before the owner applies";

    composite.applyPendingUpdate();
    EXPECT_EQ (composite.slider1->lookAndFeel.fixedText, "25.0%");
    EXPECT_EQ (composite.knob3->lookAndFeel.fixedText, "125.0ms") << "through the range's converter";

    // Switching levelB off must dim the time row that the switch row links to.
    setProductValue (TP::levelB, 0.0f);
    composite.applyPendingUpdate();
    EXPECT_TRUE (composite.knob3->dimmed) << "a switch row at 0 dims its linked row";
    EXPECT_EQ (composite.onOff->button->getToggleState(), false);

    setProductValue (TP::levelB, 0.7f);
    composite.applyPendingUpdate();
    EXPECT_FALSE (composite.knob3->dimmed);
}

TEST_F (MutableContainerTest, EachParameterKeepsOnlyItsLatestValue)
{
    auto& composite = placeComposite();

    // Three writes to one parameter before an apply leave a single pending value, the last one.
    for (float value : { 0.1f, 0.2f, 0.3f })
        setProductValue (TP::levelA, value);

    composite.applyPendingUpdate();
    EXPECT_EQ (composite.slider1->lookAndFeel.fixedText, "30.0%");

    // The text is overwritten by hand, so a second apply that rewrote it would show.
    composite.slider1->lookAndFeel.fixedText = "unchanged";
    composite.applyPendingUpdate();
    EXPECT_EQ (composite.slider1->lookAndFeel.fixedText, "unchanged") << "an update applies once";
}

TEST_F (MutableContainerTest, UpdatesWithoutARowAreDropped)
{
    auto& composite = placeComposite();
    // Dropping the third row leaves levelC with no row to show it.
    composite.rows.resize (2);

    setProductValue (TP::levelC, 0.5f);
    composite.applyPendingUpdate();

    // Putting the row back after the apply shows nothing, so the update was thrown away, not kept
    // for later.
    composite.rows.push_back ({ composite.knob3.get(), 1.0f });
    composite.applyPendingUpdate();
    EXPECT_EQ (composite.knob3->lookAndFeel.fixedText, "");
}

// A missing mode table, an unknown mode, too few row descriptions, a description without a range
// or weights that sum to nothing make updates wait and right clicks offer nothing; nothing breaks.
TEST_F (MutableContainerTest, AnIncompleteSetUpDoesNothing)
{
    auto& composite = placeComposite();
    const MutableModeTable shortTable { { "Volume", { &volume } } };
    MutableRowDescription noRange { "Nothing", nullptr };
    const MutableModeTable rangeless { { "Volume", { &noRange, &noRange, &noRange } } };

    // The first four cases stop the update until the set-up is whole again. The two weight cases
    // still apply the text, but a right click then finds no row to offer.
    const struct { const char* what; const MutableModeTable* table; const char* mode; float weight; bool updateWaits; } cases[] = {
        { "no mode table", nullptr, "Volume", 1.0f, true },
        { "an unknown mode", &table, "Pitch", 1.0f, true },
        { "too few row descriptions", &shortTable, "Volume", 1.0f, true },
        { "descriptions without ranges", &rangeless, "Volume", 1.0f, true },
        { "weights summing to zero", &table, "Volume", 0.0f, false },
        { "weights summing to less than zero", &table, "Volume", -1.0f, false },
    };

    for (const auto& k : cases)
    {
        composite.modeTable = k.table;
        composite.modeName = k.mode;
        for (auto& row : composite.rows)
            row.weight = k.weight;

        delegate.calls.clear();
        composite.knob3->lookAndFeel.fixedText = {};
        setProductValue (TP::levelC, 0.5f);
        composite.applyPendingUpdate();
        snapshot (composite);
        // y 350 lies in the time row's band from 300 to 400 when the weights are 1, 2, 1.
        click (composite, { 100, 350 }, true);

        EXPECT_EQ (composite.knob3->lookAndFeel.fixedText, k.updateWaits ? "" : "125.0ms") << k.what;
        EXPECT_TRUE (delegate.calls.empty()) << k.what;

        // Complete again, a waiting update shows.
        composite.modeTable = &table;
        composite.modeName = "Volume";
        // The weights are put back as well, because the loop overwrote them.
        composite.rows = { { composite.slider1.get(), 1.0f }, { composite.onOff.get(), 2.0f }, { composite.knob3.get(), 1.0f } };
        composite.applyPendingUpdate();
        EXPECT_EQ (composite.knob3->lookAndFeel.fixedText, "125.0ms") << k.what;
        // levelC moves off 0.5 and is applied, so the next case's write of 0.5 starts from a value
        // that differs and no update is left pending.
        setProductValue (TP::levelC, 0.25f);
        composite.applyPendingUpdate();
    }
}

TEST_F (MutableContainerTest, RightClickOffersTheRowInItsCustomRange)
{
    auto& composite = placeComposite();

    // y 299 is the last pixel of the switch row, which covers 100 to 299, so the band edge is
    // checked too.
    const struct { int y; const char* name; int parameter; const MutableValueRange* range; } cases[] = {
        { 50, "Volume", TP::levelA, &percent },
        { 150, "Switch", TP::levelB, &switchRange },
        { 299, "Switch", TP::levelB, &switchRange },
        { 350, "Time", TP::levelC, &milliseconds },
    };

    for (const auto& k : cases)
    {
        delegate.calls.clear();
        click (composite, { 100, k.y }, true);

        ASSERT_EQ (delegate.calls.size(), 1u) << k.y;
        ASSERT_EQ (delegate.calls[0].size(), 1u);
        const auto& entry = delegate.calls[0][0];
        EXPECT_EQ (entry.displayName, k.name);
        EXPECT_EQ (entry.parameter, productParameter (k.parameter));
        EXPECT_TRUE (entry.useCustomRange);
        EXPECT_EQ (entry.customDefault, k.range->customDefault);
        EXPECT_EQ (entry.unitText, k.range->unitText);
        EXPECT_EQ (entry.rangeStart, k.range->rangeStart);
        EXPECT_EQ (entry.rangeEnd, k.range->rangeEnd);
        EXPECT_EQ (entry.toProportion, k.range->toProportion);
        EXPECT_EQ (entry.fromProportion, k.range->fromProportion);
    }

    // Both values still read 0.25, so the right clicks wrote nothing.
    EXPECT_EQ (productValue (TP::levelB), 0.25f) << "the right click on the toggle switched nothing";
    EXPECT_EQ (productValue (TP::levelA), 0.25f);
}

TEST_F (MutableContainerTest, TheScaleChoiceWritesHalves)
{
    auto& composite = placeComposite();
    for (auto* control : composite.subControls())
        control->setVisible (false);

    // As the only row, the scale choice fills the whole height.
    composite.rows = { { composite.scaleChoice.get(), 1.0f } };
    composite.scaleChoice->setVisible (true);
    snapshot (composite);

    // Three buttons split the normalised range in steps of 0.5, so button 1 writes 0.5 and button
    // 2 writes 1.0.
    click (*composite.scaleChoice->buttons[1], { 5, 5 });
    EXPECT_EQ (productValue (TP::levelB), 0.5f) << "Major";
    click (*composite.scaleChoice->buttons[2], { 5, 5 });
    EXPECT_EQ (productValue (TP::levelB), 1.0f) << "Minor";
}

TEST_F (MutableContainerTest, TheColourReachesEverySubControl)
{
    auto& composite = placeComposite();
    composite.setColour (juce::Colour (0xff54bd61));

    // setColour must reach all eight sub-controls, including the hidden ones.
    for (auto* control : composite.subControls())
        EXPECT_EQ (control->colour.getARGB(), 0xff54bd61u);
}
