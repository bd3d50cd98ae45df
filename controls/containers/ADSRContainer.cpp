/*
 * Builds an envelope editor from four SliderContainers, one per stage, with an ADSRShape laid on
 * top that ignores the mouse. A change to any slider calls updateShape, which copies each slider's
 * 0..1 position into the shape and repaints it. Each slider takes a quarter of the width. A right
 * click picks the stage under the pointer by quarter and opens its control editor.
 */
#include "ADSRContainer.h"

#include "controls/ControlHelpers.h"

#include <cmath>

namespace
{
    constexpr size_t stageCount = 4;

    // A non-finite slider proportion draws as 0, so the path stays finite.
    float finiteOrZero (double value)
    {
        return std::isfinite (value) ? static_cast<float> (value) : 0.0f;
    }
}

ADSRShape::ADSRShape()
{
    // Clicks go through to the sliders beneath.
    setInterceptsMouseClicks (false, false);
}

// With W=200, H=100, A=1, D=0.5, S=0.6 and R=1: q=50, the peak is at x=50, the decay ends at (75,
// 40), the plateau runs to u=125, and the release reaches (200, 100).
juce::Path ADSRShape::outline (float A, float D, float S, float R, float W, float H)
{
    const float q = W * 0.25f;
    const float sustainY = (1.0f - S) * H;
    // The sustain plateau is always one quarter wide.
    const float u = q * A + q * D + q;

    juce::Path path;
    path.startNewSubPath (0.0f, H);
    path.lineTo (q * A, 0.0f);
    path.lineTo (q * A + q * D, sustainY);
    path.lineTo (u, sustainY);
    path.lineTo (u + (W - u) * R, H);
    path.closeSubPath();
    return path;
}

void ADSRShape::paint (juce::Graphics& g)
{
    const auto path = outline (attack, decay, sustain, release, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const juce::Colour shade (0xffeee2df);

    g.setColour (shade.withAlpha (static_cast<juce::uint8> (0x80)));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (shade.withAlpha (static_cast<juce::uint8> (0x33)));
    g.fillPath (path);
}

ADSRContainer::ADSRContainer (Parameter* attack, const std::vector<Parameter*>& linked, std::string displayName)
    : UIContainer (attack, std::move (displayName)),
      shape (std::make_unique<ADSRShape>())
{
    parameters.push_back (attack);

    // Fewer than three linked parameters leave null stages; linked ones past the third are
    // ignored.
    for (size_t i = 0; i + 1 < stageCount; ++i)
        parameters.push_back (i < linked.size() ? linked[i] : nullptr);

    for (auto* stage : parameters)
    {
        auto slider = std::make_unique<SliderContainer> (stage, "", std::vector<std::string> {});
        embedWithoutTitle (*slider);
        slider->slider->onValueChange = [this] { updateShape(); };
        addAndMakeVisible (*slider);
        sliders.push_back (std::move (slider));
    }

    // Last, so the drawing lies over the sliders.
    addAndMakeVisible (*shape);
}

ADSRContainer::~ADSRContainer()
{
    sliders.clear();
    shape.reset();
}

void ADSRContainer::updateShape()
{
    std::array<float, stageCount> positions {};

    // The four sliders are always made in the constructor, so indices 0..3 exist.
    for (size_t i = 0; i < stageCount; ++i)
    {
        auto& slider = *sliders[i]->slider;
        positions[i] = finiteOrZero (slider.valueToProportionOfLength (slider.getValue()));
    }

    shape->attack = positions[0];
    shape->decay = positions[1];
    shape->sustain = positions[2];
    shape->release = positions[3];
    shape->repaint();
}

void ADSRContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    for (auto& slider : sliders)
        slider->attach (tree);

    // An attachment that finds its slider at the parameter's value already (0 inside a range
    // such as -24..24) sends no change, so the shape is read once here as well.
    updateShape();
}

void ADSRContainer::setColour (juce::Colour newColour)
{
    for (auto& slider : sliders)
        slider->setColour (newColour);
}

void ADSRContainer::resized()
{
    UIContainer::resized();

    const float W = static_cast<float> (getWidth());
    const int H = getHeight();

    // With W=300 the sliders start at x=0, 75, 150 and 225, each 75 wide.
    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i]->setBounds (static_cast<int> (static_cast<float> (i) * W * 0.25f), 0, static_cast<int> (W * 0.25f), H);

    shape->setBounds (0, 0, getWidth(), H);
}

void ADSRContainer::mouseDown (const juce::MouseEvent& event)
{
    // Only a right press acts, once per press, and only with a delegate to show the editor.
    if (! event.mods.isRightButtonDown() || delegate == nullptr || isRepeatedPress (event))
        return;

    const float x = event.getEventRelativeTo (this).position.x;
    const float W = static_cast<float> (getWidth());

    // The first quarter whose right edge lies beyond the pointer; the stage's raw ID names it.
    for (size_t i = 1; i <= stageCount; ++i)
    {
        if (static_cast<float> (i) * W * 0.25f > x)
        {
            // A null stage opens no editor.
            if (auto* stage = parameters[i - 1])
                delegate->showControlEditor ({ ControlEditorEntry (toJuceString (stage->id), stage) });
            return;
        }
    }
}
