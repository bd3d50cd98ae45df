/*
 * Places one of each flanger control in the fixture's window, sets values or flags on it that show
 * its features, and writes each one as a PNG through writeGalleryPng. The controls stay placed,
 * all at the same origin and overlapping. Each picture paints only its own component, though, so
 * the order of placement does not change the images. Several controls get a resized or
 * timerCallback by hand before their render, so the picture shows the settings just made.
 */
#include "ControlFixture.h"

#include "controls/containers/FilterContainer.h"
#include "controls/containers/OnOffContainer.h"
#include "controls/views/PeakMeterContainer.h"
#include "controls/look/PresetButtonLookAndFeel.h"
#include "controls/containers/RadioContainer.h"
#include "controls/containers/SliderContainer.h"

using FP = FlangerParameter::Index;

// Renders every control of the library into the build tree (gallery/) for a person to look at.
TEST_F (ControlFixture, GalleryRendersEveryControl)
{
    // Prepares the processor before any control is built; the meter below asserts that its kernel
    // buffer is there.
    processor.prepareToPlay (44100.0, 512);

    auto& slider = place (std::make_unique<SliderContainer> (parameter (FP::dryWet), "Dry/Wet", std::vector<std::string> {}),
                          { 0, 0, 80, 300 });
    // place has already set the bounds, so resized runs again to lay out the narrow form.
    slider.narrow = true;
    slider.resized();
    writeGalleryPng (slider, "slider");

    auto& knob = place (std::make_unique<KnobContainer> (parameter (FP::delayTime), "Time", std::vector<std::string> {}),
                        { 0, 0, 120, 160 });
    writeGalleryPng (knob, "knob");
    // The same knob is written twice, before and after dimming.
    knob.setDimmed (true);
    writeGalleryPng (knob, "knob-dimmed");

    const char* curves[] = { "shape", "warmth", "waveform" };
    for (const auto* curve : curves)
    {
        // Each curve name is passed as both string arguments.
        auto& waveform = place (std::make_unique<WaveformKnobContainer> (parameter (FP::lfoDepthA), curve, curve),
                                { 0, 0, 120, 160 });
        writeGalleryPng (waveform, juce::String ("knob-") + curve);
    }

    auto& shapes = place (std::make_unique<RadioContainer> (parameter (FP::lfoTypeA), "Shape",
                                                            std::vector<std::string> { "sin", "tri", "saw", "isaw", "sqr", "rand" }),
                          { 0, 0, 90, 300 });
    shapes.buttonLookAndFeel.drawShapeIcons = true;
    // Turns the icons on, then gives one tick by hand before the render.
    shapes.timerCallback();
    writeGalleryPng (shapes, "radio-shapes");

    auto& polarity = place (std::make_unique<RadioContainer> (parameter (FP::polarity), "Polarity",
                                                              std::vector<std::string> { "+", "-" }),
                            { 0, 0, 90, 120 });
    polarity.narrow = true;
    polarity.resized();
    polarity.timerCallback();
    writeGalleryPng (polarity, "radio-polarity");

    auto& onOff = place (std::make_unique<OnOffContainer> (parameter (FP::inputFilterType), "Switch",
                                                           std::vector<std::string> { "HP", "LS" }),
                         { 0, 0, 90, 90 });
    writeGalleryPng (onOff, "onoff");

    // Builds two pads, one per filter type, with a resonance of 9 for type 5 and 6 for type 1.
    // needsRepaint is raised before the one tick each pad gets.
    for (int type : { 5, 1 })
    {
        auto& pad = place (std::make_unique<FilterContainer> (parameter (FP::inputFilterFrequency),
                                                              parameter (FP::inputFilterResonance), "Filter"),
                           { 0, 0, 440, 233 });
        pad.filterType = type;
        setPlainValue (FP::inputFilterResonance, type == 5 ? 9.0f : 6.0f);
        pad.needsRepaint = true;
        pad.timerCallback();
        writeGalleryPng (pad, "filter-pad-type" + juce::String (type));
    }

    auto& meter = place (std::make_unique<PeakMeterContainer> (parameter (FP::lfoAMeter), "LFO A"), { 0, 0, 50, 220 });
    meter.stereo = true;
    meter.bipolar = true;
    meter.decibels = false;
    // The lookup hands out a const buffer. The test writes the first two slots itself, one
    // positive and one negative value for the bipolar stereo meter, then ticks the meter so it
    // reads them.
    auto* buffer = const_cast<std::atomic<float>*> (meter.meterBuffer);
    ASSERT_NE (buffer, nullptr);
    buffer[0] = 0.6f;
    buffer[1] = -0.3f;
    meter.timerCallback();
    writeGalleryPng (meter, "meter");

    // A plain TextButton outside the fixture's window, given the preset look and the two colours
    // it paints with.
    PresetButtonLookAndFeel presetLook;
    juce::TextButton presetButton ("4BARS");
    presetButton.setLookAndFeel (&presetLook);
    presetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252525));
    presetButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00b8f8));
    presetButton.setSize (200, 36);
    writeGalleryPng (presetButton, "preset-button");
    // Detached before the look and the button go out of scope, so the button keeps no pointer to
    // the look.
    presetButton.setLookAndFeel (nullptr);

    // Only one file is checked, to show that the folder was written.
    EXPECT_TRUE (juce::File (KOVRIN_GALLERY_DIR).getChildFile ("filter-pad-type1.png").existsAsFile());
}
