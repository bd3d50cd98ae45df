/*
 * Tests the radio and on/off button containers, the LeftButtonOnly click wrapper, and the
 * look-and-feel classes that draw toggles, text buttons, shape icons and plus or minus bars.
 * Container tests place controls on the fixture's parent, drive them with synthetic mouse events
 * and read back host parameter values and the editor delegate's recorded calls. A radio container
 * applies host changes to its buttons only in timerCallback, so tests call it directly wherever
 * they need the buttons to catch up. Rendering tests draw straight through a look and feel into
 * transparent ARGB images and compare chosen pixels.
 */
#include "ControlFixture.h"

#include "controls/look/ButtonLookAndFeel.h"
#include "controls/binding/LeftButtonOnly.h"
#include "controls/containers/OnOffContainer.h"
#include "controls/containers/RadioContainer.h"

#include <thread>

using FP = FlangerParameter::Index;

namespace
{
    // Builds a radio with its title hidden but titleHeight kept at 30, so the buttons still start
    // 30 pixels down; the layout cases depend on that offset.
    std::unique_ptr<RadioContainer> makeRadio (Parameter* p, std::vector<std::string> labels, bool narrow, bool horizontal)
    {
        auto radio = std::make_unique<RadioContainer> (p, "", std::move (labels));
        radio->showTitle = false;
        radio->titleHeight = 30;
        radio->narrow = narrow;
        radio->horizontal = horizontal;
        return radio;
    }
}

// In 100 x 130 bounds the buttons get 130 - 30 = 100 pixels; three buttons with two 2-pixel gaps
// give (100 - 4) / 3 = 32 each, so stacked buttons start at y = 30, 64 and 98. Narrow stacked
// buttons are 76 wide and centred at x = 12; horizontal ones are 32 wide at x = 0, 34, 68 and take
// the full 100-pixel height.
TEST_F (ControlFixture, RadioButtonsAreStackedOrSideBySideWithTwoPixelGaps)
{
    const struct { bool narrow; bool horizontal; juce::Rectangle<int> expected[3]; } cases[] = {
        { false, false, { { 0, 30, 100, 32 }, { 0, 64, 100, 32 }, { 0, 98, 100, 32 } } },
        { true, false, { { 12, 30, 76, 32 }, { 12, 64, 76, 32 }, { 12, 98, 76, 32 } } },
        { false, true, { { 0, 30, 32, 100 }, { 34, 30, 32, 100 }, { 68, 30, 32, 100 } } },
    };

    for (const auto& k : cases)
    {
        // A new radio is placed for every case, so the cases never share buttons.
        auto& radio = place (makeRadio (parameter (FP::lfoTypeA), { "sin", "tri", "saw" }, k.narrow, k.horizontal),
                             { 0, 0, 100, 130 });

        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (radio.buttons[i]->getBounds(), k.expected[i]) << "narrow " << k.narrow << ", horizontal " << k.horizontal;
    }
}

TEST_F (ControlFixture, ClickingARadioButtonSetsTheHostParameterAndARightClickOnlyOpensTheEditor)
{
    // The filter type is a host switch (not a float parameter) and the shape an integer parameter.
    auto& filterType = place (std::make_unique<RadioContainer> (parameter (FP::inputFilterType), "Type",
                                                                std::vector<std::string> { "lowshelf", "hipass" }),
                              { 0, 0, 100, 160 });
    // The shape radio has six buttons, so index 4 is a valid value.
    auto& shape = place (std::make_unique<RadioContainer> (parameter (FP::lfoTypeA), "Shape",
                                                           std::vector<std::string> { "sin", "tri", "saw", "isaw", "sqr", "rand" }),
                         { 100, 0, 100, 300 });

    // Before the first tick the buttons need not reflect the parameter; after it, button 0 shows
    // the filter type's value of 0.
    filterType.timerCallback();
    EXPECT_TRUE (filterType.buttons[0]->getToggleState());

    // A left click writes the button's index as the plain value and leaves exactly the clicked
    // button on.
    click (*filterType.buttons[1], { 10, 10 });
    EXPECT_EQ (plainValue (FP::inputFilterType), 1.0f);
    EXPECT_TRUE (filterType.buttons[1]->getToggleState());
    EXPECT_FALSE (filterType.buttons[0]->getToggleState());

    click (*shape.buttons[4], { 10, 10 });
    EXPECT_EQ (plainValue (FP::lfoTypeA), 4.0f);

    // A right click on another button switches nothing and asks the editor once.
    click (*shape.buttons[1], { 10, 10 }, true);
    // The right click leaves the value at 4 and the toggles as they were.
    EXPECT_EQ (plainValue (FP::lfoTypeA), 4.0f);
    EXPECT_TRUE (shape.buttons[4]->getToggleState());
    EXPECT_FALSE (shape.buttons[1]->getToggleState());
    // The editor is asked once, with a single entry carrying the radio's parameter and the display
    // name SHAPE.
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 1u);
    EXPECT_EQ (delegate.calls[0][0].displayName, "SHAPE");
    EXPECT_EQ (delegate.calls[0][0].parameter, parameter (FP::lfoTypeA));
}

