// What the flanger's editor adds to its design: display options, rate knobs that follow the sync
// mode, the LFO B meter that follows the destination, the filter pad's curve type, and the
// control editor a right click opens.

#include "EditorFixture.h"

#include "controls/containers/FilterContainer.h"
#include "controls/containers/RadioContainer.h"
#include "controls/containers/SliderContainer.h"

#include <thread>

using FP = FlangerParameter::Index;

class FlangerEditorTest : public EditorFixture
{
protected:
    template <typename Control>
    Control& control (int index)
    {
        auto* typed = dynamic_cast<Control*> (&controlOf (index));
        EXPECT_NE (typed, nullptr) << "parameter " << index;
        return *typed;
    }

    struct Ink
    {
        juce::Rectangle<int> bounds; // of the label's pixels
        int topRowPixels = 0;        // in the top row of those bounds
    };

    // The label of a toggle as drawn: the pixels inside its box's outline that are black on the
    // filled box of a button that is on, or in the box's colour inside the outline of one that is off.
    static Ink signInk (juce::ToggleButton& button, juce::Colour boxColour)
    {
        const auto image = render (button);
        const bool on = button.getToggleState();
        const auto isInk = [&] (int x, int y)
        {
            const auto pixel = image.getPixelAt (x, y);
            return on ? pixel.getBrightness() < boxColour.getBrightness() * 0.5f : pixel.getAlpha() >= 0x80;
        };

        Ink ink;
        juce::RectangleList<int> pixels;
        for (int y = 1; y < image.getHeight() - 1; ++y)
            for (int x = 1; x < image.getWidth() - 1; ++x)
                if (isInk (x, y))
                    pixels.addWithoutMerging ({ x, y, 1, 1 });

        ink.bounds = pixels.getBounds();
        for (int x = ink.bounds.getX(); x < ink.bounds.getRight(); ++x)
            ink.topRowPixels += ink.bounds.isEmpty() ? 0 : (isInk (x, ink.bounds.getY()) ? 1 : 0);

        return ink;
    }

    // Sets parameters from another thread, as a host's automation does, and waits until it is done.
    void automate (std::vector<std::pair<int, float>> values)
    {
        std::thread automation ([this, values]
        {
            for (const auto& [index, value] : values)
                setPlainValue (index, value);
        });
        automation.join();
    }
};

TEST_F (FlangerEditorTest, SetsTheDisplayOptionsOfSingleControls)
{
    openEditor();

    EXPECT_TRUE (control<SliderContainer> (FP::dryWet).narrow);
    EXPECT_TRUE (control<RadioContainer> (FP::polarity).narrow);

    for (const int shapes : { FP::inputFilterType, FP::lfoTypeA, FP::lfoTypeB })
        EXPECT_TRUE (control<RadioContainer> (shapes).buttonLookAndFeel.drawShapeIcons) << "parameter " << shapes;
    EXPECT_FALSE (control<RadioContainer> (FP::lfoBDestination).buttonLookAndFeel.drawShapeIcons);

    for (const int meter : { FP::lfoAMeter, FP::lfoBMeter, FP::envelopeMeter })
    {
        auto& peak = control<PeakMeterContainer> (meter);
        EXPECT_TRUE (peak.bipolar) << "meter " << meter;
        EXPECT_FALSE (peak.decibels) << "meter " << meter;
        EXPECT_TRUE (peak.narrow) << "meter " << meter;
        EXPECT_TRUE (peak.stereo) << "meter " << meter << " (LFO B aims at the delay time)";
        EXPECT_EQ (peak.getName(), "") << "meters have no title";
    }
}

TEST_F (FlangerEditorTest, OpensWithTheRateKnobOfEachLfosSyncMode)
{
    const struct
    {
        float modeA, modeB;
    } cases[] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        setPlainValue (FP::lfoSyncModeA, c.modeA);
        setPlainValue (FP::lfoSyncModeB, c.modeB);
        openEditor();

        EXPECT_EQ (controlOf (FP::lfoFreeRateA).isVisible(), c.modeA != 0.0f) << "LFO A mode " << c.modeA;
        EXPECT_EQ (controlOf (FP::lfoSyncRateA).isVisible(), c.modeA == 0.0f) << "LFO A mode " << c.modeA;
        EXPECT_EQ (controlOf (FP::lfoFreeRateB).isVisible(), c.modeB != 0.0f) << "LFO B mode " << c.modeB;
        EXPECT_EQ (controlOf (FP::lfoSyncRateB).isVisible(), c.modeB == 0.0f) << "LFO B mode " << c.modeB;
    }
}

