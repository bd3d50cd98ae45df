#include "ControlEditorParameter.h"

#include "editor/PresetChrome.h"

#include "controls/look/Fonts.h"

#include "engine/dsp/Parameter.h"
#include "engine/ValueText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
    // As a standard stream writes a float by default: six significant digits, general notation,
    // whatever locale the host has set.
    juce::String streamText (float value)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << value;
        return stream.str();
    }

    // A typed number as a float: one beyond the floats lands on the largest float of its sign,
    // which the parameter's range then limits.
    float toFloat (double value)
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        return static_cast<float> (std::clamp (value, -largest, largest));
    }
}

ControlEditorParameter::ControlEditorParameter (ControlEditorParameterDelegate* panelDelegate) : delegate (panelDelegate)
{
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    nameLabel.setJustificationType (juce::Justification::centred);

    // 0xff1d1d1d brightened by 0.04.
    valueBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff252525));
    valueBox.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffffffff));
    valueBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00b8f8));
    valueBox.setSelectAllWhenFocused (true);
    valueBox.onReturnKey = [this] { applyText(); };
    valueBox.onEscapeKey = [this] { finish(); };

    unitLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    unitLabel.setJustificationType (juce::Justification::left);

    // Outlined in the accent ("OK") and in grey.
    PresetButtonLookAndFeel::setButtonColours (okButton, PresetChrome::fill, PresetChrome::accent, PresetChrome::background);
    okButton.onClick = [this] { applyText(); };

    PresetButtonLookAndFeel::setButtonColours (defaultButton, PresetChrome::fill, PresetChrome::grey, PresetChrome::background);
    defaultButton.onClick = [this] { setToDefault(); };

    valueBox.setLookAndFeel (&lookAndFeel);
    okButton.setLookAndFeel (&lookAndFeel);
    defaultButton.setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueBox);
    addAndMakeVisible (unitLabel);
    addAndMakeVisible (okButton);
    addAndMakeVisible (defaultButton);
}

ControlEditorParameter::~ControlEditorParameter()
{
    valueBox.setLookAndFeel (nullptr);
    okButton.setLookAndFeel (nullptr);
    defaultButton.setLookAndFeel (nullptr);
}

bool ControlEditorParameter::showsNames() const
{
    return parameter != nullptr && parameter->valueText != nullptr && ! useCustomRange
           && (parameter->unit == ParameterUnit::integer || parameter->unit == ParameterUnit::boolean);
}

bool ControlEditorParameter::showsPeriod() const
{
    return parameter != nullptr && ValueText::showsPeriod (parameter->unit, parameter->flags);
}

void ControlEditorParameter::setUp (const ControlEditorTarget& target)
{
    hostParameter = target.hostParameter;
    parameter = target.entry.parameter;

    const auto& entry = target.entry;
    float value = hostParameter != nullptr ? hostParameter->convertFrom0to1 (hostParameter->getValue()) : 0.0f;

    if (showsPeriod())
        value = 1000.0f / value;

    useCustomRange = entry.useCustomRange;
    if (useCustomRange)
    {
        customDefault = entry.customDefault;
        customUnitText = entry.unitText;
        rangeStart = entry.rangeStart;
        rangeEnd = entry.rangeEnd;
        toProportion = entry.toProportion;
        fromProportion = entry.fromProportion;

        value = fromProportion != nullptr ? fromProportion (rangeStart, rangeEnd, value) : rangeStart + (rangeEnd - rangeStart) * value;
    }

    if (showsNames())
        valueBox.setText (juce::String (parameter->valueText (static_cast<int> (std::lround (value)))), false);
    else
        valueBox.setText (streamText (value), false);
    nameLabel.setText (entry.displayName, juce::dontSendNotification);

    const bool ownUnit = useCustomRange && entry.unitText.isNotEmpty();
    unitLabel.setText (ownUnit ? entry.unitText : (parameter != nullptr ? unitText (*parameter) : juce::String()),
                       juce::dontSendNotification);

    valueBox.toFront (true);
}