TEST_F (ControlFixture, RadioFollowsChangesFromAnotherThreadAtTheNextTick)
{
    auto& radio = place (std::make_unique<RadioContainer> (parameter (FP::lfoTypeA), "Shape",
                                                           std::vector<std::string> { "sin", "tri", "saw" }),
                         { 0, 0, 100, 200 });
    // An initial tick settles the toggles before the state callbacks are counted.
    radio.timerCallback();
    int clicks = 0;
    // Every button counts state-change callbacks, to show the later tick changes toggles without
    // putting any button through a state change.
    for (auto& b : radio.buttons)
        b->onStateChange = [&clicks] { ++clicks; };

    // Joining the thread before checking means the value is already set while the buttons have not
    // yet been touched.
    std::thread automation ([this] { setPlainValue (FP::lfoTypeA, 2.0f); });
    automation.join();

    EXPECT_FALSE (radio.buttons[2]->getToggleState()); // nothing happens on the changing thread
    // The tick is what carries the pending value from the other thread to the buttons.
    radio.timerCallback();
    EXPECT_TRUE (radio.buttons[2]->getToggleState());
    EXPECT_FALSE (radio.buttons[0]->getToggleState());
    EXPECT_EQ (clicks, 0);

    // A value beyond the buttons is dropped.
    std::thread outOfRange ([this] { setPlainValue (FP::lfoTypeA, 5.0f); });
    // A plain value of 5 has no button among indices 0..2, so the tick drops it: button 2 stays on
    // and the pending flag is still cleared.
    outOfRange.join();
    radio.timerCallback();
    EXPECT_TRUE (radio.buttons[2]->getToggleState());
    EXPECT_FALSE (radio.pendingUpdate.load());
}

TEST_F (ControlFixture, NormalisedRadioAssignsTheIndexOverTheLastIndex)
{
    // With normalisedValues the radio writes index / (count - 1); button 1 of 3 gives 1 / 2 = 0.5.
    auto radio = std::make_unique<RadioContainer> (parameter (FP::width), "", std::vector<std::string> { "a", "b", "c" });
    radio->normalisedValues = true;
    auto& r = place (std::move (radio), { 0, 0, 100, 200 });

    click (*r.buttons[1], { 5, 5 });
    EXPECT_NEAR (plainValue (FP::width), 0.5f, 1.0e-6f);
}

