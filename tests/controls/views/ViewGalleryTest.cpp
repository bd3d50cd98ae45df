/*
 * Builds the phaser, waveshaper, multi-oscilloscope, dustmill, curve-sequencer and glowmoth views
 * on the view test product one after another, fills in their display fields or product values by
 * hand, and writes each one as a PNG through writeGalleryPng. The scope is advanced by 700 before
 * its write, and the sequencer steps and the moth have their timerCallback called directly first.
 * The sequencer is drawn twice, once with the shape parameters linked and once without them.
 */
#include "Gallery.h"
#include "ViewFixture.h"

#include "controls/views/CurveSequencerContainer.h"
#include "controls/views/DustmillViewContainer.h"
#include "controls/views/GlowmothViewContainer.h"
#include "controls/views/MultiOscilloscopeContainer.h"
#include "controls/views/PhaserViewContainer.h"
#include "controls/views/WaveshaperViewContainer.h"

using VP = ViewParameter::Index;

// Renders each of the other products' views with plausible display inputs into the gallery.
TEST_F (ViewFixture, GalleryRendersTheViews)
{
    // The phaser keeps pointers to these two arrays, one entry per row, so they are locals that
    // must outlive its PNG write.
    float centreNotes[2] { 64.0f, 79.0f };
    float spreads[2] { 6.0f, 12.0f };
    auto& phaser = placeOnProduct (std::make_unique<PhaserViewContainer> (productParameter (VP::mix), productParameter (VP::cutoff), "Phaser"),
                              { 0, 0, 400, 200 });
    phaser.centreNotes = centreNotes;
    phaser.spreads = spreads;
    phaser.notchCount = 6;
    phaser.notchWidth = 3.0f;
    phaser.opacity = 0.9f;
    writeGalleryPng (phaser, "view-phaser");

    // Shape 2 is the tanh shape and 8 the order-5 Chebyshev one, and the negative level puts the
    // level line below the centre.
    const struct { int shape; float drive; float ripple; float level; const char* name; } shapers[] = {
        { 2, 0.3f, 0.0f, 0.6f, "view-waveshaper-tanh" },
        { 8, 1.0f, 0.15f, -0.4f, "view-waveshaper-chebyshev-ripple" },
    };
    for (const auto& k : shapers)
    {
        auto& shaper = placeOnProduct (std::make_unique<WaveshaperViewContainer> (productParameter (VP::mix), "Shaper",
                                                                             productParameter (VP::drive), productParameter (VP::bias)),
                                  { 0, 0, 240, 240 });
        shaper.shape = k.shape;
        shaper.drive = k.drive;
        shaper.rippleAmount = k.ripple;
        shaper.rippleFrequency = 0.4f;
        shaper.lineLevel = k.level;
        writeGalleryPng (shaper, k.name);
    }

    auto& scope = placeOnProduct (std::make_unique<MultiOscilloscopeContainer> (productParameter (VP::mix), "Scope"), { 0, 0, 400, 160 });
    scope.curves->advance (700);
    writeGalleryPng (scope, "view-multi-oscilloscope");

    auto& dust = placeOnProduct (std::make_unique<DustmillViewContainer> (productParameter (VP::mix), "Grains"), { 0, 0, 400, 273 });
    // A fixed seed of 3 gives the same 24 grains, and so the same picture, on every run.
    juce::Random random (3);
    for (int i = 0; i < 24; ++i)
    {
        Grain grain;
        grain.depth = random.nextFloat() * 60000.0f;
        grain.length = 2000.0f + random.nextFloat() * 20000.0f;
        grain.lateral = (random.nextFloat() - 0.5f) * 40.0f;
        grain.height = random.nextFloat();
        // Colours cycle through indices 0 to 3, and grains 0, 5, 10, 15 and 20 are reversed.
        grain.colourIndex = i % 4;
        grain.size = 0.5f + random.nextFloat();
        grain.progress = random.nextFloat();
        grain.reversed = i % 5 == 0;
        grain.fadeSharpness = random.nextFloat() * 2.0f;
        dust.grainsView->grains.push_back (grain);
    }
    writeGalleryPng (dust, "view-dustmill");

    for (bool withShapes : { true, false })
    {
        for (int i = 0; i < 16; ++i)
        {
            // Levels of 0.5 + 0.45 sin (0.7 i) stay between 0.05 and 0.95, inside the 0 .. 1
            // range, and the shapes cycle through 0 to 4, the whole integer range.
            setProductValue (VP::firstLevel + i, 0.5f + 0.45f * std::sin (static_cast<float> (i) * 0.7f));
            setProductValue (VP::firstShape + i, static_cast<float> (i % 5));
        }

        auto& sequencer = placeOnProduct (std::make_unique<CurveSequencerContainer> (productParameter (VP::firstLevel),
                                                                                sequencerLinks (withShapes), "Sequencer"),
                                     { 0, 0, 480, 273 });
        sequencer.setColour (juce::Colour (0xff00b8f8));
        for (auto& step : sequencer.steps)
            step->timerCallback();
        writeGalleryPng (sequencer, withShapes ? "view-curve-sequencer" : "view-curve-sequencer-levels");
    }

    auto moth = std::make_unique<GlowmothViewContainer> (productParameter (VP::glowMeter), "Moth");
    // The lookup is set through the owning pointer before that pointer is moved into
    // placeOnProduct, which hands back the placed view.
    moth->meterLookup = productMeters();
    auto& glow = placeOnProduct (std::move (moth), { 0, 0, 400, 300 });
    // Channels 0 and 1 are the two wing values and channels 2 and 3 the two frequencies of the
    // four-float glow meter.
    product.kernel.writeMeterValue (VP::glowMeter, 0, 0.15f);
    product.kernel.writeMeterValue (VP::glowMeter, 1, 0.45f);
    product.kernel.writeMeterValue (VP::glowMeter, 2, 446.3f);
    product.kernel.writeMeterValue (VP::glowMeter, 3, 97.2f);
    glow.timerCallback();
    writeGalleryPng (glow, "view-glowmoth");

    // Only the last PNG is checked for, so a write that failed earlier is not caught here.
    EXPECT_TRUE (juce::File (KOVRIN_GALLERY_DIR).getChildFile ("view-glowmoth.png").existsAsFile());
}
