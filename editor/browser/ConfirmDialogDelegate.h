#pragma once

// What the preset browser's confirmation dialog reports: the question of this mode (0: delete the
// preset, 1: overwrite it) was answered yes, or no.
class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;

    virtual void confirmed (int mode) = 0;
    virtual void cancelled (int mode) = 0;
};
