#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

class UIContainer;

// One control of a section's column: its parameter, its height and the empty gap above it in
// row units, and its width as a multiple of the column's width (2 reaches over the next column).
struct SectionCell
{
    int parameterIndex = 0;
    float rows = 1.0f;
    float rowsBefore = 0.0f;
    float columns = 1.0f;
};

// Cells stacked downwards, and the column's share of the section's width.
struct SectionColumn
{
    std::vector<SectionCell> cells;
    float weight = 1.0f;
};

// A titled grid of controls in the section colour. The editor places each control it builds in
// the section that names its parameter; the section lays them out but owns none of them.
class Section : public juce::Component
{
public:
    // alternates: controls that take the same place as a cell's control and start hidden, by the
    // cell's parameter index; the editor shows one of them at a time.
    Section (std::vector<SectionColumn> columns, std::string name, juce::Colour colour,
             std::map<int, std::vector<int>> alternates);
    ~Section() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Whether a cell or an alternate of this section stands for the parameter.
    bool containsKey (int parameterIndex) const;

    // Gives every placed control the section colour and hides the alternates; once, after the
    // editor has placed every control.
    void setUpContainers();

    // Places the controls in their cells.
    void layoutContainers();

    const juce::Colour colour;
    const std::string name;
    const std::vector<SectionColumn> columns;
    juce::Label title;
    juce::Rectangle<int> inner;
    int titleHeight = 0;
    std::map<int, UIContainer*> containers;
    const std::map<int, std::vector<int>> alternates;

private:
    UIContainer* containerFor (int parameterIndex) const;

    // The cell's control and every alternate of it.
    std::vector<UIContainer*> containersOfCell (int parameterIndex) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};
