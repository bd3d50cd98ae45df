/*
 * Lays out a section's controls on a grid of row units and weighted columns, paints its gradient
 * and places its title. The editor fills containers by parameter index, then setUpContainers
 * colours the controls and hides the alternates. resized computes the inner area and the title
 * height before layoutContainers, which uses both. Alternates get their cell's bounds, so they
 * overlap it.
 */
#include "Section.h"

#include "controls/look/Fonts.h"
#include "controls/look/TextRules.h"
#include "controls/UIContainer.h"

#include <algorithm>

Section::Section (std::vector<SectionColumn> sectionColumns, std::string sectionName, juce::Colour sectionColour,
                  std::map<int, std::vector<int>> sectionAlternates)
    : colour (sectionColour),
      name (upperCaseAscii (std::move (sectionName))),
      columns (std::move (sectionColumns)),
      alternates (std::move (sectionAlternates))
{
    title.setText (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())), juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, colour);
    addAndMakeVisible (title);
}

Section::~Section()
{
    // The editor owns the controls; it deletes them before the design deletes the sections.
    containers.clear();
}

bool Section::containsKey (int parameterIndex) const
{
    for (const auto& column : columns)
        for (const auto& cell : column.cells)
            if (cell.parameterIndex == parameterIndex)
                return true;

    // Only the alternate lists are searched here, not the map's keys.
    for (const auto& [cellIndex, list] : alternates)
        if (std::find (list.begin(), list.end(), parameterIndex) != list.end())
            return true;

    return false;
}

UIContainer* Section::containerFor (int parameterIndex) const
{
    const auto found = containers.find (parameterIndex);
    return found != containers.end() ? found->second : nullptr;
}

std::vector<UIContainer*> Section::containersOfCell (int parameterIndex) const
{
    // The cell's own control comes first, then its alternates in list order; an index with no
    // placed control gives null and is removed, so an empty result means nothing to place.
    std::vector<UIContainer*> result { containerFor (parameterIndex) };

    const auto found = alternates.find (parameterIndex);
    if (found != alternates.end())
        for (const int alternate : found->second)
            result.push_back (containerFor (alternate));

    result.erase (std::remove (result.begin(), result.end(), nullptr), result.end());
    return result;
}

void Section::setUpContainers()
{
    for (const auto& column : columns)
    {
        for (const auto& cell : column.cells)
        {
            if (auto* control = containerFor (cell.parameterIndex))
                control->setColour (colour);

            const auto found = alternates.find (cell.parameterIndex);
            if (found == alternates.end())
                continue;

            for (const int alternate : found->second)
            {
                if (auto* control = containerFor (alternate))
                {
                    control->setVisible (false);
                    control->setColour (colour);
                }
            }
        }
    }
}

void Section::paint (juce::Graphics& g)
{
    // A one-pixel border is left on every side; the max keeps the fill from taking a negative size
    // in a component under two pixels.
    const int w = std::max (getWidth() - 2, 0);
    const int h = std::max (getHeight() - 2, 0);

    // The gradient runs downwards, from alpha 54 at y 1 to alpha 3 at y h.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (static_cast<juce::uint8> (54)), 0.0f, 1.0f,
                                             colour.withAlpha (static_cast<juce::uint8> (3)), 0.0f, static_cast<float> (h),
                                             false));
    g.fillRect (1, 1, w, h);
}

void Section::resized()
{
    // For a 200 by 100 section, inner is (4, 2, 192, 96) and the title is 9 pixels high, which is
    // 96 times 0.1 truncated.
    inner = { 4, 2, std::max (getWidth() - 8, 0), std::max (getHeight() - 4, 0) };
    titleHeight = static_cast<int> (static_cast<float> (inner.getHeight()) * 0.1f);

    title.setBounds (inner.getX(), inner.getY(), inner.getWidth(), titleHeight);

    // The font is created once for all sections and copied before its height is set, so the shared
    // font is never changed.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    auto titleFont = font;
    titleFont.setHeight (0.9f * static_cast<float> (titleHeight));
    title.setFont (titleFont);

    layoutContainers();
}

void Section::layoutContainers()
{
    // The row count is the tallest column's stack of heights and gaps, truncated; the width unit
    // is the inner width divided by the sum of the weights, truncated to whole pixels.
    float weightSum = 0.0f;
    float tallest = 0.0f;

    for (const auto& column : columns)
    {
        weightSum += column.weight;

        float stack = 0.0f;
        for (const auto& cell : column.cells)
            stack += cell.rows + cell.rowsBefore;

        tallest = std::max (tallest, stack);
    }

    const int rowCount = static_cast<int> (tallest);
    // A section with no rows or no weight places nothing, which also keeps the divisions below
    // from dividing by zero.
    if (rowCount <= 0 || weightSum <= 0.0f)
        return;

    // With an inner area of 192 by 96, a title of 9 and a tallest stack of 4 rows, rowUnit is 87 /
    // 4 = 21. With weights 1 and 2, columnUnit is 64, so the second column starts at x 4 + 64 =
    // 68, and a one-row cell in it is 128 wide and 21 high.
    const int rowUnit = (inner.getHeight() - titleHeight) / rowCount;
    const auto columnUnit = static_cast<float> (static_cast<int> (static_cast<float> (inner.getWidth()) / weightSum));
    const auto top = static_cast<float> (inner.getY() + titleHeight);

    float weightsBefore = 0.0f;

    for (const auto& column : columns)
    {
        const int x = static_cast<int> (static_cast<float> (inner.getX()) + columnUnit * weightsBefore);
        float stack = 0.0f;

        for (const auto& cell : column.cells)
        {
            // The gap is added before the cell is placed and its height after, so the next cell
            // starts below this one.
            stack += cell.rowsBefore;

            const int y = static_cast<int> (static_cast<float> (rowUnit) * stack + top);
            const int height = static_cast<int> (static_cast<float> (rowUnit) * cell.rows);
            const int width = static_cast<int> (cell.columns * column.weight * columnUnit);

            for (auto* control : containersOfCell (cell.parameterIndex))
            {
                // sideLines may hold fewer than two entries; a missing entry counts as no line.
                const bool left = control->sideLines.size() > 0 && control->sideLines[0];
                const bool right = control->sideLines.size() > 1 && control->sideLines[1];

                // A control without side lines keeps a one-pixel gap to its neighbours.
                if (! left && ! right)
                    control->setBounds (x + 1, y + 1, std::max (width - 2, 0), std::max (height - 2, 0));
                else
                    control->setBounds (x, y, std::max (width, 0), std::max (height, 0));
            }

            stack += cell.rows;
        }

        weightsBefore += column.weight;
    }
}
