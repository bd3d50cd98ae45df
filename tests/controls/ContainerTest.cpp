/*
 * Checks the title layout, the right-click entries and the painted side stubs of the slider and
 * knob containers, each placed in the fixture's 600 by 420 window.
 */
#include "ControlFixture.h"

#include "controls/containers/SliderContainer.h"

using FP = FlangerParameter::Index;

TEST_F (ControlFixture, TitleTakesEightPercentOfTheParentHeightAndTheUpperCasedName)
{
    auto& control = place (std::make_unique<KnobContainer> (parameter (FP::dryWet), "Dry/Wet", std::vector<std::string> {}),
                           { 0, 0, 100, 200 });

    EXPECT_EQ (control.titleHeight, 33); // 420 * 0.08 = 33.6
    EXPECT_EQ (control.title->getBounds(), juce::Rectangle<int> (0, 0, 100, 33));
    // 26.4 is 0.8 of the 33-pixel title height.
    EXPECT_NEAR (control.title->getFont().getHeight(), 26.4f, 1.0e-4f);
    EXPECT_EQ (control.title->getText(), "DRY/WET");
    EXPECT_EQ (control.title->getJustificationType(), juce::Justification::centred);
}

TEST_F (ControlFixture, RightClickAnywhereOpensOneEntryAndLeftClickOnTheTitleDoesNothing)
{
    auto& named = place (std::make_unique<SliderContainer> (parameter (FP::dryWet), "Dry/Wet", std::vector<std::string> {}),
                         { 0, 0, 100, 200 });
    auto& unnamed = place (std::make_unique<KnobContainer> (parameter (FP::inputGain), "", std::vector<std::string> {}),
                           { 100, 0, 100, 200 });

    // A left click on the title reaches no delegate.
    click (*named.title, { 50, 10 });
    EXPECT_TRUE (delegate.calls.empty());

    // Kept to show that none of the right clicks below moves the value.
    const float before = plainValue (FP::dryWet);
    click (*named.title, { 50, 10 }, true);
    click (*named.slider, { 50, 150 }, true);
    click (named, { 1, 199 }, true); // the container's own area, outside the slider

    // There is one call per right click, on the title, the slider or the bare container, and each
    // holds a single entry for the container's own parameter.
    ASSERT_EQ (delegate.calls.size(), 3u);
    for (const auto& call : delegate.calls)
    {
        ASSERT_EQ (call.size(), 1u);
        EXPECT_EQ (call[0].displayName, "DRY/WET");
        EXPECT_EQ (call[0].parameter, parameter (FP::dryWet));
        EXPECT_FALSE (call[0].useCustomRange);
    }
    EXPECT_EQ (plainValue (FP::dryWet), before);

    // With an empty name, the entry still reads INPUT GAIN while the title text stays empty.
    click (*unnamed.slider, { 50, 100 }, true);
    ASSERT_EQ (delegate.calls.size(), 4u);
    EXPECT_EQ (delegate.calls.back()[0].displayName, "INPUT GAIN");
    EXPECT_EQ (unnamed.title->getText(), "");
}

TEST_F (ControlFixture, SideLinesAreShortStubsAtMidHeightOfTheContent)
{
    auto control = std::make_unique<SliderContainer> (parameter (FP::dryWet), "", std::vector<std::string> {});
    control->showTitle = false; // keeps the 24-pixel title
    // Hidden, so only the stubs are painted in the content area.
    control->slider->setVisible (false);
    auto& c = place (std::move (control), { 0, 0, 100, 200 });
    c.sideLines = { true, true };
    c.setColour (juce::Colour (0xff00b8f8));

    const auto image = snapshot (c);
    // The stubs are the container colour at half alpha; a tolerance of 8 leaves room for
    // anti-aliasing.
    const auto stub = juce::Colour (0xff00b8f8).withAlpha ((juce::uint8) 0x80);

    // y = 24 + (200 - 24) / 2 = 112; stubs from x 0 to 2 and from 100 to 98.
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 112), stub, 8));
    EXPECT_TRUE (coloursNear (image.getPixelAt (99, 112), stub, 8));
    // The pixels between the two stubs and above them stay fully transparent.
    EXPECT_EQ (image.getPixelAt (50, 112).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 100).getAlpha(), 0);
}
