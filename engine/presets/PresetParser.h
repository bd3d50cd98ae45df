#pragma once

#include "engine/dsp/ParameterList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// A preset document read back: the parameter tree and the preset's categories.
struct ParsedPreset
{
    juce::ValueTree state;
    std::vector<juce::String> categories;
};

struct PresetPackInfo
{
    juce::String name;
    juce::String description;
};

// Reads and writes preset documents (XML property lists). Holds no state.
class PresetParser
{
public:
    virtual ~PresetParser() = default;

    // dictionary is the root's first child element (null reads as an empty dictionary).
    virtual std::unique_ptr<ParsedPreset> readPreset (juce::ValueTree defaultTree, const juce::XmlElement* dictionary,
                                                      const ParameterList& parameters) const;

    // The document's root "plist"; the caller writes it with JUCE's default text format.
    virtual std::unique_ptr<juce::XmlElement> writePreset (juce::ValueTree tree, const ParameterList& parameters,
                                                           std::vector<juce::String> categories) const;

    // The categories of a preset document alone, without its values: all a preset list needs.
    static std::vector<juce::String> readCategories (const juce::XmlElement* dictionary);

    virtual std::unique_ptr<PresetPackInfo> readPackInfo (const juce::XmlElement* dictionary) const;

    // A value as preset files hold it: a 32-bit float with at most six significant digits (up to
    // eight from 10000 to below 1000000, enough for its hundredths), in the C locale's general
    // format whatever the process's locale.
    static juce::String formatValue (float value);
};
