#pragma once

#include "controls/binding/CustomSlider.h"
#include "controls/look/SliderLookAndFeel.h"
#include "controls/UIContainer.h"

// A vertical bar slider bound to its host parameter.
class SliderContainer : public UIContainer
{
public:
    SliderContainer (Parameter* parameter, std::string name, std::vector<std::string> labels);
    ~SliderContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;

    std::unique_ptr<CustomSlider> slider;
    SliderLookAndFeel lookAndFeel;
    bool narrow = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderContainer)
};

// A rotary knob: a slider container in the rotary style.
class KnobContainer : public SliderContainer
{
public:
    KnobContainer (Parameter* parameter, std::string name, std::vector<std::string> labels);
};

// A knob that draws a small named curve ("shape", "warmth" or "waveform") instead of its value.
class WaveformKnobContainer : public KnobContainer
{
public:
    WaveformKnobContainer (Parameter* parameter, std::string name, std::string curveName);
};
