#pragma once

#include "controls/binding/HostParameter.h"

#include <string>

// What a host hears of one parameter: "[" and "]" for a gesture's begin and end, "v" for value
// changes (repeats counted once, so drags of any length compare alike).
struct HostEventRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostEventRecorder (HostParameter& watched) : parameter (watched) { parameter.addListener (this); }
    ~HostEventRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        if (events.empty() || events.back() != 'v')
            events += 'v';
    }

    void parameterGestureChanged (int, bool starting) override { events += starting ? '[' : ']'; }

    HostParameter& parameter;
    std::string events;
};
