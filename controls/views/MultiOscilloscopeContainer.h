#pragma once

#include "AnimatedView.h"
#include "controls/UIContainer.h"

#include <array>

// Eight sine curves in two groups drifting across the view; a click pauses or resumes them.
class MultiCurvesComponent final : public AnimatedView
{
public:
    MultiCurvesComponent();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void update() override;

    // Moves the animation on by this many milliseconds, unless paused.
    void advance (int milliseconds);

    static constexpr float pointsPerCurve = 70.0f; // segments per curve across the width
    static constexpr int groupCount = 2;
    static constexpr int curvesPerGroup = 4;
    static constexpr float curvePhaseStep = 0.4f; // 0.05 of a turn between neighbouring curves
    static constexpr float groupPhaseStep = 0.6f; // 0.3 of a turn between the groups
    static constexpr float fullAmplitude = 1.0f;
    static constexpr float reducedAmplitude = 0.4f;
    static constexpr float strokeWidthExtra = 0.5f;
    static constexpr float speed = 5.0f;
    static constexpr float pi = 3.1415927f;

    // One pair per curve index: group 0's colour, then group 1's (the first darkened by 0.4).
    static const std::array<std::array<juce::Colour, groupCount>, curvesPerGroup> curveColours;

    bool paused = false;
    bool allFullAmplitude = false;
    // Animated milliseconds, kept within one cycle of the drift (see advance).
    float elapsed = 0.0f;
    float centreY = 0.0f;
    float pointSpacing = 0.0f;
    float phasePerPoint = 0.0f;

    bool hasNewFrame() const override { return ! paused; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiCurvesComponent)
};

// A decorative oscilloscope panel: the drifting curves on a faint background inside a white frame.
// It reads no parameter; a right click still opens the control editor for its Parameter.
class MultiOscilloscopeContainer : public UIContainer
{
public:
    MultiOscilloscopeContainer (Parameter* parameter, std::string name);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState&) override {}

    std::unique_ptr<MultiCurvesComponent> curves;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOscilloscopeContainer)
};
