#include "ProcessorParameters.h"

#include "ValueText.h"

#include <atomic>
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
            // Automation converts on every change: the notes of the range's ends are worked out
            // once (the range hands its converters its own ends, which never change).
            const float lowNote = frequencyToNote (minimum);
            const float highNote = frequencyToNote (maximum);
            juce::NormalisableRange<float> range (
                minimum, maximum,
                [=] (float, float, float x) { return logFrequencyFromNotes (lowNote, highNote, x); },
                [=] (float, float, float value) { return logFrequencyToNotes (minimum, maximum, lowNote, highNote, value); });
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

    // Where a host parameter's changes go: the kernel's mailbox for one parameter, lock-free.
    class KernelLink
    {
    public:
        KernelLink (DSPKernel* kernelToFeed, int32_t parameterIndex)
            : kernel (kernelToFeed), index (static_cast<uint64_t> (parameterIndex)) {}

        void send (float plainValue) const
        {
            if (kernel != nullptr)
                kernel->setParameter (index, plainValue, kernel->getRampSamples());
        }

    private:
        DSPKernel* const kernel;
        const uint64_t index;
    };

    class FloatParameter : public juce::AudioParameterFloat
    {
    public:
        FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                        float defaultValue, KernelLink link)
            : juce::AudioParameterFloat (id, name, range, defaultValue, juce::AudioParameterFloatAttributes().withLabel ({})),
              kernelLink (link),
              position (convertTo0to1 (get()))
        {
        }

        // The position of the value, worked out once per change: the host, the VST3 client and
        // the value tree all ask for it at every change, and the converters behind it are costly.
        float getValue() const override { return position.load (std::memory_order_relaxed); }

        // The number the text starts with (a unit may follow), limited to the range.
        float getValueForText (const juce::String& text) const override
        {
            ValueText::Number number;
            if (! ValueText::readNumber (viewOf (text), number))
                return convertTo0to1 (get());

            const auto& range = getNormalisableRange();
            return convertTo0to1 (static_cast<float> (juce::jlimit<double> (range.start, range.end, number.value)));
        }

    protected:
        void valueChanged (float newValue) override
        {
            position.store (convertTo0to1 (newValue), std::memory_order_relaxed);
            kernelLink.send (newValue);
        }

    private:
        const KernelLink kernelLink;
        std::atomic<float> position;
    };

    class BoolParameter : public juce::AudioParameterBool
    {
    public:
        BoolParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue, KernelLink link)
            : juce::AudioParameterBool (id, name, defaultValue, juce::AudioParameterBoolAttributes().withLabel ({})),
              kernelLink (link)
        {
        }

    protected:
        void valueChanged (bool newValue) override { kernelLink.send (newValue ? 1.0f : 0.0f); }

    private:
        const KernelLink kernelLink;
    };

    class IntParameter : public juce::AudioParameterInt
    {
    public:
        IntParameter (const juce::ParameterID& id, const juce::String& name, int minimum, int maximum, int defaultValue,
                      ParameterValueText valueTextFunction, KernelLink link)
            : juce::AudioParameterInt (id, name, minimum, maximum, defaultValue, attributesFor (valueTextFunction)),
              kernelLink (link),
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

    protected:
        void valueChanged (int newValue) override { kernelLink.send (static_cast<float> (newValue)); }

    private:
        static juce::AudioParameterIntAttributes attributesFor (ParameterValueText text)
        {
            auto attributes = juce::AudioParameterIntAttributes().withLabel ({});
            if (text != nullptr)
                attributes = attributes.withStringFromValueFunction ([text] (int value, int) { return juce::String (text (value)); });

            return attributes;
        }

        const KernelLink kernelLink;
        const ParameterValueText valueText;
    };
}

namespace ProcessorParameters
{
    std::unique_ptr<juce::RangedAudioParameter> create (const Parameter& p, DSPKernel* kernel)
    {
        const KernelLink link (kernel, p.index);
        const juce::ParameterID id { juce::String (p.id), 1 };
        const juce::String name (p.id);

        if (p.unit == ParameterUnit::integer)
            return std::make_unique<IntParameter> (id, name, static_cast<int> (p.minimum), static_cast<int> (p.maximum),
                                                   static_cast<int> (p.defaultValue), p.valueText, link);

        if (p.unit == ParameterUnit::boolean)
            return std::make_unique<BoolParameter> (id, name, p.defaultValue != 0.0f, link);

        const auto range = p.hasConverters() ? rangeWithConverters (p)
                                             : juce::NormalisableRange<float> (p.minimum, p.maximum, 0.01f, 1.0f);

        return std::make_unique<FloatParameter> (id, name, range, p.defaultValue, link);
    }
}
