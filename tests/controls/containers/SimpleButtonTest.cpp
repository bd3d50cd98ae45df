/*
 * Tests SimpleButtonContainer: its button keeps the text's own case, its title is upper-cased, and
 * the button covers the whole control. A left click reaches only the optional buttonListener. A
 * right click goes to the editor delegate instead. setColour tints the button while the
 * container's own colour stays as it was.
 */
#include "TestParameterTree.h"

#include "controls/containers/SimpleButtonContainer.h"

using TP = TestParameter::Index;

namespace
{
    // Records each clicked button so the test can count clicks and check which button fired.
    struct ClickRecorder : juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override { clicks.push_back (button); }
        std::vector<juce::Button*> clicks;
    };
}

TEST_F (TestTreeFixture, SimpleButtonForwardsLeftClicksToItsListenerOnly)
{
    auto& control = placeOnProduct (std::make_unique<SimpleButtonContainer> (productParameter (TP::levelA), "Tap me"), { 0, 0, 120, 60 });

    EXPECT_EQ (control.button->getButtonText(), "Tap me") << "the design's own case";
    EXPECT_EQ (control.title->getText(), "TAP ME");
    EXPECT_EQ (control.button->getBounds(), control.getLocalBounds()) << "the button covers the title";

    // No listener is set yet, so the test only passes if the click goes through without harm.
    click (*control.button, { 60, 30 });
    SUCCEED() << "a click without a listener does nothing";

    ClickRecorder listener;
    control.buttonListener = &listener;
    click (*control.button, { 60, 30 });
    ASSERT_EQ (listener.clicks.size(), 1u);
    EXPECT_EQ (listener.clicks[0], control.button.get());

    // A right click opens the control editor for the parameter and is no click of the button.
    click (*control.button, { 60, 30 }, true);
    EXPECT_EQ (listener.clicks.size(), 1u);
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 1u);
    EXPECT_EQ (delegate.calls[0][0].displayName, "TAP ME");
    EXPECT_EQ (delegate.calls[0][0].parameter, productParameter (TP::levelA));
    // The right click opened the editor but left the value where it was.
    EXPECT_EQ (productValue (TP::levelA), 0.25f);
}

TEST_F (TestTreeFixture, SimpleButtonTakesTheColourOnItsButton)
{
    auto& control = placeOnProduct (std::make_unique<SimpleButtonContainer> (productParameter (TP::levelA), "Go"), { 0, 0, 120, 60 });

    control.setColour (juce::Colour (0xffff6759));
    EXPECT_EQ (control.button->findColour (juce::TextButton::buttonColourId).getARGB(), 0xffff6759u);
    EXPECT_EQ (control.colour.getARGB(), 0xff00b8f8u) << "the container's own colour is not drawn and stays";
    // The pixel at (10, 10) lies on the button, so the new tint is what gets drawn.
    EXPECT_TRUE (coloursNear (pixel (control, 10, 10), juce::Colour (0xffff6759)));
}
