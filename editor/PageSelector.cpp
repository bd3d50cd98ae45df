/*
 * Turns page names into a row of radio-grouped toggle buttons, drawn with the selector's own
 * look-and-feel, and tells the delegate the index of any button a click leaves on.
 */
#include "PageSelector.h"

PageSelector::PageSelector (PageSelectorDelegate* selectorDelegate) : delegate (selectorDelegate)
{
}

PageSelector::~PageSelector()
{
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);

    buttons.clear();
}

void PageSelector::setPages (const std::vector<std::string>& names, int selected)
{
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<LeftButtonOnly<juce::ToggleButton>>();
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setButtonText (juce::String::fromUTF8 (names[i].data(), static_cast<int> (names[i].size())));
        button->setRadioGroupId (1);
        addAndMakeVisible (*button);

        const int index = static_cast<int> (i);
        // Set without notification, so building the row reports no choice; a selected index
        // outside the names leaves every button off.
        if (index == selected)
            button->setToggleState (true, juce::dontSendNotification);

        // JUCE also runs the handler of the button its radio group switches off.
        button->onClick = [this, index, raw = button.get()]
        {
            if (delegate != nullptr && raw->getToggleState())
                delegate->pageSelected (index);
        };

        buttons.push_back (std::move (button));
    }

    resized();
}

void PageSelector::resized()
{
    if (buttons.empty())
        return;

    const auto w = static_cast<float> (std::max (getWidth() - 2, 0));
    const int h = std::max (getHeight() - 2, 0);
    const auto n = static_cast<float> (buttons.size());

    // Equal slices of a row inset by one pixel: at width 302 with three buttons, w is 300, so the
    // buttons start at 1, 101 and 201 and each is 100 wide.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (static_cast<int> (w * static_cast<float> (i) / n + 1.0f), 1, static_cast<int> (w / n), h);
}
