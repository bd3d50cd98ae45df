#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the save-as dialog reports: a name was typed and submitted with these (lower-case)
// categories. Ok lets the dialog close; a failure keeps it open with the name and shows the
// failure's message, so the user can correct the name.
class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;

    virtual juce::Result saveAs (juce::String name, std::vector<juce::String> categories) = 0;
};
