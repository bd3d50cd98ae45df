#include "HostRecorder.h"
#include "ViewFixture.h"

#include "controls/views/CurveSequencerContainer.h"

#include <cmath>
#include <limits>

using VP = ViewParameter::Index;

class CurveSequencerFixture : public ViewFixture
{
protected:
    // 320 x 233: a 33-pixel title, steps 20 pixels wide and 200 high; with shapes the curve area
    // is 176 high and the footers 24.
    CurveSequencerContainer& sequencer (bool withShapes = true)
    {
        return placeOnProduct (std::make_unique<CurveSequencerContainer> (productParameter (VP::firstLevel), sequencerLinks (withShapes), "Steps"),
                          { 0, 0, 320, 233 });
    }

    float level (int step) { return productValue (VP::firstLevel + step); }
    float shape (int step) { return productValue (VP::firstShape + step); }

    static void tick (CurveSequencerContainer& view)
    {
        for (auto& step : view.steps)
            step->timerCallback();
    }

    // A grid point of step column `step` (its middle) at grid height y.
    static juce::Point<int> at (int step, int y) { return { step * 20 + 10, y }; }
};

TEST_F (CurveSequencerFixture, ShapesAndTheirFootersExistOnlyForExactlyThirtyTwoParameters)
{
    auto& withShapes = sequencer (true);
    EXPECT_EQ (withShapes.curveAreaFraction, 0.88f);
    EXPECT_EQ (withShapes.grid->getBounds(), juce::Rectangle<int> (0, 33, 320, 200));

    for (size_t i = 0; i < 16; ++i)
    {
        auto& step = *withShapes.steps[i];
        EXPECT_EQ (step.getBounds(), juce::Rectangle<int> (static_cast<int> (i) * 20, 33, 20, 200));
        EXPECT_EQ (step.levelParameter, productParameter (VP::firstLevel + static_cast<int> (i)));
        EXPECT_EQ (step.shapeParameter, productParameter (VP::firstShape + static_cast<int> (i)));
        ASSERT_NE (step.footer, nullptr);
        EXPECT_EQ (step.footer->getBounds(), juce::Rectangle<int> (0, 176, 20, 24));
    }

    // 16 parameters, or any count between 17 and 31: levels only, no footers, the whole height for
    // the curves, and entries past the levels ignored.
    auto links = sequencerLinks (true);
    links.resize (20);
    for (auto* plain : { &sequencer (false),
                         &placeOnProduct (std::make_unique<CurveSequencerContainer> (productParameter (VP::firstLevel), links, "Some"),
                                     { 0, 0, 320, 233 }) })
    {
        EXPECT_EQ (plain->curveAreaFraction, 1.0f);
        for (auto& step : plain->steps)
        {
            EXPECT_EQ (step->footer, nullptr);
            EXPECT_EQ (step->shapeParameter, nullptr);
            EXPECT_EQ (step->shapeHost, nullptr);
        }
    }
}

TEST_F (CurveSequencerFixture, DraggingOverTheCurvesDrawsTheLevelOfTheStepUnderThePointer)
{
    auto& view = sequencer();
    auto& grid = *view.grid;

    for (int i = 0; i < 16; ++i)
        setProductValue (VP::firstLevel + i, 0.5f);

    // A press alone changes nothing.
    press (grid, at (3, 20));
    release (grid, at (3, 20));
    EXPECT_EQ (level (3), 0.5f);

    const struct { juce::Point<int> to; int step; float level; } cases[] = {
        { at (3, 44), 3, 0.75f },
        { at (4, 132), 4, 0.25f },
        { at (5, -20), 5, 1.0f },     // above the grid
        { at (6, 190), 6, 0.0f },     // into the footer row
        { { -30, 88 }, 0, 0.5f },     // beyond the left edge
        { { 400, 0 }, 15, 1.0f },     // beyond the right edge
    };

    for (const auto& k : cases)
    {
        setProductValue (VP::firstLevel + k.step, k.level == 0.5f ? 0.9f : 0.5f);
        press (grid, at (7, 100));
        drag (grid, k.to);
        release (grid, k.to);
        EXPECT_NEAR (level (k.step), k.level, 1.0e-6f) << "step " << k.step;
    }

    // A fast drag sets the steps it lands on and skips the others.
    setProductValue (VP::firstLevel + 9, 0.5f);
    setProductValue (VP::firstLevel + 10, 0.5f);
    setProductValue (VP::firstLevel + 11, 0.5f);
    press (grid, at (8, 100));
    drag (grid, at (8, 44));
    drag (grid, at (11, 44));
    release (grid, at (11, 44));
    EXPECT_EQ (level (8), 0.75f);
    EXPECT_EQ (level (9), 0.5f);
    EXPECT_EQ (level (11), 0.75f);

    // The step takes the value at its next tick and the previous step ramps to it.
    tick (view);
    EXPECT_EQ (view.steps[11]->level, 0.75f);
    EXPECT_EQ (view.steps[10]->endLevel, 0.75f);
}

