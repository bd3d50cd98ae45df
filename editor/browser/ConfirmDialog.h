#pragma once

#include "ConfirmDialogDelegate.h"
#include "Dialog.h"

#include "controls/binding/LeftButtonOnly.h"

// Asks before the browser deletes (mode 0) or overwrites (mode 1) a preset: the question, the
// confirm button on the left and CANCEL on the right. Either button closes the question and tells
// the delegate the answer.
class ConfirmDialog : public Dialog
{
public:
    explicit ConfirmDialog (ConfirmDialogDelegate* delegate);
    ~ConfirmDialog() override;

    // Sets the question and the confirm button for the mode; another mode leaves both empty.
    void setMode (int newMode);

    void visibilityChanged() override;
    void resized() override;

    // Closes the question and tells the delegate it was declined.
    void cancel() override;

    ConfirmDialogDelegate* const delegate;
    juce::Label question;
    LeftButtonOnly<juce::TextButton> confirmButton;
    LeftButtonOnly<juce::TextButton> cancelButton;
    int mode = 0;

private:
    void confirm();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};
