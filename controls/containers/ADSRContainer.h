#pragma once

#include "SliderContainer.h"
#include "controls/UIContainer.h"

#include <array>
#include <memory>
#include <vector>

// The envelope drawn over an ADSR control's sliders, from their positions (each 0..1 of its range).
class ADSRShape : public juce::Component
{
public:
    ADSRShape();

    void paint (juce::Graphics& g) override;

    // The envelope's outline for these positions in a box of this size.
    static juce::Path outline (float attack, float decay, float sustain, float release, float width, float height);

    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
};

// An envelope editor: four untitled vertical sliders side by side (attack, decay, sustain,
// release) under a drawing of the envelope they give.
class ADSRContainer : public UIContainer
{
public:
    // The control's own parameter is the attack; the first three linked ones are decay, sustain
    // and release.
    ADSRContainer (Parameter* attack, const std::vector<Parameter*>& linked, std::string name);
    ~ADSRContainer() override;

    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setColour (juce::Colour newColour) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    std::vector<Parameter*> parameters;
    std::vector<std::unique_ptr<SliderContainer>> sliders;
    std::unique_ptr<ADSRShape> shape;

private:
    // Copies the four slider positions into the shape.
    void updateShape();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRContainer)
};
