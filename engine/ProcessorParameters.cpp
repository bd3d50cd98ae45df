#include "ProcessorParameters.h"

#include "engine/dsp/DSPKernel.h"
#include "engine/dsp/Parameter.h"
#include "ValueText.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace
{
    std::string_view viewOf (const juce::String& text)
    {
        return std::string_view (text.toRawUTF8());
    }

    // Every continuous host parameter keeps a 0.01 step, counted from zero (HostGrid) rather than
    // from its range's minimum as JUCE's interval counts it, so values that are multiples of 0.01
    // stay exact. The interval stays set for JUCE's step count.
    juce::NormalisableRange<float> withGrid (juce::NormalisableRange<float> range)
    {
        range.interval = 0.01f;
        return range;
    }

    // A lambda rather than the function itself: a function pointer held by a std::function
    // would make the module export the type information of its type.
    const auto snapToGrid = [] (float start, float end, float value) { return HostGrid::snap (start, end, value); };

    // The 0..1 position of a legal value through a converter pair, chosen among the floats next
    // to the converter's result so that the value read back from it is that same value. The
    // log-frequency pair works in single-precision notes, whose steps are some thousandths of a
    // hertz at several kHz: its rounding alone could land a typed or saved hundredth on its
    // neighbour.
    template <typename From, typename To>
    float positionHolding (float minimum, float maximum, float value, const From& from, const To& to)
    {
        const float legal = HostGrid::snap (minimum, maximum, value);
        const auto holds = [&] (float position) { return HostGrid::snap (minimum, maximum, from (position)) == legal; };

        const float position = to (value);
        if (holds (position))
            return position;

        float below = position, above = position;
        for (int step = 0; step < 4; ++step)
        {
            above = std::nextafter (above, 1.0f);
            below = std::nextafter (below, 0.0f);
            if (holds (above))
                return above;
            if (holds (below))
                return below;
        }

        return position;
    }

    juce::NormalisableRange<float> rangeOf (const Parameter& p)
    {
        const float minimum = p.minimum;
        const float maximum = p.maximum;

        if (! p.hasConverters())
        {
            // JUCE's own linear mapping, written out: the grid comes only with mapping functions.
            return withGrid ({ minimum, maximum,
                               [] (float start, float end, float x) { return start + (end - start) * x; },
                               [] (float start, float end, float value) { return clampValue ((value - start) / (end - start), 0.0f, 1.0f); },
                               snapToGrid });
        }

        const auto from = p.from0to1;
        const auto to = p.to0to1;

        if (from == logFrequencyFrom0to1 && to == logFrequencyTo0to1)
        {
            // Automation converts on every change: the notes of the range's ends are worked out
            // once (the range hands its converters its own ends, which never change).
            const float lowNote = frequencyToNote (minimum);
            const float highNote = frequencyToNote (maximum);
            const auto fromNotes = [=] (float x) { return logFrequencyFromNotes (lowNote, highNote, x); };
            const auto toNotes = [=] (float value) { return logFrequencyToNotes (minimum, maximum, lowNote, highNote, value); };
            return withGrid ({ minimum, maximum,
                               [=] (float, float, float x) { return fromNotes (x); },
                               [=] (float, float, float value) { return positionHolding (minimum, maximum, value, fromNotes, toNotes); },
                               snapToGrid });
        }

        // The cubic and square pairs give back every value to within a few of its float steps,
        // far inside a hundredth: their positions need no search.
        return withGrid ({ minimum, maximum,
                           [from] (float start, float end, float x) { return from (start, end, x); },
                           [to] (float start, float end, float value) { return to (start, end, value); },
                           snapToGrid });
    }

    // Two decimals, as JUCE shows a 0.01 step; a range's end off the grid (0.025 Hz) with the
    // digits it needs, so that every text reads back as the value it shows.
    juce::String textOfGridValue (float value, int maximumLength)
    {
        juce::String text;
        if (HostGrid::nearest (value) == value)
        {
            text = juce::String (value, 2);
        }
        else
        {
            char buffer[32] = {};
            const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, value);
            text = juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
        }

        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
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

    // The units a host's box takes after a continuous parameter's number: those its control shows,
    // except for a rate its control shows as a period: the host's texts give that rate in Hz, so
    // in Hz it is typed.
    const ValueText::Units& hostUnitsOf (const Parameter& p)
    {
        return ValueText::showsPeriod (p.unit, p.flags) ? ValueText::unitsOf (ParameterUnit::rate, ParameterFlags::rateInHz)
                                                        : ValueText::unitsOf (p.unit, p.flags);
    }

    // A JUCE parameter that reads text through readValueText: a text that gives no value keeps
    // the parameter where it is.
    template <typename JuceParameter>
    class TextReadingParameter : public JuceParameter, public ProcessorParameters::TextReading
    {
    public:
        using JuceParameter::JuceParameter;

        float getValueForText (const juce::String& text) const final
        {
            // The current value, through the base class: JUCE's parameter kinds make it private.
            const juce::AudioProcessorParameter& parameter = *this;
            return readValueText (text).value_or (parameter.getValue());
        }
    };

    class FloatParameter : public TextReadingParameter<juce::AudioParameterFloat>
    {
    public:
        FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                        float defaultValue, const ValueText::Units& typedUnits, KernelLink link)
            : TextReadingParameter (id, name, range, defaultValue,
                                    juce::AudioParameterFloatAttributes().withLabel ({}).withStringFromValueFunction (textOfGridValue)),
              units (typedUnits),
              kernelLink (link),
              position (convertTo0to1 (get()))
        {
        }

        // The position of the value, worked out once per change: the host, the VST3 client and
        // the value tree all ask for it at every change, and the converters behind it are costly.
        float getValue() const override { return position.load (std::memory_order_relaxed); }

        // The number typed, bare or followed by a unit its control shows, limited to the range.
        std::optional<float> readValueText (const juce::String& text) const override
        {
            double value = 0.0;
            if (! ValueText::readTypedNumber (viewOf (text), units, value))
                return std::nullopt;

            const auto& range = getNormalisableRange();
            return convertTo0to1 (static_cast<float> (juce::jlimit<double> (range.start, range.end, value)));
        }

    protected:
        void valueChanged (float newValue) override
        {
            // The new value lies on the grid already: the range converts it without snapping again.
            position.store (getNormalisableRange().convertTo0to1 (newValue), std::memory_order_relaxed);
            kernelLink.send (newValue);
        }

    private:
        const ValueText::Units& units;
        const KernelLink kernelLink;
        std::atomic<float> position;
    };

    // A switch, shown by the names of its two positions, takes either name in any case or its
    // number, 0 or 1, as an integer parameter with named values does.
    class SwitchParameter : public TextReadingParameter<juce::AudioParameterBool>
    {
    public:
        SwitchParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue,
                         ParameterValueText valueTextFunction, KernelLink link)
            : TextReadingParameter (id, name, defaultValue,
                                    juce::AudioParameterBoolAttributes().withLabel ({}).withStringFromValueFunction (
                                        [valueTextFunction] (bool value, int) { return juce::String (valueTextFunction (value ? 1 : 0)); })),
              valueText (valueTextFunction),
              kernelLink (link)
        {
        }

        // A switch reads back what it means: 0 or 1, whatever value between a host sent (JUCE
        // keeps the value as sent and only its reading as a bool rounds it).
        float getValue() const override { return get() ? 1.0f : 0.0f; }

        std::optional<float> readValueText (const juce::String& text) const override
        {
            int value = 0;
            if (! ValueText::readNamedValue (viewOf (text), valueText, 0, 1, value))
                return std::nullopt;

            return value != 0 ? 1.0f : 0.0f;
        }

    protected:
        void valueChanged (bool newValue) override { kernelLink.send (newValue ? 1.0f : 0.0f); }

    private:
        const ParameterValueText valueText;
        const KernelLink kernelLink;
    };

    // The names of a switch that has none of its own, as JUCE shows a switch.
    const char* offOrOn (int value)
    {
        return value != 0 ? "On" : "Off";
    }

    class IntParameter : public TextReadingParameter<juce::AudioParameterInt>
    {
    public:
        IntParameter (const juce::ParameterID& id, const juce::String& name, int minimum, int maximum, int defaultValue,
                      ParameterValueText valueTextFunction, KernelLink link)
            : TextReadingParameter (id, name, minimum, maximum, defaultValue, attributesFor (valueTextFunction)),
              kernelLink (link),
              valueText (valueTextFunction)
        {
        }

        // Integers are steps, not a continuum: hosts get the step count (maximum - minimum)
        // through it, which JUCE's integer parameter leaves at 0.
        bool isDiscrete() const override { return true; }

        // A parameter with named values takes each value's name (any case) or its number; any
        // other parameter takes a number alone, an integer having no unit to follow it.
        std::optional<float> readValueText (const juce::String& text) const override
        {
            const auto& range = getNormalisableRange();

            if (valueText != nullptr)
            {
                int value = 0;
                if (ValueText::readNamedValue (viewOf (text), valueText, static_cast<int> (range.start), static_cast<int> (range.end), value))
                    return convertTo0to1 (static_cast<float> (value));
            }
            else
            {
                double number = 0.0;
                if (ValueText::readTypedNumber (viewOf (text), {}, number))
                    return convertTo0to1 (static_cast<float> (juce::jlimit<double> (range.start, range.end, std::round (number))));
            }

            return std::nullopt;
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
            return std::make_unique<SwitchParameter> (id, name, p.defaultValue != 0.0f, p.valueText != nullptr ? p.valueText : offOrOn, link);

        return std::make_unique<FloatParameter> (id, name, rangeOf (p), p.defaultValue, hostUnitsOf (p), link);
    }

    std::unique_ptr<juce::AudioParameterBool> createBypass()
    {
        return std::make_unique<SwitchParameter> (juce::ParameterID { "byps" }, "Bypass", false, offOrOn, KernelLink (nullptr, 0));
    }
}
