#include "MultiOscilloscopeContainer.h"

#include <cmath>

namespace
{
    constexpr int curvesFramePeriod = 16;

    // The drift repeats whenever it has moved the curves by one period of the sine: half a curve's
    // points (the curve spans two periods). Keeping the clock within one such cycle draws the same
    // picture while the float clock keeps its precision however long the view runs.
    float driftCycleMilliseconds()
    {
        const float perMillisecond = std::sqrt (MultiCurvesComponent::speed) / 30.0f * 0.4f;
        return MultiCurvesComponent::pointsPerCurve * 0.5f / perMillisecond;
    }
}

const std::array<std::array<juce::Colour, MultiCurvesComponent::groupCount>, MultiCurvesComponent::curvesPerGroup>
    MultiCurvesComponent::curveColours { {
        { juce::Colour (0xff00b8f8), juce::Colour (0xff0083b1) },
        { juce::Colour (0xff54bd61), juce::Colour (0xff3c8745) },
        { juce::Colour (0xffffa600), juce::Colour (0xffb67600) },
        { juce::Colour (0xffff6759), juce::Colour (0xffb6493f) },
    } };

MultiCurvesComponent::MultiCurvesComponent() : AnimatedView (curvesFramePeriod)
{
    setOpaque (false);
}

void MultiCurvesComponent::update()
{
    advance (millisecondsSinceLastFrame());
}

void MultiCurvesComponent::advance (int milliseconds)
{
    if (paused)
        return;

    elapsed = std::fmod (elapsed + static_cast<float> (juce::jmax (0, milliseconds)), driftCycleMilliseconds());
}

void MultiCurvesComponent::mouseDown (const juce::MouseEvent&)
{
    paused = ! paused;
}

void MultiCurvesComponent::resized()
{
    centreY = static_cast<float> (getHeight() / 2);
    pointSpacing = static_cast<float> (getWidth()) / pointsPerCurve;
    phasePerPoint = 4.0f * pi / pointsPerCurve;
}

void MultiCurvesComponent::paint (juce::Graphics& g)
{
    const float drift = std::sqrt (speed) / 30.0f * elapsed * 0.4f;
    const auto width = static_cast<float> (getWidth());
    const juce::PathStrokeType stroke (1.0f + strokeWidthExtra, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Group 1's full-height curves first, so group 0's lie on top.
    for (int n = groupCount - 1; n >= 0; --n)
    {
        const float amplitude = (n == 1 || allFullAmplitude) ? fullAmplitude : reducedAmplitude;

        for (int i = curvesPerGroup - 1; i >= 0; --i)
        {
            const float offset = 2.0f * pi
                                 * (-groupPhaseStep * static_cast<float> (n) * 0.5f
                                    - curvePhaseStep * static_cast<float> (i) * 0.5f / static_cast<float> (curvesPerGroup));
            juce::Path curve;
            curve.startNewSubPath (0.0f, centreY);

            for (int k = 0; static_cast<float> (k) <= pointsPerCurve; ++k)
            {
                const float phase = offset + (static_cast<float> (k) - drift) * phasePerPoint;
                curve.lineTo (static_cast<float> (k) * pointSpacing, std::sin (phase) * centreY * amplitude + centreY);
            }

            curve.lineTo (width, centreY);
            g.setColour (curveColours[static_cast<size_t> (i)][static_cast<size_t> (n)]);
            g.strokePath (curve, stroke);
        }
    }
}

MultiOscilloscopeContainer::MultiOscilloscopeContainer (Parameter* controlParameter, std::string displayName)
    : UIContainer (controlParameter, std::move (displayName)),
      curves (std::make_unique<MultiCurvesComponent>())
{
    addAndMakeVisible (*curves);
}

void MultiOscilloscopeContainer::resized()
{
    // The panel has no title: the curves fill it inside the frame.
    curves->setBounds (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
}

void MultiOscilloscopeContainer::paint (juce::Graphics& g)
{
    // The accent darkened by 0.4 and brightened by 2.9, faint.
    g.fillAll (juce::Colour (0x0dbddfeb));
    g.setColour (juce::Colour (0xffffffff));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}
