#pragma once

#include <juce_graphics/juce_graphics.h>

// Small vector icons built for the size of the box they are drawn in, so they stay sharp at any
// editor scale; the caller strokes or fills them in its own colour and thickness.
class IconPath
{
public:
    virtual ~IconPath() = default;

    // The icon in the box from (0, 0) to (width, height).
    virtual juce::Path createPath (float width, float height) const = 0;
};

// The five face of a die (the header's randomise button).
class DicePath : public IconPath
{
public:
    juce::Path createPath (float width, float height) const override;
};

// A head above shoulders (the USER group).
class UserPath : public IconPath
{
public:
    juce::Path createPath (float width, float height) const override;
};

// A five-pointed star (a favourite mark), sized and placed by the height alone.
class StarPath : public IconPath
{
public:
    juce::Path createPath (float width, float height) const override;
};

// A folder outline with its tab on the left half (a preset pack).
class PresetPackPath : public IconPath
{
public:
    juce::Path createPath (float width, float height) const override;
};
