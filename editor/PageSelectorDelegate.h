#pragma once

// What the page selector asks of the editor that owns it.
class PageSelectorDelegate
{
public:
    virtual ~PageSelectorDelegate() = default;

    // The user chose the page at this position.
    virtual void pageSelected (int pageIndex) = 0;
};
