#pragma once

#include "controls/binding/DragGestures.h"
#include "controls/binding/ParameterBounds.h"
#include "controls/binding/ParameterFollower.h"
#include "controls/UIContainer.h"

#include <atomic>
#include <memory>
#include <vector>

// One horizontal track with two frequency marks (say, the edges of a band), each bound to its own
// parameter, with both values in hertz at the track's ends. The track is logarithmic in frequency.
class DoubleSliderContainer : public UIContainer,
                              public juce::Timer
{
public:
    enum class DragMode
    {
        firstMark = 0,
        secondMark = 1,
        bothMarks = 2,
        none = 3
    };

    // The colour values are 32-bit ARGB patterns carried in floats: left of the first mark,
    // between the marks, right of the second. Fewer than three keep the default colours.
    DoubleSliderContainer (Parameter* first, Parameter* second, std::string name, const std::vector<float>& colourValues);
    ~DoubleSliderContainer() override;

    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // A mark's position for a value: linear in the note domain between the bounds' frequencies.
    static float positionOfValue (float value, const ParameterBounds& bounds);

    // The colour whose ARGB bits a float carries, bit for bit.
    static juce::Colour colourFromBits (float bits);

    std::unique_ptr<ParameterBounds> firstBounds;
    std::unique_ptr<ParameterBounds> secondBounds;
    HostParameter* firstHostParameter = nullptr;
    HostParameter* secondHostParameter = nullptr;
    // Fractions of the width; a mark dragged past either end is brought back by its value.
    float firstPosition = 0.0f;
    float secondPosition = 0.0f;
    float pressPosition = 0.0f;
    float firstPositionAtPress = 0.0f;
    float secondPositionAtPress = 0.0f;
    Parameter* firstParameter = nullptr;
    Parameter* secondParameter = nullptr;
    DragMode dragMode = DragMode::none;
    // Raised from any thread when either parameter changed; the timer moves the marks and repaints.
    std::atomic<bool> needsRepaint { false };
    std::vector<juce::Colour> colours { juce::Colour (0xff54bd61), juce::Colour (0xff00b8f8), juce::Colour (0xffff6759) };
    std::unique_ptr<juce::Label> firstLabel;
    std::unique_ptr<juce::Label> secondLabel;

private:
    void takeFollowedPositions();
    // Sets the labels to the host parameters' current values.
    void showValues();
    void dragStep (const juce::MouseEvent& event);
    void setParameterFromPosition (float position, HostParameter* hostParameter, const ParameterBounds& bounds);

    DragGestures gestures;
    ParameterFollower follower { needsRepaint };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleSliderContainer)
};
