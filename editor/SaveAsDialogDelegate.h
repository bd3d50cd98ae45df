#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the save-as dialog reports: a name was typed and submitted with these (lower-case)
// categories.
class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;

    virtual void saveAs (juce::String name, std::vector<juce::String> categories) = 0;
};
