#pragma once

#include "ControlEditorEntry.h"

#include <vector>

// What a control asks of the editor that owns it.
class UIContainerDelegate
{
public:
    virtual ~UIContainerDelegate() = default;

    // Opens the typed-value panel for these parameters, in display order.
    virtual void showControlEditor (std::vector<ControlEditorEntry> entries) = 0;
};
