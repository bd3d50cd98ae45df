/*
 * Holds one toggle button per category, titled in upper case and styled by the selector's own
 * look-and-feel, and switches on those named in a selection.
 */
#include "CategoriesSelector.h"

#include <algorithm>

CategoriesSelector::CategoriesSelector() = default;

CategoriesSelector::~CategoriesSelector()
{
    // Detaches every button from the selector's look-and-feel before the buttons are destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);

    buttons.clear();
}

void CategoriesSelector::setCategories (const std::vector<juce::String>& names)
{
    // Appends to any buttons already there.
    for (const auto& name : names)
    {
        auto button = std::make_unique<juce::ToggleButton> (name.toUpperCase());
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252525));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00b8f8));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000));
        button->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

void CategoriesSelector::setSelection (const std::vector<juce::String>& names)
{
    for (auto& button : buttons)
    {
        // Texts are upper case, so only a lower-case name matches, e.g. "bass" turns on BASS;
        // buttons not named keep their state.
        const auto lower = button->getButtonText().toLowerCase();
        if (std::find (names.begin(), names.end(), lower) != names.end())
            button->setToggleState (true, juce::dontSendNotification);
    }

    selection = names;
}
