#pragma once

#include "DSPKernel.h"
#include "Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The host parameters a processor builds from its kernel's parameter list. Text typed in a
// host's parameter box is read by our own number reader (ValueText), never by JUCE's: a number,
// bare or followed by a unit its control shows ("1k" and "1.5 kHz" on a frequency), or a choice's
// name. Text that gives no value, a number with anything else after it among them, keeps the
// parameter where it is.
//
// Each parameter hands every new plain value to its kernel itself, on the thread that set it: host
// automation reaches the kernel's mailbox without the value tree's listener list (a lock) and
// without converting the value again.
namespace ProcessorParameters
{
    // The host parameter for an ordinary (non-meter) parameter: an integer parameter for unit 1,
    // a switch for unit 2, else a float parameter, over the parameter's converters when it has them.
    // An integer parameter or a switch with a value text shows its values by their names and reads
    // them back (ValueText::readNamedValue). With a kernel, every change of the value is handed to it.
    std::unique_ptr<juce::RangedAudioParameter> create (const Parameter& parameter, DSPKernel* kernel = nullptr);
}
