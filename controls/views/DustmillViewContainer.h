#pragma once

#include "AnimatedView.h"
#include "controls/UIContainer.h"

#include <array>
#include <vector>

// One sound grain as the view draws it: a short stroke receding into the floor grid.
struct Grain
{
    float depth = 0.0f;   // where the grain starts along the depth axis, 10000 to one unit
    float length = 0.0f;  // its full extent along the depth axis (same scale); also sets its fades
    float lateral = 0.0f; // left/right position: the stroke sits at x = lateral * 0.1
    int32_t colourIndex = 0; // into the view's four grain colours
    float height = 0.5f;  // vertical position, 0 to 1 with 0.5 at the centre
    float size = 1.0f;    // stroke thickness factor
    float progress = 0.0f; // how much of the grain has played, 0 to 1
    bool reversed = false; // the stroke grows toward the viewer
    float fadeSharpness = 0.0f; // 0 gives the longest fades; larger values shorten them

    bool operator== (const Grain& other) const noexcept;
    bool operator!= (const Grain& other) const noexcept { return ! (*this == other); }
};

// The screen point of a 3-D point (x, y, z) in a view of this size; (-1, -1) for a point that
// has no projection (on the viewer's plane, or not a number).
juce::Point<float> projectToView (float x, float y, float z, float width, float height);

// The perspective floor grid behind the grains, projected once per size.
class DustmillViewBackground final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Path gridPath;
};

// The grains a product's code puts into `grains` (on the message thread), drawn as fading strokes.
class GrainsComponent final : public AnimatedView
{
public:
    GrainsComponent();

    void paint (juce::Graphics& g) override;
    void update() override;

    std::vector<Grain> grains;
    const std::array<juce::Colour, 4> grainColours { juce::Colour (0xffff6759), juce::Colour (0xff54bd61),
                                                     juce::Colour (0xffffcc00), juce::Colour (0xff00b8f8) };

    bool hasNewFrame() const override { return grainsChanged; }

private:
    // What the last frame found, to repaint only when the grains changed.
    std::vector<Grain> shownGrains;
    bool grainsChanged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrainsComponent)
};

// An animated view of sound grains over a perspective floor grid. It binds no host parameter.
class DustmillViewContainer : public UIContainer
{
public:
    DustmillViewContainer (Parameter* parameter, std::string name);
    ~DustmillViewContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState&) override {}

    std::unique_ptr<DustmillViewBackground> background;
    std::unique_ptr<GrainsComponent> grainsView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DustmillViewContainer)
};
