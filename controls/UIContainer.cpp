/*
 * Base behaviour of each control. It draws an uppercase title sized from the parent's height and
 * short side lines at mid-height. A right click on the container or any child hands the Parameter
 * to the delegate's editor. Colour and dimming are passed on to the look-and-feels that subclasses
 * register.
 */
#include "UIContainer.h"

#include "controls/look/Fonts.h"

namespace
{
    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }
}

UIContainer::UIContainer (Parameter* controlParameter, std::string displayName)
    : title (std::make_unique<juce::Label>()),
      name (upperCaseAscii (std::move (displayName)))
{
    title->setText (fromUtf8 (name), juce::dontSendNotification);
    title->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*title);
    parameter = controlParameter;

    // Mouse events on any child (slider, buttons, title) also reach mouseDown, for the right click.
    addMouseListener (this, true);
}

UIContainer::~UIContainer()
{
    removeMouseListener (this);
    title.reset();
}

void UIContainer::mouseDown (const juce::MouseEvent& event)
{
    // Left clicks pass through untouched. The editor opens only when there is a delegate and a
    // Parameter to show.
    if (! event.mods.isRightButtonDown() || delegate == nullptr || parameter == nullptr)
        return;

    if (isRepeatedPress (event))
        return;

    // An empty name falls back to one built from the parameter's ID.
    const std::string entryName = name.empty() ? displayNameFromId (parameter->id) : name;
    delegate->showControlEditor ({ ControlEditorEntry (fromUtf8 (entryName), parameter) });
}

bool UIContainer::isRepeatedPress (const juce::MouseEvent& event)
{
    // A press on the container's own area arrives twice: directly and as its own deep listener.
    if (event.eventTime == lastPressTime && event.originalComponent == lastPressComponent)
        return true;

    // Two deliveries count as the same press only when both the time and the original component
    // match.
    lastPressTime = event.eventTime;
    lastPressComponent = event.originalComponent;
    return false;
}

void UIContainer::paint (juce::Graphics& g)
{
    const bool left = sideLines.size() > 0 && sideLines[0];
    const bool right = sideLines.size() > 1 && sideLines[1];

    if (! left && ! right)
        return;

    // The lines sit at the middle of the area below the title: a height of 100 with a title of 20
    // gives y = 60.
    const auto y = static_cast<float> (titleHeight + (getHeight() - titleHeight) / 2);
    const auto width = static_cast<float> (getWidth());

    juce::Path lines;

    if (left)
    {
        lines.startNewSubPath (0.0f, y);
        lines.lineTo (2.0f, y);
    }

    if (right)
    {
        lines.startNewSubPath (width, y);
        lines.lineTo (width - 2.0f, y);
    }

    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x80)));
    g.strokePath (lines, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void UIContainer::resized()
{
    if (! showTitle)
        return;

    // The title takes 8% of the parent's height and its font 80% of that, so a 500 px parent gives
    // a 40 px title with a 32 px font.
    titleHeight = static_cast<int> (static_cast<float> (getParentHeight()) * 0.08f);
    title->setBounds (0, 0, getWidth(), titleHeight);

    // The font is created once and copied, so each title can set its own height.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto titleFont = font;
    titleFont.setHeight (static_cast<float> (titleHeight) * 0.8f);
    title->setFont (titleFont);
}

void UIContainer::followColourAndDimming (CommonLookAndFeel& lookAndFeel)
{
    lookAndFeel.colour = colour;
    lookAndFeel.dimmed = dimmed;
    // Only the pointer is kept, so the look-and-feel has to outlive any later setColour or
    // setDimmed call on this container.
    styledLookAndFeels.push_back (&lookAndFeel);
}

void UIContainer::setColour (juce::Colour newColour)
{
    colour = newColour;

    for (auto* lookAndFeel : styledLookAndFeels)
        lookAndFeel->colour = newColour;
}

void UIContainer::setDimmed (bool shouldBeDimmed)
{
    dimmed = shouldBeDimmed;

    for (auto* lookAndFeel : styledLookAndFeels)
        lookAndFeel->dimmed = shouldBeDimmed;

    repaint();
}
