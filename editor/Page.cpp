#include "Page.h"

Page::Page (std::vector<PageItem> pageItems, std::string pageName)
    : items (std::move (pageItems)), name (std::move (pageName))
{
    for (const auto& item : items)
        if (item.component != nullptr)
            addAndMakeVisible (*item.component);
}

Page::~Page()
{
    // The design owns the sections and deletes them after the page.
    removeAllChildren();
}

void Page::resized()
{
    float sum = 0.0f;
    for (const auto& item : items)
        sum += item.weight;

    if (items.empty() || sum <= 0.0f)
        return;

    const auto width = static_cast<float> (getWidth());
    const int height = getHeight();
    int x = 0;

    // Each item starts where the previous one ends; the fractions are dropped, so the last item
    // may end a few pixels short of the page's edge.
    for (const auto& item : items)
    {
        const float w = width * item.weight / sum;

        if (item.component != nullptr)
            item.component->setBounds (x, 0, static_cast<int> (w), height);

        x = static_cast<int> (static_cast<float> (x) + w);
    }
}
