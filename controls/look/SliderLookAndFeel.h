#pragma once

#include "CommonLookAndFeel.h"

#include <string>
#include <vector>

// Draws the library's bar sliders and knobs, with the value text rules for their parameter.
class SliderLookAndFeel : public CommonLookAndFeel
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // The text a slider shows for its current value.
    std::string valueText (juce::Slider& slider) const;

    // The short text for a host text: number and unit suffix by the parameter's unit.
    std::string formatValueText (const std::string& hostText) const;

    // A number with this many decimals; parameters inside -1..1 show two decimals without the 0.
    std::string formatNumber (float value, int decimals) const;

    juce::String fixedText;
    std::vector<std::string> valueLabels;
    bool namedCurve = false;
    std::string curveName;
    float cachedValue = 0.0f;
    int cachedWidth = 0;
    juce::Path knobPath;
    juce::Path curvePath;

private:
    void buildCurve (int x, int y, int width, int height, float value);
};
