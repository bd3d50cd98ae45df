#pragma once

// What the preset browser's confirmation dialog reports: the question of this mode was answered
// yes (0: delete the preset, 1: overwrite it).
class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;

    virtual void confirmed (int mode) = 0;
};