TEST_F (FlangerEditorTest, AutomatedSyncModesSwapTheRateKnobsAtTheNextTick)
{
    auto& window = openEditor();
    ASSERT_TRUE (controlOf (FP::lfoSyncRateA).isVisible());
    ASSERT_TRUE (controlOf (FP::lfoSyncRateB).isVisible());

    automate ({ { FP::lfoSyncModeA, 1.0f }, { FP::lfoSyncModeB, 1.0f } });

    // Nothing on screen changes on the automating thread...
    EXPECT_TRUE (controlOf (FP::lfoSyncRateA).isVisible());
    EXPECT_FALSE (controlOf (FP::lfoFreeRateA).isVisible());

    // ...and one tick of the editor's timer shows the change.
    window.timerCallback();
    EXPECT_TRUE (controlOf (FP::lfoFreeRateA).isVisible());
    EXPECT_FALSE (controlOf (FP::lfoSyncRateA).isVisible());
    EXPECT_TRUE (controlOf (FP::lfoFreeRateB).isVisible());
    EXPECT_FALSE (controlOf (FP::lfoSyncRateB).isVisible());

    // A change made on the message thread, like a click on the mode's radio group, too.
    setPlainValue (FP::lfoSyncModeA, 0.0f);
    window.timerCallback();
    EXPECT_TRUE (controlOf (FP::lfoSyncRateA).isVisible());
    EXPECT_FALSE (controlOf (FP::lfoFreeRateA).isVisible());
    EXPECT_TRUE (controlOf (FP::lfoFreeRateB).isVisible());
}

TEST_F (FlangerEditorTest, LfoBMeterShowsOneBarWhileLfoBDrivesTheWidth)
{
    const struct
    {
        float destination;
        bool stereo;
    } cases[] = { { 2.0f, false }, { 0.0f, true }, { 2.0f, false }, { 1.0f, true }, { 2.0f, false } };

    auto& window = openEditor();
    auto& meter = control<PeakMeterContainer> (FP::lfoBMeter);

    for (const auto& c : cases)
    {
        automate ({ { FP::lfoBDestination, c.destination } });
        window.timerCallback();
        EXPECT_EQ (meter.stereo, c.stereo) << "destination " << c.destination;
    }

    // A new editor starts from the current destination.
    openEditor();
    EXPECT_FALSE (control<PeakMeterContainer> (FP::lfoBMeter).stereo);
}

TEST_F (FlangerEditorTest, FilterPadDrawsTheCurveOfTheInputFilterType)
{
    setPlainValue (FP::inputFilterResonance, 9.0f);
    auto& window = openEditor();
    auto& pad = control<FilterContainer> (FP::inputFilterFrequency);

    const auto curveAfterTicks = [&]
    {
        window.timerCallback();
        pad.timerCallback();
        snapshot (pad);
        return pad.curve.toString();
    };

    const auto lowShelf = curveAfterTicks();
    EXPECT_EQ (pad.filterType.load(), 5);

    automate ({ { FP::inputFilterType, 1.0f } });
    const auto highPass = curveAfterTicks();
    EXPECT_EQ (pad.filterType.load(), 1);
    EXPECT_NE (highPass, lowShelf);

    setPlainValue (FP::inputFilterType, 0.0f);
    EXPECT_EQ (curveAfterTicks(), lowShelf);
    EXPECT_EQ (pad.filterType.load(), 5);

    // A new editor starts from the current type.
    setPlainValue (FP::inputFilterType, 1.0f);
    openEditor();
    EXPECT_EQ (control<FilterContainer> (FP::inputFilterFrequency).filterType.load(), 1);
}

