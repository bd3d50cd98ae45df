/*
 * Draws sound grains as perspective strokes over a floor grid, with projectToView dividing x and y
 * by depth to place every point of both. The background rebuilds its grid path on the first paint
 * after each resize and is cached as an image. The grain view's update copies grains into
 * shownGrains when they differ and reports that as a new frame. The container stacks both views
 * below its title strip.
 */
#include "DustmillViewContainer.h"

#include <cmath>

namespace
{
    constexpr int grainsFramePeriod = 33;
    constexpr float pi = 3.1415927f;

    // Any non-finite field would give a stroke with NaN or infinite points, so paint skips such a
    // grain.
    bool isFinite (const Grain& grain)
    {
        return std::isfinite (grain.depth) && std::isfinite (grain.length) && std::isfinite (grain.lateral)
               && std::isfinite (grain.height) && std::isfinite (grain.size) && std::isfinite (grain.progress)
               && std::isfinite (grain.fadeSharpness);
    }

    // How thick the stroke is at this point of the grain's life: it swells from nothing over the
    // first fraction f of the grain and shrinks to nothing over the last, f shorter for sharper
    // fades and longer grains.
    float envelope (const Grain& grain)
    {
        // Example: sharpness 0 gives f = 0.5, so the stroke swells over the first half and shrinks
        // over the second; sharpness 1 with a length of 2000 or more gives f = 1/22. Negative
        // inputs are clamped to 0 first.
        const float sharpness = juce::jmax (0.0f, grain.fadeSharpness);
        const float longness = juce::jmin (std::sqrt (juce::jmax (0.0f, grain.length) / 2000.0f), 1.0f);
        const float f = 1.0f / ((sharpness * longness * 10.0f + 1.0f) * 2.0f);

        // The cosine climbs from -1 at progress 0 to 1 at progress f; with f = 0.5, progress 0.25
        // gives cos(1.5 pi) = 0.
        if (grain.progress < f)
            return std::cos (grain.progress * pi / f + pi);

        if (grain.progress > 1.0f - f)
            return std::cos ((1.0f - grain.progress) * pi / f + pi);

        return 1.0f;
    }
}

bool Grain::operator== (const Grain& other) const noexcept
{
    return depth == other.depth && length == other.length && lateral == other.lateral && colourIndex == other.colourIndex
           && height == other.height && size == other.size && progress == other.progress && reversed == other.reversed
           && fadeSharpness == other.fadeSharpness;
}

juce::Point<float> projectToView (float x, float y, float z, float width, float height)
{
    const juce::Point<float> none (-1.0f, -1.0f);
    float scaled[] = { x * 0.166f, y * 0.166f, z * 0.166f };

    if (std::isnan (scaled[0]) || std::isnan (scaled[1]) || std::isnan (scaled[2]))
        return none;

    if (scaled[2] == 0.0f)
        return none;

    // Only the ratios x / z and y / z matter here: x = z lands on the right edge, x = -z on the
    // left edge and y = z on the top edge.
    const float screenX = (scaled[0] / scaled[2] + 1.0f) * 0.5f * width;
    const float screenY = (1.0f - (scaled[1] / scaled[2] + 1.0f) * 0.5f) * height;

    // Beyond any screen (a point almost on the viewer's plane) counts as no projection too.
    if (! std::isfinite (screenX) || ! std::isfinite (screenY))
        return none;

    return { screenX, screenY };
}

void DustmillViewBackground::resized()
{
    // A new size needs a new projection, and paint rebuilds the path when it finds it empty.
    gridPath.clear();
}

void DustmillViewBackground::paint (juce::Graphics& g)
{
    // The accent darkened by 0.4.
    g.setColour (juce::Colour (0xff0083b1));

    if (gridPath.isEmpty())
    {
        const auto W = static_cast<float> (getWidth());
        const auto H = static_cast<float> (getHeight());
        const auto line = [&] (float x0, float z0, float x1, float z1)
        {
            gridPath.startNewSubPath (projectToView (x0, -4.0f, z0, W, H));
            gridPath.lineTo (projectToView (x1, -4.0f, z1, W, H));
        };

        // Seventeen lines run from depth 0.1 to 14 at x = -24 to 24 in steps of 3, and seven cross
        // lines lie at depths 2 to 14, all on the floor y = -4.
        for (int i = -8; i <= 8; ++i)
            line (3.0f * static_cast<float> (i), 0.1f, 3.0f * static_cast<float> (i), 14.0f);

        for (int i = 1; i <= 7; ++i)
            line (-24.0f, 2.0f * static_cast<float> (i), 24.0f, 2.0f * static_cast<float> (i));
    }

    g.strokePath (gridPath, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

GrainsComponent::GrainsComponent() : AnimatedView (grainsFramePeriod)
{
    setOpaque (false);
}

void GrainsComponent::update()
{
    // Grains compare field by field, so a grain that only advanced its progress still counts as a
    // change.
    grainsChanged = grains != shownGrains;

    if (grainsChanged)
        shownGrains = grains;
}

void GrainsComponent::paint (juce::Graphics& g)
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    for (const auto& grain : grains)
    {
        // A grain the view cannot place or colour is left out.
        if (! isFinite (grain) || grain.colourIndex < 0 || grain.colourIndex >= static_cast<int32_t> (grainColours.size()))
            continue;

        // Depth 0 starts at z = 0.1, the grid's near edge; the stroke grows by the played part of
        // its length, toward the viewer when reversed.
        const float z0 = grain.depth / 10000.0f + 0.1f;
        const float extent = grain.length / 10000.0f * grain.progress;
        const float z1 = grain.reversed ? z0 - extent : z0 + extent;
        const float x = grain.lateral * 0.1f;
        const float y = (grain.height - 0.5f) * 0.2f + 0.01f;

        juce::Path stroke;
        stroke.startNewSubPath (projectToView (x, y, z0, W, H));
        stroke.lineTo (projectToView (x, y, z1, W, H));

        // Opaque at z0 = 0.1, fully transparent from z0 = 10.1 on.
        const float alpha = juce::jlimit (0.0f, 1.0f, 1.0f - (z0 - 0.1f) / 10.0f);
        // Example: size 1 at mid-life (envelope 1) gives a stroke 6 wide, and at the very start it
        // is 0 wide.
        const float thickness = (envelope (grain) + 1.0f) * juce::jmax (0.0f, grain.size) * 3.0f;

        g.setColour (grainColours[static_cast<size_t> (grain.colourIndex)].withAlpha (alpha));
        g.strokePath (stroke, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (0xffffffff));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

DustmillViewContainer::DustmillViewContainer (Parameter* controlParameter, std::string displayName)
    : UIContainer (controlParameter, std::move (displayName)),
      background (std::make_unique<DustmillViewBackground>()),
      grainsView (std::make_unique<GrainsComponent>())
{
    // The grid changes only with the size: drawn once into an image, each frame only copies it.
    background->setBufferedToImage (true);
    addAndMakeVisible (*background);
    addAndMakeVisible (*grainsView);
}

DustmillViewContainer::~DustmillViewContainer()
{
    grainsView.reset();
    background.reset();
}

void DustmillViewContainer::resized()
{
    UIContainer::resized();
    // The height is clamped at 0 when the container is shorter than its title strip.
    const juce::Rectangle<int> view (0, titleHeight, getWidth(), juce::jmax (0, getHeight() - titleHeight));
    background->setBounds (view);
    grainsView->setBounds (view);
}
