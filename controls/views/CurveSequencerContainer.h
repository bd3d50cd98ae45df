#pragma once

#include "controls/binding/DragGestures.h"
#include "controls/binding/ParameterBounds.h"
#include "controls/binding/ParameterFollower.h"
#include "TimerWhileShowing.h"
#include "controls/UIContainer.h"

#include <atomic>
#include <memory>
#include <vector>

// What a step of the sequencer tells the sequencer when its level or shape has reached the screen.
class CurveSequencerStepDelegate
{
public:
    virtual ~CurveSequencerStepDelegate() = default;
    virtual void stepValueChanged (int32_t stepIndex, float level) = 0;
};

// The row under a step's curve that shows its shape as a small icon.
class CurveSequencerStepFooter final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    // The icon of the shape in a footer of this size; empty for a shape that has none.
    static juce::Path shapeIcon (int shape, float width, float height);

    int shape = 0;
    juce::Colour colour { 0xff00b8f8 };
    bool dimmed = false;
};

// One step: its level drawn as a curve of one of five shapes, bound to a level parameter and,
// optionally, a shape parameter. Host values reach it from any thread through its follower; its
// timer draws them and tells the sequencer.
class CurveSequencerStep final : public juce::Component,
                                 public juce::Timer
{
public:
    // Shapes: 0 holds the level, 1 ramps to the next step's level, 2 ramps up to 1, 3 falls from 1
    // to the level, 4 eases to the next step's level along a half sine.
    static constexpr int shapeCount = 5;
    static constexpr int tickPeriod = 33;

    CurveSequencerStep (int index, Parameter* levelParameter, Parameter* shapeParameter);
    ~CurveSequencerStep() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Binds the step to its host parameters and takes their current values.
    void attach (juce::AudioProcessorValueTreeState& tree);

    // Sets the shape shown by the curve and the footer.
    void setShape (int newShape);

    // A value changed here (by the mouse) that the next tick should draw.
    void markDirty() noexcept { dirty.store (true, std::memory_order_release); }

    float curveAreaFraction = 0.88f;
    CurveSequencerStepDelegate* delegate = nullptr;
    juce::AudioProcessorValueTreeState* valueTree = nullptr;
    std::unique_ptr<ParameterBounds> levelBounds;
    std::unique_ptr<ParameterBounds> shapeBounds; // null without a shape parameter
    HostParameter* levelHost = nullptr;
    HostParameter* shapeHost = nullptr;
    std::unique_ptr<CurveSequencerStepFooter> footer; // only with a shape parameter
    float level = 0.5f;
    float markerLength = 0.0f;
    float endLevel = 0.5f;
    const float levelMinimum = 0.0f;
    const float levelMaximum = 1.0f;
    int shape = 0;
    Parameter* levelParameter = nullptr;
    Parameter* shapeParameter = nullptr;
    const int index;
    bool dimmed = false;
    juce::Colour colour { 0xff00b8f8 };
    // Raised from any thread when a value arrived that is not drawn yet.
    std::atomic<bool> dirty { false };
    juce::Rectangle<float> curveArea;

private:
    void paintCurve (juce::Graphics& g);
    void paintLevelMarker (juce::Graphics& g);

    ParameterFollower follower { dirty };
    TimerWhileShowing whileShowing { *this, *this, tickPeriod };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSequencerStep)
};

// The level marks, grid lines and frame over the steps; it takes every press over the sequencer:
// dragging over the curves draws levels, clicking a footer cycles that step's shape and dragging
// from a footer copies its shape to the steps the pointer reaches.
class CurveSequencerGrid final : public juce::Component
{
public:
    struct LevelMark
    {
        float level;
        juce::String text;
        float lineAlpha;
    };

    CurveSequencerGrid();
    ~CurveSequencerGrid() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // The step column under x, limited to the first and last.
    int stepAt (int x) const;

    float curveAreaFraction = 0.88f;
    std::vector<CurveSequencerStep*> steps;
    static constexpr int columnCount = 16;
    bool footerPress = false;
    int pressedStep = -1;
    std::vector<LevelMark> levelMarks;
    std::vector<std::unique_ptr<juce::Label>> markLabels;
    juce::Font labelFont;

private:
    float curveAreaHeight() const { return static_cast<float> (getHeight()) * curveAreaFraction; }
    CurveSequencerStep* stepUnder (int x) const;

    // A drag's gestures, each opened at its parameter's first edit.
    DragGestures gestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSequencerGrid)
};

// A 16-step curve sequencer. Its parameters are its own Parameter followed by the linked ones:
// entries 0 to 15 are the steps' levels and, when there are exactly 32, entries 16 to 31 their
// shapes (with a footer row under the curves to pick them).
class CurveSequencerContainer : public UIContainer,
                                public CurveSequencerStepDelegate
{
public:
    static constexpr int stepCount = 16;
    static constexpr size_t parameterCountWithShapes = 2 * stepCount;

    CurveSequencerContainer (Parameter* parameter, std::vector<Parameter*> linked, std::string name);
    ~CurveSequencerContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setColour (juce::Colour newColour) override;
    void setDimmed (bool shouldBeDimmed) override;
    void stepValueChanged (int32_t stepIndex, float level) override;

    // How many neighbouring steps share a shade: at least 1, at most every step.
    int shadeGroupSize() const;

    float curveAreaFraction = 1.0f;
    float shadingUnit = 1.0f; // sets how many steps share a shade
    std::unique_ptr<CurveSequencerGrid> grid;
    std::vector<std::unique_ptr<CurveSequencerStep>> steps;

private:
    void shade();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSequencerContainer)
};
