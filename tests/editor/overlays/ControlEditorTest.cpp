// The control editor: where its panels go, how a typed text becomes a parameter value (units,
// periods, ranges of an entry's own, choices by name, clamping and snapping), "Set to default
// value", Escape, and texts that give no value.

#include "tests/editor/EditorFixture.h"

#include "editor/overlays/ControlEditorOverlay.h"

#include "tests/controls/TestProduct.h"

#include <cmath>

using FP = FlangerParameter::Index;

namespace
{
    // Parameters the flanger does not have: a rate typed as its period, and a plain level that
    // controls show in a range of their own.
    namespace PanelParameter
    {
        enum Index : int
        {
            periodRate, // 0.0625..40 Hz without the Hz flag, 4
            level,      // 0..1, 0.25
        };
    }

    class PanelParameterList : public ParameterList
    {
    public:
        PanelParameterList()
        {
            const auto ranges = buildParameterRangeTable();
            addParameter().setUp ("PeriodRate", ranges[19], 4.0f);
            addParameter().setUp ("Level", ranges[2], 0.25f);
        }
    };

    float squareTo (float start, float end, float value) { return std::sqrt ((value - start) / (end - start)); }
    float squareFrom (float start, float end, float proportion) { return start + (end - start) * proportion * proportion; }
}

class ControlEditorTest : public TestProductFixture<PanelParameterList>
{
protected:
    ControlEditorTest()
    {
        parent.setSize (900, 290);
        overlay.setBounds (0, 0, 900, 290);
        parent.addAndMakeVisible (overlay);
    }

    ~ControlEditorTest() override { parent.removeChildComponent (&overlay); }

    // Shows the targets as the editor does on a right click.
    void show (std::vector<ControlEditorTarget> targets)
    {
        overlay.entries = targets;
        for (size_t i = targets.size(); i-- > 0;)
        {
            overlay.panels[i]->setUp (targets[i]);
            overlay.panels[i]->setVisible (true);
        }
        for (size_t i = targets.size(); i < ControlEditorOverlay::panelCount; ++i)
            overlay.panels[i]->setVisible (false);

        overlay.resized();
        overlay.setVisible (true);
    }

    ControlEditorParameter& showFlanger (int index, const juce::String& name = "NAME")
    {
        show ({ { host (index), ControlEditorEntry (name, parameter (index)) } });
        return *overlay.panels[0];
    }

    ControlEditorParameter& showProduct (ControlEditorEntry entry)
    {
        show ({ { productHost (entry.parameter->index), entry } });
        return *overlay.panels[0];
    }

    // Types the text and presses Return, as a user does (the box hands Return on as a message).
    void type (ControlEditorParameter& panel, const juce::String& text)
    {
        panel.valueBox.setText (text, false);
        panel.valueBox.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        drainMessages();
    }

    ControlEditorOverlay overlay;
};

