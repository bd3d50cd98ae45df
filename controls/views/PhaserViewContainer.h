#pragma once

#include "controls/binding/DragGestures.h"
#include "controls/UIContainer.h"

#include <vector>

// A phaser's notches on a logarithmic frequency axis inside a pinched frame, over a frequency grid;
// dragging across it moves one linked frequency parameter by up to 127 semitones per width. The
// notches come from two small arrays that a product's editor hands over and keeps alive; without
// them only the grid and the frame show.
class PhaserViewContainer : public UIContainer
{
public:
    PhaserViewContainer (Parameter* parameter, Parameter* frequencyParameter, std::string name);
    ~PhaserViewContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;

    // Where a frequency lies across the width (0..1, unclamped), and a note number.
    float positionOfFrequency (float frequency) const;
    float positionOfNote (float note) const;

    // Display inputs a product's editor sets (message thread), then repaints.
    int notchCount = 1;                  // notches per row, limited to 0 .. maximumNotchCount
    float notchWidth = 4.0f;             // width factor of one notch
    float opacity = 1.0f;                // alpha of every notch colour
    const float* centreNotes = nullptr;  // two floats: each row's notch centre as a note number
    const float* spreads = nullptr;      // two floats: how far apart each row's notches lie

    static constexpr int maximumNotchCount = 256;

    juce::Path framePath;
    int pressX = 0;
    float pressNote = 0.0f;
    Parameter* frequencyParameter = nullptr;
    HostParameter* frequencyHost = nullptr;
    static constexpr int lowNote = 13;   // about 17.3 Hz at the left edge
    static constexpr int highNote = 138; // about 23680 Hz at the right edge
    const std::vector<int> majorFrequencies { 100, 1000, 10000 };
    const std::vector<int> minorFrequencies { 20, 30, 40, 50, 60, 80, 90, 200, 300, 400, 500, 600, 800, 900,
                                        2000, 3000, 4000, 5000, 6000, 8000, 9000, 20000 };

private:
    void paintGrid (juce::Graphics& g);
    void paintNotches (juce::Graphics& g);

    DragGestures gestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaserViewContainer)
};