TEST_F (ControlFixture, OnOffTextsComeFromTwoLabelsAndARightClickDoesNotSwitch)
{
    // Two labels supply the on and off texts in that order; a single label is not used as a text,
    // and the texts fall back to ON and OFF.
    auto& twoLabels = place (std::make_unique<OnOffContainer> (parameter (FP::inputFilterType), "",
                                                               std::vector<std::string> { "LP", "HP" }),
                             { 0, 0, 100, 100 });
    auto& oneLabel = place (std::make_unique<OnOffContainer> (parameter (FP::inputFilterType), "",
                                                              std::vector<std::string> { "LP" }),
                            { 100, 0, 100, 100 });

    EXPECT_EQ (twoLabels.buttonLookAndFeel.onText, "LP");
    EXPECT_EQ (twoLabels.buttonLookAndFeel.offText, "HP");
    EXPECT_EQ (oneLabel.buttonLookAndFeel.onText, "ON");
    EXPECT_EQ (oneLabel.buttonLookAndFeel.offText, "OFF");

    // A right click on the toggle asks the editor once and switches nothing.
    click (*twoLabels.button, { 50, 50 }, true);
    EXPECT_EQ (plainValue (FP::inputFilterType), 0.0f);
    EXPECT_FALSE (twoLabels.button->getToggleState());
    EXPECT_EQ (delegate.calls.size(), 1u);

    // The left click turns the parameter on, and the other container on the same parameter shows
    // it at once, without a tick.
    click (*twoLabels.button, { 50, 50 });
    EXPECT_EQ (plainValue (FP::inputFilterType), 1.0f);
    EXPECT_TRUE (oneLabel.button->getToggleState()); // the second toggle follows the parameter
}

// A gesture is its press's: a left press clicks however the buttons are let go, and a right or
// middle press never clicks, even when the left button joins it and is let go last.
TEST_F (ControlFixture, LeftButtonOnlyClicksOnAPressOfTheLeftButtonAlone)
{
    using Mods = juce::ModifierKeys;
    // Held as plain ints so the cases can combine buttons with |.
    const int left = Mods::leftButtonModifier, right = Mods::rightButtonModifier, middle = Mods::middleButtonModifier;

    const struct
    {
        const char* gesture;
        std::vector<int> buttonsHeld; // in turn, each a mouse event, then all released
        int clicks;
    } cases[] = {
        { "left", { left }, 1 },
        { "right", { right }, 0 },
        { "middle", { middle }, 0 },
        { "left, right joins, left lets go first", { left, left | right, right }, 1 },
        { "right, left joins, right lets go first", { right, right | left, left }, 0 },
        { "middle, left joins, middle lets go first", { middle, middle | left, left }, 0 },
    };

    // Wraps a plain text button; onClick is replaced per case so each case counts its own clicks.
    LeftButtonOnly<juce::TextButton> button ("OK");
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 100, 30);
    const juce::Point<int> at (50, 15);

    for (const auto& c : cases)
    {
        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };

        // The first event carries no buttons; each held set then becomes one mouse event and
        // release lets all buttons go.
        mouse (button, at, {});
        for (const int held : c.buttonsHeld)
            mouse (button, at, Mods (held));
        release (button, at);

        EXPECT_EQ (clicks, c.clicks) << c.gesture;
    }

    parent.removeChildComponent (&button);
}

namespace
{
    // Draws a fresh toggle, set without notification, straight through the look and feel into a
    // cleared image, neither highlighted nor pressed.
    juce::Image drawToggle (ButtonLookAndFeel& lookAndFeel, int width, int height, bool on, const juce::String& text = {})
    {
        juce::ToggleButton button (text);
        button.setSize (width, height);
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, button, false, false);
        return image;
    }
}

TEST (ButtonLookAndFeel, ToggleBoxIsFilledWhenOnOutlinedWhenOffAndFaintWhenDimmed)
{
    const auto colour = juce::Colour (0xff00b8f8);
    ButtonLookAndFeel lookAndFeel;
    lookAndFeel.colour = colour;

    auto on = drawToggle (lookAndFeel, 100, 40, true);
    // When on, the box is filled, so a pixel two in from the corner has the colour; when off, only
    // the outline at the edge is coloured and the inside stays transparent.
    EXPECT_TRUE (coloursNear (on.getPixelAt (2, 2), colour));

    auto off = drawToggle (lookAndFeel, 100, 40, false);
    EXPECT_TRUE (coloursNear (off.getPixelAt (0, 20), colour));
    EXPECT_EQ (off.getPixelAt (3, 3).getAlpha(), 0);

    lookAndFeel.dimmed = true;
    on = drawToggle (lookAndFeel, 100, 40, true);
    // A dimmed box is drawn at alpha 0x66, compared within a tolerance of 6.
    EXPECT_TRUE (coloursNear (on.getPixelAt (2, 2), colour.withAlpha ((juce::uint8) 0x66), 6));
}

