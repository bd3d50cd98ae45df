#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// One child of a page and its share of the page's width.
struct PageItem
{
    juce::Component* component = nullptr;
    float weight = 0.0f;
};

// Sections side by side, each as wide as its weight's share of the page. The page does not own
// its sections.
class Page : public juce::Component
{
public:
    Page (std::vector<PageItem> items, std::string name);
    ~Page() override;

    void resized() override;

    const std::vector<PageItem> items;
    // The text of the page's button in the page selector.
    const std::string name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
