#include "ProcessorParameters.h"

#include "ValueText.h"

#include <cmath>

namespace
{
    std::string_view viewOf (const juce::String& text)
    {
        return std::string_view (text.toRawUTF8());
    }

    juce::NormalisableRange<float> rangeWithConverters (const Parameter& p)
    {
        const float minimum = p.minimum;
        const float maximum = p.maximum;
        const auto from = p.from0to1;
        const auto to = p.to0to1;

        if (from == logFrequencyFrom0to1 && to == logFrequencyTo0to1)
        {
            // Automation converts on every change: the notes of the range's ends are worked out once.
            const float lowNote = frequencyToNote (minimum);
            const float highNote = frequencyToNote (maximum);
            auto sameRange = [minimum, maximum] (float start, float end) { return start == minimum && end == maximum; };
            juce::NormalisableRange<float> range (
                minimum, maximum,
                [=] (float start, float end, float x) { return sameRange (start, end) ? logFrequencyFromNotes (lowNote, highNote, x) : from (start, end, x); },
                [=] (float start, float end, float value) {
                    return sameRange (start, end) ? logFrequencyToNotes (minimum, maximum, lowNote, highNote, value) : to (start, end, value);
                });
            range.interval = 0.01f;
            return range;
        }

        juce::NormalisableRange<float> range (
            minimum, maximum,
            [from] (float start, float end, float x) { return from (start, end, x); },
            [to] (float start, float end, float value) { return to (start, end, value); });
        range.interval = 0.01f;
        return range;
    }

    class FloatParameter : public juce::AudioParameterFloat
    {
    public:
        using juce::AudioParameterFloat::AudioParameterFloat;

        // The number the text starts with (a unit may follow), limited to the range.
        float getValueForText (const juce::String& text) const override
        {
            ValueText::Number number;
            if (! ValueText::readNumber (viewOf (text), number))
                return convertTo0to1 (get());

            const auto& range = getNormalisableRange();
            return convertTo0to1 (static_cast<float> (juce::jlimit<double> (range.start, range.end, number.value)));
        }
    };

    class IntParameter : public juce::AudioParameterInt
    {
    public:
        IntParameter (const juce::ParameterID& id, const juce::String& name, int minimum, int maximum, int defaultValue,
                      ParameterValueText valueTextFunction)
            : juce::AudioParameterInt (id, name, minimum, maximum, defaultValue, attributesFor (valueTextFunction)),
              valueText (valueTextFunction)
        {
        }

        // A parameter with named values takes each value's name or its number; any other
        // parameter takes the number its text starts with, as JUCE reads integers.
        float getValueForText (const juce::String& text) const override
        {
            const auto& range = getNormalisableRange();
            const auto positionOf = [this, &range] (double value)
            {
                return convertTo0to1 (static_cast<float> (juce::jlimit<double> (range.start, range.end, std::round (value))));
            };

            if (valueText != nullptr)
            {
                const auto typed = text.removeCharacters (" \t\r\n");

                for (auto value = static_cast<int> (range.start); value <= static_cast<int> (range.end); ++value)
                    if (typed == juce::String (valueText (value)))
                        return convertTo0to1 (static_cast<float> (value));

                double number = 0.0;
                if (ValueText::readWholeNumber (viewOf (text), number))
                    return positionOf (number);
            }
            else
            {
                ValueText::Number number;
                if (ValueText::readNumber (viewOf (text), number))
                    return positionOf (number.value);
            }

            return convertTo0to1 (static_cast<float> (get()));
        }

    private:
        static juce::AudioParameterIntAttributes attributesFor (ParameterValueText text)
        {
            auto attributes = juce::AudioParameterIntAttributes().withLabel ({});
            if (text != nullptr)
                attributes = attributes.withStringFromValueFunction ([text] (int value, int) { return juce::String (text (value)); });

            return attributes;
        }

        const ParameterValueText valueText;
    };
}

namespace ProcessorParameters
{
    std::unique_ptr<juce::RangedAudioParameter> create (const Parameter& p)
    {
        const juce::ParameterID id { juce::String (p.id), 1 };
        const juce::String name (p.id);

        if (p.unit == ParameterUnit::integer)
            return std::make_unique<IntParameter> (id, name, static_cast<int> (p.minimum), static_cast<int> (p.maximum),
                                                   static_cast<int> (p.defaultValue), p.valueText);

        if (p.unit == ParameterUnit::boolean)
            return std::make_unique<juce::AudioParameterBool> (id, name, p.defaultValue != 0.0f,
                                                               juce::AudioParameterBoolAttributes().withLabel ({}));

        const auto range = p.hasConverters() ? rangeWithConverters (p)
                                             : juce::NormalisableRange<float> (p.minimum, p.maximum, 0.01f, 1.0f);

        return std::make_unique<FloatParameter> (id, name, range, p.defaultValue,
                                                 juce::AudioParameterFloatAttributes().withLabel ({}));
    }
}
