#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

struct Parameter;
class DSPKernel;

// The host parameters a processor builds from its kernel's parameter list, and the host's bypass
// switch, which JUCE's VST3 client makes. Text typed in a host's parameter box is read by our own
// number reader (ValueText), never by JUCE's: a number, bare or followed by a unit its control
// shows ("1k" and "1.5 kHz" on a frequency), or a choice's name or number. Text that gives no value,
// a number with anything else after it among them, keeps the parameter where it is, and the
// client tells the host so.
//
// Each parameter hands every new plain value to its kernel itself, on the thread that set it: host
// automation reaches the kernel's mailbox without the value tree's listener list (a lock) and
// without converting the value again.
//
// Only the declarations below, JUCE's and the standard library's names are seen here: the VST3
// client includes this header.
namespace ProcessorParameters
{
    // A host parameter that tells a text it reads from one it refuses. JUCE's getValueForText
    // cannot tell: it gives the current value for a refused text. The VST3 client asks this for a
    // host's getParamValueByString and answers kResultFalse when the text gives no value.
    class TextReading
    {
    public:
        virtual ~TextReading() = default;

        // The 0..1 value the text gives, or none.
        virtual std::optional<float> readValueText (const juce::String& text) const = 0;
    };

    // The host parameter for an ordinary (non-meter) parameter: an integer parameter for unit 1,
    // a switch for unit 2, else a float parameter, over the parameter's converters when it has them.
    // An integer parameter with a value text and every switch show their values by their names
    // ("Off" and "On" for a switch without a value text) and read them back, or their numbers
    // (ValueText::readNamedValue). With a kernel, every change of the value is handed to it.
    std::unique_ptr<juce::RangedAudioParameter> create (const Parameter& parameter, DSPKernel* kernel = nullptr);

    // The host's bypass switch, ID "byps", named "Bypass", off at first: shown as "Off" and "On" and
    // read as the plug-in's own named switches are, by those names in any case or by 0 and 1.
    std::unique_ptr<juce::AudioParameterBool> createBypass();
}
