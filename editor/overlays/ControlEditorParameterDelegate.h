#pragma once

// What a control editor panel reports to its overlay.
class ControlEditorParameterDelegate
{
public:
    virtual ~ControlEditorParameterDelegate() = default;

    // A value was applied (or the default set); the overlay closes.
    virtual void editingFinished() = 0;
};
