#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What a categories selector reports: the lower-case names now switched on, in the order in which
// they were switched on.
class CategoriesSelectorDelegate
{
public:
    virtual ~CategoriesSelectorDelegate() = default;

    virtual void categoriesChanged (std::vector<juce::String> selection) = 0;
};
