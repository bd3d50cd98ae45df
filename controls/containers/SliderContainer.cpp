/*
 * Builds a slider control inside a titled container, with a look-and-feel of its own that receives
 * the value labels and the parameter. The slider sits below the title strip and is bound to the
 * host parameter once attach runs. The knob variant only switches the slider to the rotary style.
 * The curve knob passes no labels and sets the look-and-feel to draw a named curve instead.
 */
#include "SliderContainer.h"

SliderContainer::SliderContainer (Parameter* controlParameter, std::string displayName, std::vector<std::string> labels)
    : UIContainer (controlParameter, std::move (displayName)),
      slider (std::make_unique<CustomSlider>())
{
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 78, 30);
    followColourAndDimming (lookAndFeel);
    slider->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*slider);
    // The slider's look-and-feel reads the labels and the parameter while it draws.
    lookAndFeel.valueLabels = std::move (labels);
    lookAndFeel.parameter = parameter;
}

SliderContainer::~SliderContainer()
{
    // The look-and-feel is declared after the slider, so it is destroyed first; the slider must
    // drop its pointer to it before then. The attachment refers to the slider, so it is reset
    // before the slider goes.
    slider->setLookAndFeel (nullptr);
    attachment.reset();
    slider.reset();
}

void SliderContainer::resized()
{
    UIContainer::resized();

    const int width = getWidth();
    // A narrow slider is centred and narrower by the title height less 6. For example, width 100
    // and titleHeight 30 give w 76, placed at x 12.
    const int w = narrow ? width - titleHeight + 6 : width;
    // jmax keeps the bounds from going negative when the container is smaller than its title
    // strip.
    slider->setBounds ((width - w) / 2, titleHeight, juce::jmax (0, w), juce::jmax (0, getHeight() - titleHeight));
}

void SliderContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    attachToHostParameter<juce::SliderParameterAttachment> (tree, *slider);
}

KnobContainer::KnobContainer (Parameter* controlParameter, std::string displayName, std::vector<std::string> labels)
    : SliderContainer (controlParameter, std::move (displayName), std::move (labels))
{
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}

WaveformKnobContainer::WaveformKnobContainer (Parameter* controlParameter, std::string displayName, std::string curveName)
    : KnobContainer (controlParameter, std::move (displayName), {})
{
    lookAndFeel.namedCurve = true;
    lookAndFeel.curveName = std::move (curveName);
}