TEST_F (ControlEditorTest, PlacesOneOrTwoPanelsInTheMiddleAndNothingBeforeTheFirstRightClick)
{
    // Laid out before any right click: no panel placed, nothing painted, no division by zero.
    overlay.resized();
    EXPECT_TRUE (overlay.panel.isEmpty());
    for (auto& panel : overlay.panels)
        EXPECT_TRUE (panel->getBounds().isEmpty());
    overlay.setVisible (true);
    EXPECT_EQ (render (overlay).getPixelAt (450, 145).getAlpha(), 0);

    show ({ { host (FP::inputFilterFrequency), ControlEditorEntry ("X", parameter (FP::inputFilterFrequency)) },
            { host (FP::inputFilterResonance), ControlEditorEntry ("Y", parameter (FP::inputFilterResonance)) } });
    EXPECT_EQ (overlay.panel, juce::Rectangle<int> (180, 101, 540, 88));
    EXPECT_EQ (overlay.panels[0]->getBounds(), juce::Rectangle<int> (180, 101, 270, 88));
    EXPECT_EQ (overlay.panels[1]->getBounds(), juce::Rectangle<int> (450, 101, 270, 88));
    EXPECT_EQ (overlay.panels[0]->nameLabel.getText(), "X");
    EXPECT_EQ (overlay.panels[1]->nameLabel.getText(), "Y");

    // The panel in the accent divided by three.
    EXPECT_TRUE (coloursNear (render (overlay).getPixelAt (300, 187), juce::Colour (0xff003d52), 1));

    auto& panel = *overlay.panels[0];
    EXPECT_EQ (panel.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, 270, 29));
    EXPECT_EQ (panel.valueBox.getBounds(), juce::Rectangle<int> (4, 33, 131, 21));
    EXPECT_EQ (panel.unitLabel.getBounds(), juce::Rectangle<int> (139, 33, 41, 21));
    EXPECT_EQ (panel.okButton.getBounds(), juce::Rectangle<int> (184, 33, 82, 21));
    EXPECT_EQ (panel.defaultButton.getBounds(), juce::Rectangle<int> (4, 62, 262, 21));
    EXPECT_FLOAT_EQ (panel.nameLabel.getFont().getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (panel.unitLabel.getFont().getHeight(), 17.6f);
    EXPECT_FLOAT_EQ (panel.valueBox.getFont().getHeight(), 17.6f);
    EXPECT_EQ (panel.okButton.getButtonText(), "OK");
    EXPECT_EQ (panel.defaultButton.getButtonText(), "Set to default value");

    showFlanger (FP::delayTime);
    EXPECT_EQ (overlay.panel, juce::Rectangle<int> (360, 101, 180, 88));
    EXPECT_EQ (overlay.panels[0]->getBounds(), juce::Rectangle<int> (360, 101, 180, 88));
    EXPECT_FALSE (overlay.panels[1]->isVisible());
}

TEST_F (ControlEditorTest, AppliesTypedValuesInTheirUnitsClampedAndSnapped)
{
    const juce::String degree (juce::CharPointer_UTF8 ("\xc2\xb0"));
    const struct
    {
        int index;
        const char* text;
        float expected;
        juce::String unit;
    } cases[] = {
        { FP::delayTime, "4.5", 4.5f, "ms" },
        { FP::delayTime, " 6 ms", 6.0f, "ms" },
        { FP::delayTime, "25", 10.0f, "ms" },                 // beyond the range: its end
        { FP::inputFilterResonance, "12.5dB", 12.5f, "dB" },
        { FP::inputFilterResonance, "-100", -24.0f, "dB" },
        { FP::inputFilterFrequency, "1000", 1000.0f, "Hz" },
        { FP::lfoFreeRateA, "0.5", 0.5f, "Hz" },              // a rate with the Hz flag is typed in Hz
        { FP::lfoFreeRateA, "2.52", 2.52f, "Hz" },            // host values are whole hundredths
        { FP::lfoFreeRateA, "2.5249", 2.52f, "Hz" },
        { FP::lfoFreeRateA, "2.525", 2.52f, "Hz" },           // halfway: the lower one
        { FP::lfoFreeRateA, "0.025", 0.025f, "Hz" },          // the range's start, off the grid
        { FP::lfoFreeRateA, "0.026", 0.025f, "Hz" },
        { FP::lfoPhaseA, "90", 90.0f, degree },
        { FP::dryWet, "55.5", 55.5f, "%" },
        { FP::lfoTypeA, "3.0", 3.0f, "" },                    // a choice takes its entry's number
        { FP::polarity, "1", 1.0f, "" },                      // a switch too
        { FP::width, "1e-1", 0.1f, "" },
        { FP::lfoFreeRateA, "1,5", 1.5f, "Hz" },              // a decimal comma
        { FP::lfoFreeRateA, "0,250", 0.25f, "Hz" },           // three digits after a whole part of zero too
        { FP::delayTime, "1.500", 1.5f, "ms" },               // a point is a point
        { FP::delayTime, "2,75 ms", 2.75f, "ms" },
        { FP::delayTime, "1e39", 10.0f, "ms" },               // beyond the floats: the range's end
        { FP::inputFilterResonance, "-1e39", -24.0f, "dB" },
        { FP::inputFilterFrequency, "1k", 1000.0f, "Hz" },     // thousands of hertz
        { FP::inputFilterFrequency, "1.5 kHz", 1500.0f, "Hz" },
        { FP::inputFilterFrequency, "2500hz", 2500.0f, "Hz" },
        { FP::envelopeRelease, "0.5s", 500.0f, "ms" },         // seconds, as the knob shows a second or more
        { FP::inputFilterResonance, "-3 DB", -3.0f, "dB" },
        { FP::lfoPhaseA, "-45\xc2\xb0", -45.0f, degree },
        { FP::dryWet, "55,5 %", 55.5f, "%" },
    };

    for (const auto& c : cases)
    {
        const auto typed = juce::String (juce::CharPointer_UTF8 (c.text));
        SCOPED_TRACE (juce::String (parameter (c.index)->id) + " \"" + typed + "\"");
        auto& panel = showFlanger (c.index);
        EXPECT_EQ (panel.unitLabel.getText(), c.unit);

        type (panel, typed);
        EXPECT_EQ (plainValue (c.index), c.expected);
        EXPECT_FALSE (overlay.isVisible()) << "Return closes the panel";
    }
}