TEST_F (CurveSequencerFixture, EveryStepEditedByADragIsOneGesture)
{
    auto& grid = *sequencer().grid;
    for (int i = 0; i < 3; ++i)
        setProductValue (VP::firstLevel + i, 0.5f);

    HostEventRecorder first (*productHost (VP::firstLevel));
    HostEventRecorder second (*productHost (VP::firstLevel + 1));
    HostEventRecorder third (*productHost (VP::firstLevel + 2));

    press (grid, at (0, 100));
    drag (grid, at (0, 40));
    drag (grid, at (1, 30));
    drag (grid, at (0, 20));
    drag (grid, at (1, 10));
    EXPECT_EQ (first.events, "[v");
    release (grid, at (1, 10));

    EXPECT_EQ (first.events, "[v]");
    EXPECT_EQ (second.events, "[v]");
    EXPECT_EQ (third.events, "") << "a step the pointer never reached";
}

TEST_F (CurveSequencerFixture, FooterClicksCycleTheShapeAndFooterDragsCopyIt)
{
    auto& view = sequencer();
    auto& grid = *view.grid;

    for (float expected : { 1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 1.0f })
    {
        click (grid, at (2, 185));
        EXPECT_EQ (shape (2), expected);
        EXPECT_EQ (view.steps[2]->footer->shape, static_cast<int> (expected));
    }

    // Pressing step 2's footer and dragging copies its shape (1) to each step reached; releasing
    // elsewhere cycles nothing.
    for (int i = 3; i < 6; ++i)
        setProductValue (VP::firstShape + i, 4.0f);
    press (grid, at (2, 185));
    drag (grid, at (3, 190));
    drag (grid, at (5, 150)); // the curve area, still a footer press
    release (grid, at (5, 150));
    EXPECT_EQ (shape (2), 1.0f);
    EXPECT_EQ (shape (3), 1.0f);
    EXPECT_EQ (shape (4), 4.0f) << "skipped by the drag";
    EXPECT_EQ (shape (5), 1.0f);

    // Host changes reach the footer at the step's next tick.
    setProductValue (VP::firstShape + 7, 3.0f);
    EXPECT_EQ (view.steps[7]->footer->shape, 0);
    view.steps[7]->timerCallback();
    EXPECT_EQ (view.steps[7]->shape, 3);
    EXPECT_EQ (view.steps[7]->footer->shape, 3);
}

TEST_F (CurveSequencerFixture, EachStepRampsToWhereTheNextStepStarts)
{
    auto& view = sequencer();
    tick (view);

    // Step 0's level reaches step 15, the one before it.
    setProductValue (VP::firstLevel, 0.2f);
    view.steps[0]->timerCallback();
    EXPECT_FLOAT_EQ (view.steps[15]->endLevel, 0.2f);

    // A step falling from 1 (shape 3) makes the previous step ramp up to 1.
    setProductValue (VP::firstShape + 6, 3.0f);
    view.steps[6]->timerCallback();
    EXPECT_EQ (view.steps[5]->endLevel, 1.0f);
    setProductValue (VP::firstShape + 6, 0.0f);
    view.steps[6]->timerCallback();
    EXPECT_EQ (view.steps[5]->endLevel, view.steps[6]->level);
}

TEST_F (CurveSequencerFixture, RightClickEditsTheLevelOrTheShapeUnderThePointerByItsId)
{
    auto& view = sequencer();
    click (*view.grid, at (2, 100), true);
    click (*view.grid, at (4, 190), true);
    click (*view.steps[6], { 10, 10 }, true);

    ASSERT_EQ (delegate.calls.size(), 3u);
    EXPECT_EQ (delegate.calls[0][0].displayName, "Level3");
    EXPECT_EQ (delegate.calls[0][0].parameter, productParameter (VP::firstLevel + 2));
    EXPECT_EQ (delegate.calls[1][0].displayName, "Shape5");
    EXPECT_EQ (delegate.calls[2][0].displayName, "Level7");

    // Without shapes the whole height edits levels; nothing moved.
    auto& plain = sequencer (false);
    click (*plain.grid, at (9, 195), true);
    ASSERT_EQ (delegate.calls.size(), 4u);
    EXPECT_EQ (delegate.calls[3][0].displayName, "Level10");
    EXPECT_EQ (level (2), 0.5f);
}

