#pragma once

#include "controls/ControlEditorEntry.h"
#include "controls/binding/HostParameter.h"

// One parameter the control editor shows: the host parameter it sets and what the control
// handed over for it.
struct ControlEditorTarget
{
    HostParameter* hostParameter = nullptr;
    ControlEditorEntry entry;
};
