/*
 * Renders controls built on the test parameter tree's fixture into the gallery folder, one control
 * at a time. Each control is placed at the origin, given values through setProductValue, ticked by
 * hand where the test needs it, written through writeGalleryPng and then destroyed before the next
 * one, so the window holds at most one control. A popup-menu picture is drawn straight from
 * ComboBoxLookAndFeel. The last control is fed a mode table built from locals, which must outlive
 * it.
 */
#include "TestParameterTree.h"

#include "controls/containers/ADSRContainer.h"
#include "controls/containers/DoubleFilterContainer.h"
#include "controls/containers/DoubleSliderContainer.h"
#include "controls/containers/DropdownListContainer.h"
#include "controls/containers/HourlockXYControlContainer.h"
#include "controls/containers/MutableContainer.h"
#include "controls/containers/SimpleButtonContainer.h"

#include "engine/dsp/ParameterConverters.h"

using TP = TestParameter::Index;

namespace
{
    // Writes a bare image with no background fill, unlike writeGalleryPng; it creates the folder
    // and replaces any earlier file of the same name.
    void writeImagePng (const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File (KOVRIN_GALLERY_DIR).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}

// Renders the other products' controls into the build tree (gallery/) with plausible inputs.
TEST_F (TestTreeFixture, GalleryRendersOtherProductsControls)
{
    auto& band = placeOnProduct (std::make_unique<DoubleSliderContainer> (productParameter (TP::highPassCutoff),
                                                                           productParameter (TP::lowPassCutoff), "Band", std::vector<float> {}),
                                  { 0, 0, 400, 100 });
    // The values are set after placing and reach the control only through the tick that follows.
    setProductValue (TP::highPassCutoff, 180.0f);
    setProductValue (TP::lowPassCutoff, 4200.0f);
    band.timerCallback();
    writeGalleryPng (band, "double-slider");
    band.setDimmed (true);
    writeGalleryPng (band, "double-slider-dimmed");
    destroy (band);

    // The first cutoff is passed on its own; the other five parameters go as one list, in this
    // order.
    auto& filters = placeOnProduct (std::make_unique<DoubleFilterContainer> (productParameter (TP::lowPassCutoff),
                                                                              productParameters ({ TP::lowPassResonance, TP::lowPassOn, TP::highPassCutoff,
                                                                                                TP::highPassResonance, TP::highPassOn }),
                                                                              "Filters"),
                                     { 0, 0, 440, 233 });
    setProductValue (TP::lowPassResonance, 9.0f);
    setProductValue (TP::highPassResonance, 3.0f);
    setProductValue (TP::highPassCutoff, 160.0f);
    filters.timerCallback();
    writeGalleryPng (filters, "double-filter");
    // Rendered a second time, after another tick, with the high-pass switched off.
    setProductValue (TP::highPassOn, 0.0f);
    filters.timerCallback();
    writeGalleryPng (filters, "double-filter-high-pass-off");
    destroy (filters);

    auto& button = placeOnProduct (std::make_unique<SimpleButtonContainer> (productParameter (TP::levelA), "Randomise"), { 0, 0, 160, 60 });
    button.setColour (juce::Colour (0xff00b8f8));
    writeGalleryPng (button, "simple-button");
    destroy (button);

    // Set before the envelope is placed, unlike the controls above, and no tick follows.
    setProductValue (TP::levelA, 0.3f);
    setProductValue (TP::levelB, 0.5f);
    setProductValue (TP::levelC, 0.6f);
    setProductValue (TP::gain, 6.0f);
    auto& envelope = placeOnProduct (std::make_unique<ADSRContainer> (productParameter (TP::levelA),
                                                                       productParameters ({ TP::levelB, TP::levelC, TP::gain }), "Envelope"),
                                      { 0, 0, 240, 160 });
    envelope.setColour (juce::Colour (0xffff6759));
    writeGalleryPng (envelope, "adsr");
    destroy (envelope);

    auto& hourlock = placeOnProduct (std::make_unique<HourlockXYControlContainer> (productParameter (TP::levelA), productParameter (TP::levelB),
                                                                                    productParameter (TP::momentary), "Hourlock"),
                                      { 0, 0, 300, 233 });
    writeGalleryPng (hourlock, "hourlock-idle");
    // A press with no release yet, so the held picture is taken mid-press; the release ends the
    // press before dimming.
    press (hourlock, { 220, 90 });
    writeGalleryPng (hourlock, "hourlock-held");
    release (hourlock, { 220, 90 });
    hourlock.setDimmed (true);
    writeGalleryPng (hourlock, "hourlock-dimmed");
    destroy (hourlock);

    auto& list = placeOnProduct (std::make_unique<DropdownListContainer> (productParameter (TP::choice), "Scale",
                                                                           std::vector<std::string> { "Chromatic", "MajorScale", "MinorScale" }),
                                  { 0, 0, 300, 100 });
    // Applies the update that is pending after attachment, before the render.
    list.applyPendingUpdate();
    writeGalleryPng (list, "dropdown");
    destroy (list);

    {
        // Scoped, so the look and its Graphics end before the next control is built.
        ComboBoxLookAndFeel look;
        const char* names[] = { "Chromatic", "Major Scale", "Minor Scale" };
        juce::Image menu (juce::Image::ARGB, 200, 96, true);
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 200, 96);
        for (int i = 0; i < 3; ++i)
            look.drawPopupMenuItem (g, { 0, i * 32, 200, 32 }, false, true, i == 2, i == 1, false, names[i], {}, nullptr, nullptr);
        writeImagePng (menu, "dropdown-menu");
    }

    // Three ranges for the mode table's rows; only the time range carries the cubic converters.
    const MutableValueRange percent { 0.0f, 0.0f, 100.0f, "%", nullptr, nullptr, -1 };
    const MutableValueRange onOff { 1.0f, 0.0f, 1.0f, "", nullptr, nullptr, 2 };
    const MutableValueRange time { 10.0f, 0.0f, 1000.0f, "ms", cubicFrom0to1, cubicTo0to1, -1 };
    const MutableRowDescription rows[] = { { "Level", &percent }, { "Active", &onOff }, { "Time", &time } };
    // One mode with three rows, each a pointer into rows. The table and the rows are locals, so
    // the composite must be destroyed before they leave scope, as destroy below does.
    const MutableModeTable table { { "Volume", { &rows[0], &rows[1], &rows[2] } } };

    auto& composite = placeOnProduct (std::make_unique<MutableContainer> (productParameters ({ TP::levelA, TP::levelB, TP::levelC }), "Mutable"),
                                       { 0, 0, 160, 360 });
    composite.modeTable = &table;
    // The rows are assigned by hand, each control paired with a number, so each control is made
    // visible explicitly.
    composite.rows = { { composite.slider1.get(), 2.0f }, { composite.onOff.get(), 1.0f }, { composite.knob3.get(), 2.0f } };
    for (auto& row : composite.rows)
        row.control->setVisible (true);
    setProductValue (TP::levelA, 0.72f);
    setProductValue (TP::levelB, 1.0f);
    setProductValue (TP::levelC, 0.4f);
    // One update after all three values are set, so the picture shows all of them.
    composite.applyPendingUpdate();
    writeGalleryPng (composite, "mutable");
    destroy (composite);

    // Only one of the written files is checked, to show that the folder was written.
    EXPECT_TRUE (juce::File (KOVRIN_GALLERY_DIR).getChildFile ("hourlock-held.png").existsAsFile());
}