TEST (ButtonLookAndFeel, SquareBoxIsCentredButIconsStartAtTheButtonEdge)
{
    ButtonLookAndFeel lookAndFeel;
    // With squareBox a 120 x 40 button gets a 40-pixel square centred from x = 40 to 79, so pixels
    // at x = 20 and 100 on the top row stay transparent.
    lookAndFeel.squareBox = true;
    lookAndFeel.drawShapeIcons = true;

    const auto off = drawToggle (lookAndFeel, 120, 40, false, "unknown");
    EXPECT_GT (off.getPixelAt (50, 0).getAlpha(), 200);  // box outline from x = 40 to 79
    EXPECT_EQ (off.getPixelAt (20, 0).getAlpha(), 0);
    EXPECT_EQ (off.getPixelAt (100, 0).getAlpha(), 0);

    // The icon is laid out in its own 40 x 40 space, from x = 6 to 34 and y = 10 to 30, not offset
    // by the box's centring.
    const auto triangle = ButtonLookAndFeel::shapeIcon ("tri", 40.0f, 40.0f).getBounds();
    EXPECT_FLOAT_EQ (triangle.getX(), 6.0f);
    EXPECT_FLOAT_EQ (triangle.getRight(), 34.0f);
    EXPECT_FLOAT_EQ (triangle.getY(), 10.0f);
    EXPECT_FLOAT_EQ (triangle.getBottom(), 30.0f);
}

TEST (ButtonLookAndFeel, IconNamesAreCaseSensitiveAndUnknownNamesDrawNothing)
{
    for (const auto* name : { "sin", "tri", "saw", "isaw", "sqr", "rand", "lowpass", "hipass", "bandpass", "notch",
                              "lowshelf", "stop", "rampUpAndDown", "rampDown", "rampUp" })
        EXPECT_FALSE (ButtonLookAndFeel::shapeIcon (name, 40.0f, 40.0f).isEmpty()) << name;

    // Names are matched exactly, so "Sin" gives an empty path.
    EXPECT_TRUE (ButtonLookAndFeel::shapeIcon ("Sin", 40.0f, 40.0f).isEmpty());

    ButtonLookAndFeel lookAndFeel;
    lookAndFeel.drawShapeIcons = true;
    // With the outline off, a toggle whose label names no icon draws nothing at all.
    lookAndFeel.outlineWhenOff = false;
    const auto image = drawToggle (lookAndFeel, 60, 30, false, "Sin");

    // ASSERT stops at the first visible pixel instead of reporting all 1800.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

// A plus or minus label is drawn as bars from the box's size, never from the value text's font,
// whose signs are a few pixels wide: centred, on whole pixels, the plus's bars crossing at their
// middles, and the true minus sign drawn as the hyphen is.
TEST (ButtonLookAndFeel, PlusAndMinusLabelsAreBarsSizedFromTheBox)
{
    const juce::String trueMinus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));

    for (const auto& box : { juce::Rectangle<float> (0, 0, 30, 17), { 0, 0, 45, 31 }, { 0, 0, 100, 40 } })
    {
        SCOPED_TRACE (box.toString());
        // side is the box's shorter edge, e.g. 17 for the 30 x 17 box; the bar length is checked
        // against it.
        const float side = juce::jmin (box.getWidth(), box.getHeight());
        const auto plus = ButtonLookAndFeel::signBars ("+", box);
        const auto minus = ButtonLookAndFeel::signBars ("-", box);
        ASSERT_EQ (plus.getNumRectangles(), 2);
        ASSERT_EQ (minus.getNumRectangles(), 1);
        // The U+2212 minus sign gives the same bar as the hyphen.
        EXPECT_EQ (ButtonLookAndFeel::signBars (trueMinus, box).getBounds(), minus.getBounds());

        const auto across = plus.getRectangle (0);
        const auto down = plus.getRectangle (1);
        // The plus's horizontal bar is the minus bar itself, and the vertical bar is the same
        // rectangle turned a quarter, sharing its centre.
        EXPECT_EQ (across, minus.getRectangle (0));
        EXPECT_EQ (across.getCentre(), down.getCentre());
        EXPECT_EQ (across.getWidth(), down.getHeight());
        EXPECT_EQ (across.getHeight(), down.getWidth());
        EXPECT_GE (across.getHeight(), 2.0f);
        EXPECT_GE (across.getWidth(), side * 0.4f);
        EXPECT_LE (across.getWidth(), side);
        EXPECT_LE (across.getCentre().getDistanceFrom (box.getCentre()), 1.0f);

        // A bar equal to its rounded copy lies on whole pixels.
        for (const auto& bar : { across, down })
            EXPECT_EQ (bar, bar.toNearestInt().toFloat()) << "whole pixels";
    }

    // Only a lone plus or minus sign makes bars; empty strings, signs with more text and other
    // labels give none.
    for (const auto* other : { "", "+1", "--", "x", "ON" })
        EXPECT_TRUE (ButtonLookAndFeel::signBars (other, { 0, 0, 40, 40 }).isEmpty()) << other;

    // Drawn in the text's colour: black on the filled box.
    ButtonLookAndFeel lookAndFeel;
    lookAndFeel.colour = juce::Colour (0xff00b8f8);
    // In a filled 45 x 31 box the plus is drawn at the centre (22, 15) in black while the box
    // corner keeps the fill colour.
    const auto image = drawToggle (lookAndFeel, 45, 31, true, "+");
    EXPECT_EQ (image.getPixelAt (22, 15), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xff00b8f8));
}

