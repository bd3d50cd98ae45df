/*
 * Shows a yes-or-no question over the browser panel and hands the answer, tagged with the current
 * mode, to its delegate. setMode picks the wording and the confirm button's text and colour before
 * the dialog is shown. Either button, or Escape through the base dialog's cancel, hides it.
 */
#include "ConfirmDialog.h"

#include "editor/PresetChrome.h"

namespace
{
    const juce::String deleteQuestion ("Are you sure you want to delete this preset?");
    const juce::String overwriteQuestion ("Are you sure you want to overwrite this preset?");
}

ConfirmDialog::ConfirmDialog (ConfirmDialogDelegate* confirmDelegate) : delegate (confirmDelegate)
{
    addAndMakeVisible (question);
    question.setLookAndFeel (&lookAndFeel);
    // Starts with the delete wording, matching mode 0.
    question.setText (deleteQuestion, juce::dontSendNotification);
    question.setJustificationType (juce::Justification::centred);

    cancelButton.setButtonText ("CANCEL");
    confirmButton.setButtonText ("DELETE");

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (confirmButton);
    PresetChrome::styleTextButton (cancelButton, lookAndFeel, PresetChrome::grey);
    PresetChrome::styleTextButton (confirmButton, lookAndFeel, PresetChrome::red);

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
}

ConfirmDialog::~ConfirmDialog()
{
    question.setLookAndFeel (nullptr);
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void ConfirmDialog::setMode (int newMode)
{
    mode = newMode;

    juce::String buttonText;
    juce::String questionText;
    // Stays transparent, with empty texts, for a mode other than 0 or 1.
    juce::Colour outline (0x00000000);

    if (mode == 0)
    {
        buttonText = "DELETE";
        questionText = deleteQuestion;
        outline = PresetChrome::red;
    }
    else if (mode == 1)
    {
        buttonText = "SAVE";
        questionText = overwriteQuestion;
        outline = PresetChrome::accent;
    }

    confirmButton.setButtonText (buttonText);
    confirmButton.setColour (juce::TextButton::textColourOnId, outline);
    question.setText (questionText, juce::dontSendNotification);
}

void ConfirmDialog::confirm()
{
    // Without anyone to tell, the question stays open.
    if (delegate == nullptr)
        return;

    delegate->confirmed (mode);
    setVisible (false);
}

void ConfirmDialog::cancel()
{
    // Hidden first, so a dialog the delegate shows in answer, such as the browser's reopened
    // save-as dialog, is the only one showing.
    setVisible (false);

    if (delegate != nullptr)
        delegate->cancelled (mode);
}

void ConfirmDialog::visibilityChanged()
{
    if (! isVisible())
        return;

    // The confirm button takes the keyboard.
    bringToFrontWith (confirmButton);
}

void ConfirmDialog::resized()
{
    placeBox (0.3f, 0.4f);
    const float bx = box.getX();
    const float by = box.getY();
    const float bw = box.getWidth();
    const float bh = box.getHeight();

    const float half = bh * 0.5f;
    const float g = half * 0.1f;
    const float gh = g * 0.5f;

    question.setBounds (static_cast<int> (bx), static_cast<int> (by), static_cast<int> (bw), static_cast<int> (half - gh));

    // With a 1000 by 500 panel the box is 400 by 100 at (300, 200): the question is 47 high, and
    // the buttons, 197 wide and 45 high, start at y 255, one at x 300 and one at x 502.
    placeButtonRow (confirmButton, cancelButton, static_cast<int> (half + by + g), static_cast<int> (half - g), gh);
}
