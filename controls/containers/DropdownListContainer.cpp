/*
 * Binds a choice parameter to a centred item label, a combo box menu lying over it, and two arrow
 * buttons that step through the items with wrap-around. Every way of choosing ends in choose,
 * which writes the item's index as the parameter's plain value. The display changes only when the
 * followed value changes and the owner then calls applyPendingUpdate, which sets the label text
 * and the combo box selection together. Colour and dimming go to the look-and-feel, the label and
 * both arrows through applyColours.
 */
#include "DropdownListContainer.h"

#include "controls/ControlHelpers.h"
#include "controls/look/Fonts.h"

DropdownListContainer::DropdownListContainer (Parameter* controlParameter, std::string displayName,
                                              const std::vector<std::string>& labels)
    : UIContainer (controlParameter, std::move (displayName)),
      itemLabel (std::make_unique<juce::Label>()),
      comboBox (std::make_unique<juce::ComboBox>()),
      previousButton (std::make_unique<CustomArrowButton> ("previous", 0.5f, colour)),
      nextButton (std::make_unique<CustomArrowButton> ("next", 0.0f, colour))
{
    for (const auto& label : labels)
        items.add (toJuceString (spacedBeforeCapitals (label)));

    itemLabel->setJustificationType (juce::Justification::centred);
    itemLabel->setInterceptsMouseClicks (false, false);

    // Combo box ids start at 1 because JUCE uses id 0 for no selection, so item i has id i + 1.
    for (int i = 0; i < items.size(); ++i)
        comboBox->addItem (items[i], i + 1);

    comboBox->setLookAndFeel (&lookAndFeel);

    // The arrows on top; the combo box covers the label, which lets clicks through to it.
    addAndMakeVisible (*itemLabel);
    addAndMakeVisible (*comboBox);
    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*nextButton);

    // Stepping wraps round: with three items, previous from 0 chooses 2 and next from 2 chooses 0.
    previousButton->onClick = [this]
    {
        const int index = currentIndex() - 1;
        choose (index < 0 ? items.size() - 1 : index);
    };

    nextButton->onClick = [this]
    {
        const int index = currentIndex() + 1;
        choose (index >= items.size() ? 0 : index);
    };

    comboBox->onChange = [this] { comboBoxChanged(); };
    applyColours();
}

DropdownListContainer::~DropdownListContainer()
{
    follower.stop();
    // The combo box is detached from the member look-and-feel before anything is destroyed, so it
    // never refers to it after it is gone.
    comboBox->setLookAndFeel (nullptr);
    nextButton.reset();
    previousButton.reset();
    comboBox.reset();
    itemLabel.reset();
}

void DropdownListContainer::resized()
{
    UIContainer::resized();

    const float W = static_cast<float> (getWidth());
    const float T = static_cast<float> (titleHeight);
    const float below = static_cast<float> (getHeight()) - T;
    // The arrow size is the smaller of 18% of the width and 90% of the area below the title. With
    // W = 200 and 30 pixels below the title, this gives min(36, 27) = 27.
    const float a = juce::jmin (0.18f * W, 0.9f * below);

    // Sizes are truncated to whole pixels, and negative widths or heights become 0.
    const auto set = [] (juce::Component& component, float x, float y, float w, float h)
    {
        component.setBounds (static_cast<int> (x), static_cast<int> (y), juce::jmax (0, static_cast<int> (w)),
                             juce::jmax (0, static_cast<int> (h)));
    };

    set (*previousButton, 2.0f, T + 2.0f, a, below);
    set (*nextButton, W - a, T + 2.0f, a, below);
    // The label sits between the two arrows with a 2-pixel gap on each side.
    set (*itemLabel, a + 2.0f, T, W - 2.0f * a - 4.0f, below - 2.0f);
    set (*comboBox, 0.0f, T, W, below);

    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto labelFont = font;
    // The height is 90% of the title height, kept at least 0.1 so a zero title height still gives
    // a usable font.
    labelFont.setHeight (juce::jlimit (0.1f, 10000.0f, 0.9f * T));
    itemLabel->setFont (labelFont);
}

void DropdownListContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    valueTree = &tree;

    // Without a parameter nothing is followed, so pendingUpdate is never raised and the list stays
    // empty.
    if (parameter == nullptr)
        return;

    hostParameter = findHostParameter (tree, juce::String (parameter->id));

    // Without a host parameter the list shows no item and its arrows and menu change nothing.
    if (hostParameter == nullptr)
        return;

    follower.follow (tree, { parameter->id });

    // The current item shows at the owner's first update.
    pendingUpdate.store (true, std::memory_order_release);
}

int DropdownListContainer::currentIndex() const
{
    return toIntRounded (follower.latest (0));
}

void DropdownListContainer::applyPendingUpdate()
{
    if (! pendingUpdate.exchange (false, std::memory_order_acquire))
        return;

    const int index = currentIndex();
    // An index outside the items, such as a value beyond the list, shows an empty label and no
    // selected item.
    const bool known = index >= 0 && index < items.size();
    itemLabel->setText (known ? items[index] : juce::String(), juce::dontSendNotification);

    // Shown without a change notification: JUCE's asynchronous one would write the shown index
    // back to the parameter later, a stale or missing (-1) one included.
    comboBox->setSelectedId (known ? index + 1 : 0, juce::dontSendNotification);
}

void DropdownListContainer::comboBoxChanged()
{
    const int id = comboBox->getSelectedId();

    // Only a choice from the menu arrives here, and it always names an item.
    if (id > 0)
        choose (id - 1);
}

void DropdownListContainer::choose (int index)
{
    // The arrows and the menu both write here. The label changes only after the follower reports
    // the new value and applyPendingUpdate runs.
    setPlainValueIfDifferent (hostParameter, static_cast<float> (index));
}

void DropdownListContainer::applyColours()
{
    // Dimming keeps the hue at an alpha of 0x66, and the arrows are repainted so they pick up the
    // new colour at once.
    const auto effective = dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x66)) : colour;
    lookAndFeel.menuColour = effective;
    itemLabel->setColour (juce::Label::textColourId, effective);

    for (auto* arrow : { previousButton.get(), nextButton.get() })
    {
        arrow->arrowColour = effective;
        arrow->repaint();
    }
}

void DropdownListContainer::setColour (juce::Colour newColour)
{
    UIContainer::setColour (newColour);
    applyColours();
}

void DropdownListContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    applyColours();
}
