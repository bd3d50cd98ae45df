#pragma once

#include "controls/HostParameter.h"

#include <string>

// What a host hears of one parameter: gesture begins and ends, and value changes between them.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostRecorder (HostParameter& watched) : parameter (watched) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { events += "v"; }
    void parameterGestureChanged (int, bool starting) override { events += starting ? "[" : "]"; }

    // Repeated value changes count as one, so drags of any length compare alike.
    std::string summary() const
    {
        std::string result;
        for (char c : events)
            if (! (c == 'v' && ! result.empty() && result.back() == 'v'))
                result += c;
        return result;
    }

    HostParameter& parameter;
    std::string events;
};
