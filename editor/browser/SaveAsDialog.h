#pragma once

#include "CategoriesSelector.h"
#include "Dialog.h"
#include "SaveAsDialogDelegate.h"

#include "editor/MessageLine.h"

#include "controls/binding/LeftButtonOnly.h"

// Asks for the name and the categories of a new preset. It keeps the last name and category
// switches from one use to the next; SAVE (or Return) submits a name that is not empty once the
// white space at its ends is gone. A name the delegate refuses stays in the box, with the reason
// under the dialog's box until the name changes. Escape is CANCEL.
class SaveAsDialog : public Dialog
{
public:
    explicit SaveAsDialog (SaveAsDialogDelegate* delegate);
    ~SaveAsDialog() override;

    // Hands the typed name and the switched-on categories to the delegate and closes when the
    // delegate takes them; an empty name, or no delegate, leaves the dialog open.
    void submit();

    // The name box's text without white space at either end: the name checked, compared with the
    // presets there are and saved.
    juce::String typedName() const;

    void visibilityChanged() override;
    void resized() override;

    CategoriesSelector categoriesSelector;
    SaveAsDialogDelegate* const delegate;
    juce::Label title;
    juce::TextEditor nameBox;
    LeftButtonOnly<juce::TextButton> saveButton;
    LeftButtonOnly<juce::TextButton> cancelButton;
    // The reason a name was refused, under the dialog's box.
    MessageLine message { lookAndFeel };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsDialog)
};