TEST_F (CurveSequencerFixture, NeighbouringStepsAlternateShadesInGroupsThatNeverDivideByZero)
{
    auto& view = sequencer();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const struct { float unit; int groupSize; } cases[] = {
        { 1.0f, 1 }, { 2.5f, 2 }, { 0.5f, 2 }, { 0.1f, 1 }, { 0.01f, 1 },
        { 0.0f, 1 }, { -1.0f, 1 }, { nan, 1 }, { 100.0f, 16 }, { 1.0e30f, 16 },
    };

    for (const auto& k : cases)
    {
        view.shadingUnit = k.unit;
        EXPECT_EQ (view.shadeGroupSize(), k.groupSize) << k.unit;
        view.setColour (juce::Colour (0xff54bd61));
    }

    view.shadingUnit = 2.0f;
    const auto colour = juce::Colour (0xff00b8f8);
    const auto darker = colour.darker (0.3f);
    EXPECT_EQ (darker, juce::Colour (0xff008dbe));
    view.setColour (colour);

    const juce::Colour expected[] = { colour, colour, darker, darker, colour };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (view.steps[i]->colour, expected[i]) << i;
        EXPECT_EQ (view.steps[i]->footer->colour, expected[i]) << i;
    }
}

TEST_F (CurveSequencerFixture, StepsDrawTheirCurveFillAndFooterInTheirShade)
{
    auto& view = sequencer();
    for (int i = 0; i < 16; ++i)
        setProductValue (VP::firstLevel + i, 0.5f);
    tick (view);
    const auto colour = juce::Colour (0xff00b8f8);
    view.setColour (colour);

    // The fill fades from alpha 0x80 at half the curve area (88) to 0x33 at its bottom; at 100
    // about 117. Step 1 is the darker shade; above the curve nothing.
    auto image = render (view);
    const auto fill = image.getPixelAt (10, 33 + 100);
    EXPECT_TRUE (coloursNear (fill.withAlpha ((juce::uint8) 255), colour, 3));
    EXPECT_NEAR (fill.getAlpha(), 117, 8);
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 33 + 100).withAlpha ((juce::uint8) 255), colour.darker (0.3f), 3));
    EXPECT_EQ (image.getPixelAt (10, 33 + 70).getAlpha(), 0);

    // The stroke of the level at y = 88 and the footer's fill with its icon (shape 0: a box
    // open at the bottom from x 5 to 15, y 6 to 18 of the footer).
    EXPECT_GT (image.getPixelAt (6, 33 + 88).getAlpha(), 200);
    EXPECT_TRUE (coloursNear (image.getPixelAt (2, 33 + 176 + 21), colour, 3));
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 33 + 176 + 12), juce::Colours::white, 90));
    EXPECT_TRUE (coloursNear (image.getPixelAt (10, 33 + 176 + 12), colour, 3));

    view.setDimmed (true);
    image = render (view);
    EXPECT_NEAR (image.getPixelAt (10, 33 + 100).getAlpha(), 46, 8);
    EXPECT_NEAR (image.getPixelAt (2, 33 + 176 + 21).getAlpha(), 0x33, 4);
}

TEST_F (CurveSequencerFixture, LevelMarksLabelTheirLinesAboveTheirRightEnd)
{
    auto& grid = *sequencer().grid;
    EXPECT_FLOAT_EQ (grid.labelFont.getHeight(), 12.0f);

    // Curve area 176 high, label font 12: each label 24 high, 18 above its line.
    const struct { size_t mark; const char* text; int top; } cases[] = {
        { 0, "1", -18 }, { 3, "1/2", 70 }, { 6, "0", 158 },
    };

    for (const auto& k : cases)
    {
        auto& label = *grid.markLabels[k.mark];
        EXPECT_EQ (label.getText(), k.text);
        EXPECT_TRUE (label.isVisible());
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, k.top, 320, 24)) << k.text;
        EXPECT_EQ (label.getJustificationType(), juce::Justification::right);
        bool clicks = true, childClicks = true;
        label.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
    }
}

// A tree without the sequencer's parameters (the flanger's) leaves every step unbound: drags,
// footer clicks and ticks change nothing there and touch no missing host parameter.
TEST_F (CurveSequencerFixture, AStepWithoutHostParametersIsDrawnButBindsNothing)
{
    auto control = std::make_unique<CurveSequencerContainer> (productParameter (VP::firstLevel), sequencerLinks (true), "Loose");
    auto& view = *control;
    view.attach (processor.valueTreeState);
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, 320, 233);
    controls.push_back (std::move (control));

    for (auto& step : view.steps)
    {
        EXPECT_EQ (step->levelHost, nullptr);
        EXPECT_EQ (step->shapeHost, nullptr);
    }

    press (*view.grid, at (3, 100));
    drag (*view.grid, at (3, 44));
    release (*view.grid, at (3, 44));
    click (*view.grid, at (4, 185));
    tick (view);
    render (view);

    // What the mouse set still shows.
    EXPECT_EQ (view.steps[3]->level, 0.75f);
    EXPECT_EQ (view.steps[4]->shape, 1);
    EXPECT_EQ (level (3), 0.5f);
}