TEST_F (ControlEditorTest, ShowsTheCurrentValueAndAppliesItByOkButNotByAClickBeside)
{
    setPlainValue (FP::delayTime, 4.25f);
    auto& panel = showFlanger (FP::delayTime, "TIME");
    EXPECT_EQ (panel.valueBox.getText(), "4.25");
    EXPECT_EQ (panel.nameLabel.getText(), "TIME");

    panel.valueBox.setText ("7", false);
    click (overlay, { 10, 10 });
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (plainValue (FP::delayTime), 4.25f);

    // Six significant digits, as a stream writes a float.
    setPlainValue (FP::inputFilterFrequency, 1234.5678f);
    EXPECT_EQ (showFlanger (FP::inputFilterFrequency).valueBox.getText(), "1234.57");

    auto& again = showFlanger (FP::delayTime);
    again.valueBox.setText ("7", false);
    click (again.okButton, again.okButton.getLocalBounds().getCentre());
    EXPECT_NEAR (plainValue (FP::delayTime), 7.0f, 1.0e-4f);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (ControlEditorTest, SetToDefaultValueRestoresTheParametersDefault)
{
    setPlainValue (FP::delayTime, 7.0f);
    auto& panel = showFlanger (FP::delayTime);
    click (panel.defaultButton, panel.defaultButton.getLocalBounds().getCentre());
    EXPECT_NEAR (plainValue (FP::delayTime), 2.75f, 1.0e-5f);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (ControlEditorTest, RateWithoutTheHzFlagIsShownAndTypedAsAPeriod)
{
    // 4 Hz is 250 ms.
    setProductValue (PanelParameter::periodRate, 4.0f);
    auto& panel = showProduct (ControlEditorEntry ("RATE", productParameter (PanelParameter::periodRate)));
    EXPECT_EQ (panel.valueBox.getText(), "250");
    EXPECT_EQ (panel.unitLabel.getText(), "ms");

    type (panel, "500");
    EXPECT_EQ (productValue (PanelParameter::periodRate), 2.0f);

    // In the unit the panel shows, or in seconds.
    type (showProduct (ControlEditorEntry ("RATE", productParameter (PanelParameter::periodRate))), "125 ms");
    EXPECT_EQ (productValue (PanelParameter::periodRate), 8.0f);
    type (showProduct (ControlEditorEntry ("RATE", productParameter (PanelParameter::periodRate))), "2s");
    EXPECT_EQ (productValue (PanelParameter::periodRate), 0.5f);

    // A period of 0 ms is the fastest rate: the top of the range.
    type (showProduct (ControlEditorEntry ("RATE", productParameter (PanelParameter::periodRate))), "0");
    EXPECT_EQ (productValue (PanelParameter::periodRate), 40.0f);

    // The flanger's free rates carry the flag: hertz. The default reads as it is.
    setPlainValue (FP::lfoFreeRateA, 1.0f);
    auto& free = showFlanger (FP::lfoFreeRateA);
    EXPECT_EQ (free.valueBox.getText(), "1");
    EXPECT_EQ (free.unitLabel.getText(), "Hz");
    setPlainValue (FP::lfoFreeRateA, 2.37f);
    EXPECT_EQ (showFlanger (FP::lfoFreeRateA).valueBox.getText(), "2.37");
}

TEST_F (ControlEditorTest, TextThatGivesNoValueKeepsTheValueAndThePanelWithTheText)
{
    // Neither a number nor a name, among them texts a looser reader of numbers takes as 0, "not a
    // number" or an infinity.
    const char* texts[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999", "", "   ", "abc",
                            "-", "--5", "e5", ".", ",", "\xe2\x80\x93" "5" };

    const auto expectKept = [this] (ControlEditorParameter& panel, const juce::String& text, float value, float expected)
    {
        EXPECT_EQ (value, expected);
        EXPECT_TRUE (overlay.isVisible()) << "the panel stays open";
        EXPECT_EQ (panel.valueBox.getText(), text) << "with the text to correct";
    };

    for (const auto* text : texts)
    {
        const auto typed = juce::String (juce::CharPointer_UTF8 (text));
        SCOPED_TRACE ("\"" + typed + "\"");

        setPlainValue (FP::delayTime, 5.0f);
        auto& delay = showFlanger (FP::delayTime);
        type (delay, typed);
        expectKept (delay, typed, plainValue (FP::delayTime), 5.0f);

        setPlainValue (FP::lfoFreeRateA, 2.5f);
        auto& rate = showFlanger (FP::lfoFreeRateA);
        type (rate, typed);
        expectKept (rate, typed, plainValue (FP::lfoFreeRateA), 2.5f);

        setProductValue (PanelParameter::periodRate, 4.0f);
        auto& period = showProduct (ControlEditorEntry ("RATE", productParameter (PanelParameter::periodRate)));
        type (period, typed);
        expectKept (period, typed, productValue (PanelParameter::periodRate), 4.0f);

        setPlainValue (FP::lfoTypeA, 2.0f);
        auto& shape = showFlanger (FP::lfoTypeA);
        type (shape, typed);
        expectKept (shape, typed, plainValue (FP::lfoTypeA), 2.0f);
    }

    // Names and numbers of no value of the parameter, and "OK" in place of Return.
    const std::pair<int, const char*> unnamed[] = {
        { FP::lfoTypeA, "sine" }, { FP::lfoSyncRateA, "3/4" }, { FP::lfoSyncModeA, "Beats" },
        { FP::inputFilterType, "On" }, { FP::polarity, "+-" }, { FP::lfoBDestination, "Time 2" },
        { FP::lfoTypeA, "2.6" }, { FP::lfoTypeA, "6" }, { FP::lfoTypeA, "9" }, { FP::lfoSyncRateA, "4.5" },
        { FP::lfoSyncRateA, "0.25" }, { FP::polarity, "-1" }, { FP::polarity, "0.7" }, { FP::inputFilterType, "2" },
    };

    for (const auto& [index, text] : unnamed)
    {
        SCOPED_TRACE (juce::String (parameter (index)->id) + " \"" + text + "\"");
        setPlainValue (index, 1.0f);
        auto& panel = showFlanger (index);
        panel.valueBox.setText (text, false);
        click (panel.okButton, panel.okButton.getLocalBounds().getCentre());
        expectKept (panel, text, plainValue (index), 1.0f);
    }

    // A number followed by anything but a unit the panel shows, as it is shown, is no value, not
    // the number it starts with; nor is a number whose comma may be a thousands group.
    const std::pair<int, const char*> trailed[] = {
        { FP::inputFilterFrequency, "1kx" }, { FP::inputFilterFrequency, "1 k Hz" }, { FP::inputFilterFrequency, "1kk" },
        { FP::inputFilterFrequency, "12abc" }, { FP::inputFilterFrequency, "1 2" }, { FP::delayTime, "5 Hz" },
        { FP::dryWet, "50 dB" }, { FP::lfoFreeRateA, "1k" }, { FP::width, "0.5%" }, { FP::envelopeAttack, "1 sec" },
        { FP::inputFilterFrequency, "1,500" }, { FP::inputFilterFrequency, "2,000 Hz" }, { FP::dryWet, "1,000" },
    };

    for (const auto& [index, text] : trailed)
    {
        SCOPED_TRACE (juce::String (parameter (index)->id) + " \"" + text + "\"");
        const float before = plainValue (index);
        auto& panel = showFlanger (index);
        type (panel, text);
        expectKept (panel, text, plainValue (index), before);
    }

    setProductValue (PanelParameter::periodRate, 4.0f);
    auto& period = showProduct (ControlEditorEntry ("RATE", productParameter (PanelParameter::periodRate)));
    type (period, "2Hz"); // the period is typed, not the rate
    expectKept (period, "2Hz", productValue (PanelParameter::periodRate), 4.0f);

    // Whatever was typed, the kernel never saw anything but numbers.
    for (auto& p : processor.getKernel().getParameters())
        if (! p->isMeter)
            EXPECT_TRUE (std::isfinite (plainValue (p->index))) << p->id;
}

TEST_F (ControlEditorTest, ChoicesAreShownAndTypedByTheirNames)
{
    const struct
    {
        int index;
        float current;
        const char* shown;
        const char* text;
        float expected;
    } cases[] = {
        { FP::lfoSyncRateA, 4.0f, "2/1", "1/4", 10.0f },      // not the number 1 the text starts with
        { FP::lfoSyncRateA, 4.0f, "2/1", " 1 / 32 ", 17.0f },
        { FP::lfoSyncRateB, 9.0f, "5/16", "4", 4.0f },         // a number still gives that value
        { FP::lfoTypeA, 1.0f, "tri", "SQR", 4.0f },
        { FP::lfoTypeB, 5.0f, "rand", "iSaw", 3.0f },
        { FP::lfoTypeA, 0.0f, "sin", "5", 5.0f },
        { FP::lfoSyncModeA, 1.0f, "Free", "beat", 0.0f },
        { FP::lfoBDestination, 2.0f, "Width", "feedback", 1.0f },
        { FP::polarity, 0.0f, "+", "-", 1.0f },
        { FP::polarity, 1.0f, "-", "+", 0.0f },
        { FP::inputFilterType, 0.0f, "lowshelf", "HIPASS", 1.0f },
        { FP::inputFilterType, 1.0f, "hipass", "0", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameter (c.index)->id) + " \"" + c.text + "\"");
        setPlainValue (c.index, c.current);
        auto& panel = showFlanger (c.index);
        EXPECT_EQ (panel.valueBox.getText(), c.shown);
        EXPECT_EQ (panel.unitLabel.getText(), "");

        type (panel, c.text);
        EXPECT_EQ (plainValue (c.index), c.expected);
        EXPECT_FALSE (overlay.isVisible());
    }
}

TEST_F (ControlEditorTest, EscapeClosesThePanelWithoutApplying)
{
    setPlainValue (FP::delayTime, 4.25f);
    auto& panel = showFlanger (FP::delayTime);
    panel.valueBox.setText ("7", false);
    panel.valueBox.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    drainMessages();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (plainValue (FP::delayTime), 4.25f);

    // With the focus elsewhere in the panel (a button), the key reaches the overlay.
    setPlainValue (FP::lfoTypeA, 1.0f);
    auto& shape = showFlanger (FP::lfoTypeA);
    shape.valueBox.setText ("saw", false);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (plainValue (FP::lfoTypeA), 1.0f);

    auto& again = showFlanger (FP::lfoTypeA);
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('a'))) << "other keys are not the overlay's";
    EXPECT_TRUE (overlay.isVisible());
    type (again, "saw");
    EXPECT_EQ (plainValue (FP::lfoTypeA), 2.0f);
}