TEST (ButtonLookAndFeel, HighlightedTextButtonIsLightenedAndPressedIsWhite)
{
    ButtonLookAndFeel lookAndFeel;
    juce::TextButton button ("X");
    button.setSize (20, 20);

    // A pressed button draws white even while highlighted; a highlighted one draws a lighter
    // version of the given colour.
    const struct { bool highlighted; bool down; juce::uint32 expected; } cases[] = {
        { false, false, 0xff00b8f8 },
        { true, false, 0xff48ccfa },
        { true, true, 0xffffffff },
    };

    for (const auto& k : cases)
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff00b8f8), k.highlighted, k.down);
        EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), k.expected);
    }
}

#include "controls/look/PresetButtonLookAndFeel.h"

TEST (PresetButtonLookAndFeel, ColoursComeFromTheButtonsColourIds)
{
    PresetButtonLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::TextButton button ("PRESET");
    parent.addAndMakeVisible (button);
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 100, 40);
    // The fill comes from buttonColourId, the pressed fill from buttonOnColourId, and the border
    // on the top row matches textColourOnId.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252525));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00b8f8));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00b8f8));

    auto draw = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, {}, highlighted, down);
        return image;
    };

    EXPECT_EQ (draw (false, false).getPixelAt (50, 20).getARGB(), 0xff252525u);
    EXPECT_EQ (draw (true, true).getPixelAt (50, 20).getARGB(), 0xff00b8f8u); // pressed wins over highlighted
    EXPECT_TRUE (coloursNear (draw (false, false).getPixelAt (50, 0), juce::Colour (0xff00b8f8), 2));

    // Disabling the parent disables the button as well: the border changes colour while the fill
    // stays the same.
    parent.setEnabled (false);
    EXPECT_TRUE (coloursNear (draw (false, false).getPixelAt (50, 0), juce::Colour (0xff0083b1), 2));
    EXPECT_EQ (draw (false, false).getPixelAt (50, 20).getARGB(), 0xff252525u);

    juce::ToggleButton toggle ("X");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setBounds (0, 0, 100, 30);
    toggle.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00b8f8));
    toggle.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, toggle, true, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 15).getARGB(), 0xff12bdf8u); // the on colour brightened by 0.08

    // A label with no size still gets a positive font height of 0.1; a 30-pixel-high label gets
    // 24.
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (*std::make_unique<juce::Label>().get()).getHeight(), 0.1f);
    juce::Label label;
    label.setSize (50, 30);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 24.0f);

    // Both buttons are detached from the look and feel before the test's objects are destroyed.
    button.setLookAndFeel (nullptr);
    toggle.setLookAndFeel (nullptr);
}
