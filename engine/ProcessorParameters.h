#pragma once

#include "Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The host parameters a processor builds from its kernel's parameter list. Text typed in a
// host's parameter box is read by our own number reader (ValueText), never by JUCE's; text that
// names no value keeps the parameter where it is.
namespace ProcessorParameters
{
    // The host parameter for an ordinary (non-meter) parameter: an integer parameter for unit 1,
    // a switch for unit 2, else a float parameter, over the parameter's converters when it has them.
    std::unique_ptr<juce::RangedAudioParameter> create (const Parameter& parameter);
}