TEST_F (ControlEditorTest, EntryWithARangeOfItsOwnIsShownAndTypedInThatRange)
{
    ControlEditorEntry entry ("DEPTH", productParameter (PanelParameter::level));
    entry.useCustomRange = true;
    entry.rangeStart = 0.0f;
    entry.rangeEnd = 200.0f;
    entry.unitText = "st";
    entry.customDefault = 0.5f;

    setProductValue (PanelParameter::level, 0.25f);
    auto& panel = showProduct (entry);
    EXPECT_EQ (panel.valueBox.getText(), "50");
    EXPECT_EQ (panel.unitLabel.getText(), "st");

    type (panel, "100");
    EXPECT_NEAR (productValue (PanelParameter::level), 0.5f, 1.0e-6f);
    type (showProduct (entry), "300");
    EXPECT_EQ (productValue (PanelParameter::level), 1.0f);

    // The entry's own unit follows its numbers; another does not.
    type (showProduct (entry), "50 ST");
    EXPECT_NEAR (productValue (PanelParameter::level), 0.25f, 1.0e-6f);
    auto& wrongUnit = showProduct (entry);
    type (wrongUnit, "100%");
    EXPECT_NEAR (productValue (PanelParameter::level), 0.25f, 1.0e-6f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (wrongUnit.valueBox.getText(), "100%");

    auto& reset = showProduct (entry);
    setProductValue (PanelParameter::level, 0.9f);
    click (reset.defaultButton, reset.defaultButton.getLocalBounds().getCentre());
    EXPECT_NEAR (productValue (PanelParameter::level), 0.5f, 1.0e-6f);

    // The entry's own conversions, both ways.
    entry.toProportion = squareTo;
    entry.fromProportion = squareFrom;
    setProductValue (PanelParameter::level, 0.5f);
    auto& squared = showProduct (entry);
    EXPECT_EQ (squared.valueBox.getText(), "50");
    type (squared, "72");
    EXPECT_NEAR (productValue (PanelParameter::level), 0.6f, 1.0e-5f);

    // A range of no width gives no number: the parameter keeps its value.
    entry.toProportion = nullptr;
    entry.fromProportion = nullptr;
    entry.rangeEnd = entry.rangeStart;
    type (showProduct (entry), "0");
    EXPECT_NEAR (productValue (PanelParameter::level), 0.6f, 1.0e-5f);

    // Without a range of its own, the next entry shows its own parameter's unit.
    showFlanger (FP::delayTime);
    EXPECT_EQ (overlay.panels[0]->unitLabel.getText(), "ms");

    // An entry with a range but no unit text shows the parameter's unit (none for a plain level).
    entry.rangeEnd = 200.0f;
    entry.unitText = {};
    EXPECT_EQ (showProduct (entry).unitLabel.getText(), "");
}

TEST_F (ControlEditorTest, UnitTextsFollowTheUnitCode)
{
    const juce::String degree (juce::CharPointer_UTF8 ("\xc2\xb0"));
    const std::pair<int32_t, juce::String> units[] = {
        { ParameterUnit::plain, "" }, { ParameterUnit::integer, "" }, { ParameterUnit::boolean, "" },
        { ParameterUnit::percent, "%" }, { ParameterUnit::seconds, "s" }, { ParameterUnit::milliseconds, "ms" },
        { ParameterUnit::degrees, degree }, { ParameterUnit::rate, "ms" }, { ParameterUnit::frequency, "Hz" },
        { ParameterUnit::semitones, "st" }, { ParameterUnit::decibels, "dB" }, { ParameterUnit::angle, degree },
        { ParameterUnit::none, "" }, { 99, "" },
    };

    for (const auto& [unit, text] : units)
    {
        Parameter p (0);
        p.unit = unit;
        EXPECT_EQ (ControlEditorParameter::unitText (p), text) << "unit " << unit;
    }

    Parameter hertzRate (0);
    hertzRate.unit = ParameterUnit::rate;
    hertzRate.flags = ParameterFlags::rateInHz;
    EXPECT_EQ (ControlEditorParameter::unitText (hertzRate), "Hz");
}

TEST_F (EditorFixture, GalleryShowsTheControlEditorOfAKnob)
{
    auto& window = openEditor();
    auto& knob = controlOf (FP::delayTime);
    click (knob, knob.getLocalBounds().getCentre(), true);
    ASSERT_TRUE (window.controlEditorOverlay->isVisible());
    writeGalleryPng (window, "editor-control-editor-knob");
}

TEST_F (EditorFixture, GalleryShowsTheControlEditorOfAChoiceByItsName)
{
    auto& window = openEditor();
    auto& shapes = controlOf (FP::lfoTypeA);
    click (shapes, shapes.getLocalBounds().getCentre(), true);
    ASSERT_TRUE (window.controlEditorOverlay->isVisible());

    const auto& panel = *window.controlEditorOverlay->panels[0];
    const auto shown = panel.valueBox.getText();
    EXPECT_EQ (shown, juce::String (parameter (FP::lfoTypeA)->valueText (static_cast<int> (plainValue (FP::lfoTypeA)))));
    EXPECT_TRUE (juce::StringArray ({ "sin", "tri", "saw", "isaw", "sqr", "rand" }).contains (shown)) << shown;
    writeGalleryPng (window, "editor-control-editor-choice");
}
