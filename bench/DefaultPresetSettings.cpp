// Writes the values the module's kernel receives from the default preset ("4bars"), as the
// processor loads it from the factory archive stored in the module, through the host parameters
// and their grid: one "{ index, "ID", value }," line per parameter. The JUCE-free benchmarks and
// the kernel driver include the file, so they run the kernel at the very values the module runs.
//   KovrinDefaultPresetSettings <output file>
// The processor keeps its user presets and settings under HOME: the build runs this with a HOME
// of its own.

#include "engine/flanger/FlangerProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <cstdio>
#include <string>

namespace
{
    // The plain value a host parameter hands to the kernel: what its valueChanged() receives.
    float plainValueOf (const juce::RangedAudioParameter& parameter)
    {
        if (const auto* floating = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
            return floating->get();
        if (const auto* integral = dynamic_cast<const juce::AudioParameterInt*> (&parameter))
            return static_cast<float> (integral->get());
        if (const auto* onOff = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
            return onOff->get() ? 1.0f : 0.0f;
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    // The shortest text that reads back as the same float, as a C++ float literal.
    std::string floatLiteral (float value)
    {
        char buffer[32] = {};
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
        std::string text (buffer, result.ptr);
        if (text.find_first_of (".e") == std::string::npos)
            text += ".0";
        return text + "f";
    }

    int kernelIndexOf (const ParameterList& parameters, const juce::String& id)
    {
        for (const auto& parameter : parameters)
            if (id == parameter->id.c_str())
                return parameter->index;
        return -1;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String lines;
    {
        FlangerProcessor processor;
        processor.prepareToPlay (48000.0, 512);

        // The benchmarks call these settings "4bars": another default preset would make that a lie.
        if (processor.currentPreset == nullptr || ! processor.currentPreset->name.equalsIgnoreCase ("4bars"))
        {
            std::fprintf (stderr, "the first prepare did not load the preset 4bars\n");
            return 1;
        }

        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
            const int index = ranged != nullptr ? kernelIndexOf (processor.getKernel().getParameters(), ranged->paramID) : -1;
            if (index < 0)
            {
                std::fprintf (stderr, "a host parameter has no kernel parameter: %s\n", parameter->getName (64).toRawUTF8());
                return 1;
            }
            lines << "{ " << index << ", \"" << ranged->paramID << "\", " << floatLiteral (plainValueOf (*ranged)) << " },\n";
        }
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const juce::String text = "// Written by KovrinDefaultPresetSettings at build time; do not edit.\n" + lines;
    // Rewritten only when it changes, so the benchmarks are not rebuilt for nothing.
    if (output.existsAsFile() && output.loadFileAsString() == text)
        return 0;
    if (! output.getParentDirectory().createDirectory() || ! output.replaceWithText (text, false, false, "\n"))
    {
        std::fprintf (stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