// The polarity group's "+" and "-" are drawn from the size of their buttons, which the narrow
// layout keeps small: readable at the smallest editor, and larger with the editor.
TEST_F (FlangerEditorTest, PolaritySignsAreReadableAtEveryEditorSize)
{
    openEditor();
    auto& polarity = control<RadioContainer> (FP::polarity);
    ASSERT_EQ (polarity.buttons.size(), 2u);

    int previousLength = 0;

    for (const auto& [width, height] : { std::pair { 720, 264 }, { 900, 330 }, { 1350, 495 } })
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        SCOPED_TRACE (size);
        resizeEditor (width, height);

        for (const float value : { 0.0f, 1.0f })
        {
            setPlainValue (FP::polarity, value);
            polarity.timerCallback();

            const auto plus = signInk (*polarity.buttons[0], polarity.buttonLookAndFeel.colour);
            const auto minus = signInk (*polarity.buttons[1], polarity.buttonLookAndFeel.colour);
            const auto sizes = " plus " + plus.bounds.toString() + ", minus " + minus.bounds.toString() + " in buttons "
                               + polarity.buttons[0]->getBounds().toString() + " and " + polarity.buttons[1]->getBounds().toString();

            // A plus as wide as it is high, and a minus as long, at least a few times their
            // thickness, which is at least two pixels.
            EXPECT_GE (plus.bounds.getWidth(), 8) << sizes;
            EXPECT_EQ (plus.bounds.getHeight(), plus.bounds.getWidth()) << sizes;
            EXPECT_EQ (minus.bounds.getWidth(), plus.bounds.getWidth()) << sizes;
            EXPECT_GE (minus.bounds.getHeight(), 2) << sizes;
            EXPECT_EQ (plus.topRowPixels, minus.bounds.getHeight()) << "both signs as thick:" << sizes;
            EXPECT_GE (plus.bounds.getWidth(), 3 * minus.bounds.getHeight()) << sizes;

            // In the middle of the button.
            const auto centre = polarity.buttons[0]->getLocalBounds().getCentre();
            EXPECT_LE (std::abs (plus.bounds.getCentreX() - centre.x), 1) << sizes;
            EXPECT_LE (std::abs (plus.bounds.getCentreY() - centre.y), 1) << sizes;
        }

        const int length = signInk (*polarity.buttons[0], polarity.buttonLookAndFeel.colour).bounds.getWidth();
        EXPECT_GE (length, previousLength) << "no smaller in a larger editor";
        previousLength = length;

        writeGalleryPng (polarity, "polarity-" + size);
    }
}

TEST_F (FlangerEditorTest, RightClickOpensOnePanelPerEditableParameter)
{
    auto& window = openEditor();
    auto& overlay = *window.controlEditorOverlay;
    const auto middleOf = [] (juce::Component& c) { return c.getLocalBounds().getCentre(); };

    // A meter has no host parameter: nothing opens.
    click (controlOf (FP::lfoAMeter), middleOf (controlOf (FP::lfoAMeter)), true);
    EXPECT_FALSE (overlay.isVisible());

    // The filter pad edits two parameters: two panels side by side in the middle of the window.
    auto& pad = controlOf (FP::inputFilterFrequency);
    click (pad, middleOf (pad), true);
    ASSERT_TRUE (overlay.isVisible());
    ASSERT_EQ (overlay.entries.size(), 2u);
    EXPECT_EQ (overlay.entries[0].entry.parameter, parameter (FP::inputFilterFrequency));
    EXPECT_EQ (overlay.entries[1].entry.parameter, parameter (FP::inputFilterResonance));
    EXPECT_EQ (overlay.entries[0].hostParameter, host (FP::inputFilterFrequency));
    EXPECT_TRUE (overlay.panels[0]->isVisible());
    EXPECT_TRUE (overlay.panels[1]->isVisible());
    EXPECT_EQ (overlay.panels[0]->getBounds(), juce::Rectangle<int> (180, 104, 270, 90));
    EXPECT_EQ (overlay.panels[1]->getBounds(), juce::Rectangle<int> (450, 104, 270, 90));

    // A knob edits one: one panel, the second hidden.
    overlay.setVisible (false);
    auto& knob = controlOf (FP::delayTime);
    click (knob, middleOf (knob), true);
    ASSERT_TRUE (overlay.isVisible());
    ASSERT_EQ (overlay.entries.size(), 1u);
    EXPECT_EQ (overlay.entries[0].entry.parameter, parameter (FP::delayTime));
    EXPECT_EQ (overlay.panels[0]->nameLabel.getText(), "TIME");
    EXPECT_TRUE (overlay.panels[0]->isVisible());
    EXPECT_FALSE (overlay.panels[1]->isVisible());
    EXPECT_EQ (overlay.panels[0]->getBounds(), juce::Rectangle<int> (360, 104, 180, 90));

    // A left click beside the panel closes it.
    click (overlay, { 10, 10 });
    EXPECT_FALSE (overlay.isVisible());
}
