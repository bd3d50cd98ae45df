#pragma once

#include "controls/binding/DragGestures.h"
#include "controls/UIContainer.h"

// A waveshaper's transfer curve (input across, output up) on a grid, with a white level line.
// Dragging up changes the first linked parameter (100 per output unit), dragging right the second
// (1 per two input units). The curve's settings are display inputs a product's editor sets.
class WaveshaperViewContainer : public UIContainer
{
public:
    WaveshaperViewContainer (Parameter* parameter, std::string name, Parameter* verticalParameter,
                             Parameter* horizontalParameter);
    ~WaveshaperViewContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;

    // The shape's output for input x (the input's sample index i decides "outside" -1 .. 1).
    float shapeOutput (int i, float x) const;

    static constexpr float viewRange = 1.6f; // the view spans -viewRange .. +viewRange on both axes
    static constexpr int shapeCount = 9;

    // The geometry of the last paint.
    float centreX = 0.0f;
    float centreY = 0.0f;
    float xOfMinusOne = 0.0f;
    float xOfPlusOne = 0.0f;
    float yOfMinusOne = 0.0f;
    float yOfPlusOne = 0.0f;

    // Display inputs a product's editor sets (message thread), then repaints.
    int shape = 0;          // 0 .. 8; any other value draws no curve
    float lineLevel = 0.0f; // the output level of the white line
    float drive = 1.0f;     // shapes 2 and 3 use k = drive * 10 + 0.5
    float rippleAmount = 0.0f;
    float rippleFrequency = 0.0f;

    juce::Path gridPath;
    juce::Path levelPath;
    juce::Path curvePath;
    int pressX = 0;
    int pressY = 0;
    float verticalValueAtPress = 0.0f;
    float horizontalValueAtPress = 0.0f;
    Parameter* verticalParameter = nullptr;
    Parameter* horizontalParameter = nullptr;
    HostParameter* verticalHost = nullptr;
    HostParameter* horizontalHost = nullptr;

private:
    // Rebuilds curvePath from the display inputs; false when they give no curve to draw.
    bool buildCurve (float width, float height);

    DragGestures gestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveshaperViewContainer)
};
