/*
 * Builds category toggle buttons, keeps the lower-case names of those switched on, and reports
 * every change to its delegate. setCategories creates the buttons and wires each click to
 * toggleCategory, which edits the selection and passes it on. setSelection switches buttons on
 * from outside without a report. resized places the buttons either in one line shared by text
 * length or in wrapped, centred rows.
 */
#include "CategoriesSelector.h"

#include <algorithm>

CategoriesSelector::CategoriesSelector() = default;

CategoriesSelector::~CategoriesSelector()
{
    // Each button lets go of the member look-and-feel before the buttons are destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);

    buttons.clear();
}

void CategoriesSelector::setCategories (const std::vector<juce::String>& names)
{
    for (const auto& name : names)
    {
        auto button = std::make_unique<LeftButtonOnly<juce::ToggleButton>> (name.toUpperCase());
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252525));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00b8f8));
        // Off, the text is transparent; the preset browser turns it white for the current preset's
        // categories.
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000));
        button->setLookAndFeel (&lookAndFeel);
        // The captured reference stays good because each button lives behind its own unique_ptr,
        // whose target does not move when the vector grows.
        button->onClick = [this, name, &toggle = *button] { toggleCategory (name, toggle); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

void CategoriesSelector::setSelection (const std::vector<juce::String>& names)
{
    for (auto& button : buttons)
    {
        // Buttons show the name upper-cased, so lower-casing the text gives back the name as the
        // selection keeps it; buttons not named keep their state.
        const auto lower = button->getButtonText().toLowerCase();
        if (std::find (names.begin(), names.end(), lower) != names.end())
            button->setToggleState (true, juce::dontSendNotification);
    }

    selection = names;
}

void CategoriesSelector::toggleCategory (const juce::String& name, juce::Button& button)
{
    const auto lower = name.toLowerCase();

    // On adds the name at the end, so the selection keeps switching order; off removes every copy
    // of it.
    if (button.getToggleState())
        selection.push_back (lower);
    else
        selection.erase (std::remove (selection.begin(), selection.end(), lower), selection.end());

    if (delegate != nullptr)
        delegate->categoriesChanged (selection);
}

void CategoriesSelector::resized()
{
    if (buttons.empty())
        return;

    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    struct Placement
    {
        float x = 0.0f;
        int row = 0;
        float width = 0.0f;
    };

    std::vector<Placement> placements (buttons.size());
    // Weight is text length plus one: in one line, BASS, LEAD and PAD (weights 5, 5 and 4) over
    // 280 pixels get 100, 100 and 80.
    const auto weight = [this] (size_t i) { return static_cast<float> (buttons[i]->getButtonText().length() + 1); };

    int rows = 1;

    if (proportionalLayout)
    {
        float total = 0.0f;
        for (size_t i = 0; i < buttons.size(); ++i)
            total += weight (i);

        float x = 0.0f;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const float width = weight (i) / total * W;
            placements[i] = { x, 0, width };
            x += width;
        }
    }
    else
    {
        // Centres the row's buttons, which share the used width u, in the whole width.
        const auto centreRow = [&] (int row, float used)
        {
            float x = (W - used) * 0.5f;
            for (auto& placement : placements)
            {
                if (placement.row != row)
                    continue;

                placement.x = x;
                x += placement.width;
            }
        };

        float x = 0.0f;
        int row = 0;

        for (size_t i = 0; i < buttons.size(); ++i)
        {
            // With W = 300, a four-letter text is 5 / 9.5 * 100, about 52.6 pixels wide.
            const float width = weight (i) / 9.5f * W / 3.0f;

            // A button that alone reaches the width still starts a row of its own.
            if (x + width >= W)
            {
                // The finished row is centred by the width it used before the next row begins.
                centreRow (row, x);
                ++row;
                x = 0.0f;
            }

            placements[i] = { x, row, width };

            if (i == buttons.size() - 1)
                centreRow (row, x + width);

            x += width;
        }

        rows = row + 1;
    }

    const auto rowCount = static_cast<float> (rows);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto& placement = placements[i];
        // Each row gets an equal share of the height: three rows in 90 pixels start at 0, 30 and
        // 60, each 30 high.
        buttons[i]->setBounds (static_cast<int> (placement.x), static_cast<int> (static_cast<float> (placement.row) / rowCount * H),
                               static_cast<int> (placement.width), static_cast<int> (1.0f / rowCount * H));
    }
}
