/*
 * A modal-style box that asks for a preset name and categories, then hands the trimmed name to the
 * delegate's saveAs. Typing updates SAVE and clears any shown refusal, and Return or SAVE submits.
 * Escape or CANCEL goes to the base's cancel. The dialog hides only when the delegate accepts, and
 * hiding clears the refusal line. Showing it again brings the name box forward with its old text
 * selected. resized derives all rows from the box that placeBox sets.
 */
#include "SaveAsDialog.h"

#include "editor/PresetChrome.h"

#include "controls/look/Fonts.h"

#include "engine/presets/PresetNames.h"

SaveAsDialog::SaveAsDialog (SaveAsDialogDelegate* saveAsDelegate) : delegate (saveAsDelegate)
{
    categoriesSelector.proportionalLayout = true;

    addAndMakeVisible (title);
    addAndMakeVisible (nameBox);
    addAndMakeVisible (categoriesSelector);

    title.setLookAndFeel (&lookAndFeel);
    title.setText ("Save preset as...", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);

    cancelButton.setButtonText ("CANCEL");
    saveButton.setButtonText ("SAVE");

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
    PresetChrome::styleTextButton (cancelButton, lookAndFeel, PresetChrome::grey);
    PresetChrome::styleTextButton (saveButton, lookAndFeel, PresetChrome::accent);

    PresetChrome::styleTextBox (nameBox, PresetChrome::white, "ENTER PRESET NAME...");

    // The line is added without being made visible, so it takes no room in the dialog until a
    // refusal is shown.
    addChildComponent (message);

    cancelButton.onClick = [this] { cancel(); };
    saveButton.onClick = [this] { submit(); };
    nameBox.onReturnKey = [this] { submit(); };
    // The name box keeps Escape to itself: it would not reach the dialog otherwise.
    nameBox.onEscapeKey = [this] { cancel(); };
    nameBox.onTextChange = [this]
    {
        // This tests the trimmed name, so a name of only spaces keeps SAVE disabled. Any edit
        // removes the old refusal, since the reason may no longer apply.
        saveButton.setEnabled (typedName().isNotEmpty());
        message.clear();
    };

    // onTextChange does not run for the empty box at construction, so the disabled start is set
    // here.
    saveButton.setEnabled (false);
}

SaveAsDialog::~SaveAsDialog()
{
    title.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

juce::String SaveAsDialog::typedName() const
{
    return PresetNames::trimmed (nameBox.getText());
}

void SaveAsDialog::submit()
{
    const auto name = typedName();
    // Return reaches this point even while SAVE is disabled, so the empty-name test is repeated
    // here.
    if (delegate == nullptr || name.isEmpty())
        return;

    const auto taken = delegate->saveAs (name, categoriesSelector.selection);
    if (taken.failed())
    {
        message.show (taken.getErrorMessage());

        // Back to the name, caret at its end, to be corrected rather than typed again.
        nameBox.grabKeyboardFocus();
        nameBox.moveCaretToEnd();
        return;
    }

    // Hiding runs visibilityChanged, which clears the message line.
    setVisible (false);
}

void SaveAsDialog::visibilityChanged()
{
    if (! isVisible())
    {
        message.clear();
        return;
    }

    bringToFrontWith (nameBox);

    // Typing replaces the last name, also when the focus did not move.
    nameBox.selectAll();
}

void SaveAsDialog::resized()
{
    // Example: a box 200 high gives f 50, g 5, gh 2.5 and rows 45 high. The title starts at by +
    // 2.5, the name at by + 52.5, the categories at by + 107.5 (35 high), and the buttons at by +
    // 152.5.
    placeBox (0.25f, 0.3f);
    const float bx = box.getX();
    const float by = box.getY();
    const float bw = box.getWidth();
    const float bh = box.getHeight();

    const float f = bh * 0.25f;
    const float g = f * 0.1f;
    const float gh = g * 0.5f;
    const int rowHeight = static_cast<int> (f - g);

    const int x = static_cast<int> (bx);
    const int width = static_cast<int> (bw);
    title.setBounds (x, static_cast<int> (gh + by), width, rowHeight);
    nameBox.setBounds (x, static_cast<int> (f + by + gh), width, rowHeight);
    // jmax keeps the categories' height at zero instead of negative when the box is very short.
    categoriesSelector.setBounds (x, static_cast<int> (2.0f * f + by + g * 1.5f), width, juce::jmax (0, static_cast<int> (f - g * 3.0f)));

    placeButtonRow (saveButton, cancelButton, static_cast<int> (3.0f * f + by + gh), rowHeight, gh);

    // Under the drawn box (a tenth larger than the box on every side), as wide as it.
    message.setBounds (static_cast<int> (bx - bw * 0.1f), static_cast<int> (by + bh * 1.1f + f * 0.25f),
                       static_cast<int> (bw * 1.2f), rowHeight);

    // The font is made once for all dialogs, and each layout sets a height of three quarters of a
    // row step (37.5 when f is 50).
    static const juce::Font nameFont = createOswaldFont (OswaldWeight::light);
    auto font = nameFont;
    font.setHeight (f * 0.75f);
    nameBox.setFont (font);
}