void ControlEditorParameter::applyText()
{
    // Text that gives no value keeps the parameter and the panel as they are, the text still in
    // the box to be corrected.
    float value = 0.0f;
    if (! readText (value))
    {
        valueBox.grabKeyboardFocus();
        return;
    }

    assign (value);
    finish();
}

bool ControlEditorParameter::readText (float& value) const
{
    const auto text = valueBox.getText();

    // A choice reads as the host's parameter box reads it: one of its names, or its number.
    if (showsNames())
    {
        int named = 0;
        if (! ValueText::readNamedValue (text.toRawUTF8(), parameter->valueText, static_cast<int> (parameter->minimum),
                                         static_cast<int> (parameter->maximum), named))
            return false;

        value = static_cast<float> (named);
        return true;
    }

    // Any other value is a number, bare or followed by a unit the panel shows: an entry with a
    // range of its own takes its label; a parameter's own range every unit its control shows the
    // value in ("s" for a second or more of a time in ms, "k" or "kHz" for thousands of hertz).
    const auto label = unitLabel.getText().toStdString();
    const ValueText::Units ownLabel { { label } };
    const auto& units = useCustomRange || parameter == nullptr ? ownLabel : ValueText::unitsOf (parameter->unit, parameter->flags);

    double number = 0.0;
    if (! ValueText::readTypedNumber (text.toRawUTF8(), units, number))
        return false;

    value = toFloat (number);

    // A period of 0 ms is the fastest rate there is: the top of the range.
    if (showsPeriod())
        value = value != 0.0f ? 1000.0f / value : std::numeric_limits<float>::infinity();

    if (useCustomRange)
        value = toProportion != nullptr ? toProportion (rangeStart, rangeEnd, value) : (value - rangeStart) / (rangeEnd - rangeStart);

    return true;
}

void ControlEditorParameter::setToDefault()
{
    if (parameter != nullptr)
        assign (useCustomRange ? customDefault : parameter->defaultValue);

    finish();
}

void ControlEditorParameter::assign (float plainValue)
{
    // A custom range of no width or a conversion of its own may still produce something that is
    // no number; the parameter keeps its value then. Infinities land on the range's ends.
    if (hostParameter == nullptr || std::isnan (plainValue))
        return;

    const auto& range = hostParameter->getNormalisableRange();
    setPlainValueIfDifferent (hostParameter, juce::jlimit (range.start, range.end, plainValue));
}

void ControlEditorParameter::finish()
{
    if (delegate != nullptr)
        delegate->editingFinished();
}

juce::String ControlEditorParameter::unitText (const Parameter& p)
{
    // The first of the units the value is typed in is the one it is shown in.
    const auto& units = ValueText::unitsOf (p.unit, p.flags);
    if (units.empty())
        return {};

    const auto shown = units.front().text;
    return juce::String::fromUTF8 (shown.data(), static_cast<int> (shown.size()));
}

void ControlEditorParameter::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    nameLabel.setBounds (0, 0, w, h / 3);

    const int rowY = h / 3 + 4;
    const int rowHeight = h / 3 - 8;
    valueBox.setBounds (4, rowY, 3 * w / 6 - 4, rowHeight);
    unitLabel.setBounds (3 * w / 6 + 4, rowY, w / 6 - 4, rowHeight);
    okButton.setBounds (4 * w / 6 + 4, rowY, 2 * w / 6 - 8, rowHeight);

    defaultButton.setBounds (4, 2 * h / 3 + 4, w - 8, h / 3 - 8);

    static const juce::Font light = createOswaldFont (OswaldWeight::light);

    auto nameFont = light;
    nameFont.setHeight (0.25f * static_cast<float> (h));
    nameLabel.setFont (nameFont);

    auto valueFont = light;
    valueFont.setHeight (0.2f * static_cast<float> (h));
    unitLabel.setFont (valueFont);
    valueBox.setFont (valueFont);
    valueBox.applyFontToAllText (valueFont);
}
