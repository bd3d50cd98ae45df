// The flanger's design: its control descriptions, sections and the two logos stored in the module.

#include "tests/controls/ControlFixture.h"

#include "editor/flanger/FlangerDesign.h"

using FP = FlangerParameter::Index;

namespace
{
    // One expected control description: the parameter index, title, control type number, button
    // labels and the other parameter indices the same control edits.
    struct ExpectedDescription
    {
        int index;
        const char* name;
        int type;
        std::vector<std::string> labels;
        std::vector<int32_t> linked;
    };

    // Both LFO shape radios share these labels.
    const std::vector<std::string> shapes { "sin", "tri", "saw", "isaw", "sqr", "rand" };

    // One row per described parameter, so the table's size is the expected count.
    // inputFilterResonance has no row because it appears as the filter pad's linked index.
    const ExpectedDescription expectedDescriptions[] = {
        { FP::dryWet, "Dry/Wet", 0, {}, {} },
        { FP::inputGain, "Gain", 2, {}, {} },
        { FP::inputFilterFrequency, "Filter", 8, {}, { FP::inputFilterResonance } },
        { FP::inputFilterType, "Filter Type", 10, { "lowshelf", "hipass" }, {} },
        { FP::delayTime, "Time", 2, {}, {} },
        { FP::delayFeedback, "Feedback", 2, {}, {} },
        { FP::lfoSyncModeA, "Sync", 10, { "Beat", "Free" }, {} },
        { FP::lfoFreeRateA, "Rate", 2, {}, {} },
        { FP::lfoSyncRateA, "Rate", 2, {}, {} },
        { FP::lfoOffsetA, "Offset", 2, {}, {} },
        { FP::lfoDepthA, "Depth", 0, {}, {} },
        { FP::lfoAMeter, "", 11, {}, {} },
        { FP::lfoSyncModeB, "Sync", 10, { "Beat", "Free" }, {} },
        { FP::lfoFreeRateB, "Rate", 2, {}, {} },
        { FP::lfoSyncRateB, "Rate", 2, {}, {} },
        { FP::lfoOffsetB, "Offset", 2, {}, {} },
        { FP::lfoDepthB, "Depth", 0, {}, {} },
        { FP::lfoBMeter, "", 11, {}, {} },
        { FP::envelopeAttack, "Attack", 2, {}, {} },
        { FP::envelopeRelease, "Release", 2, {}, {} },
        { FP::envelopeAmount, "Amount", 2, {}, {} },
        { FP::envelopeMeter, "", 11, {}, {} },
        { FP::lfoPhaseA, "Phase", 2, {}, {} },
        { FP::lfoPhaseB, "Phase", 2, {}, {} },
        { FP::width, "Width", 2, {}, {} },
        { FP::lfoTypeA, "Shape", 10, shapes, {} },
        { FP::lfoTypeB, "Shape", 10, shapes, {} },
        { FP::lfoBDestination, "Dest", 10, { "Time", "Feedback", "Width" }, {} },
        { FP::polarity, "Polarity", 10, { "+", "-" }, {} },
    };
}

TEST (FlangerDesign, DescribesEveryParameterButTheResonance)
{
    FlangerDesign design;
    const auto descriptions = design.getControlDescriptions();

    // Asserted, so that a wrong count stops the test before the per-row lookups.
    ASSERT_EQ (descriptions.size(), std::size (expectedDescriptions));
    EXPECT_EQ (descriptions.count (FP::inputFilterResonance), 0u) << "the filter pad edits it";

    for (const auto& expected : expectedDescriptions)
    {
        const auto found = descriptions.find (expected.index);
        ASSERT_NE (found, descriptions.end()) << "parameter " << expected.index;
        const auto& d = found->second;

        EXPECT_EQ (d.name, expected.name) << "parameter " << expected.index;
        EXPECT_EQ (d.controlType, expected.type) << "parameter " << expected.index;
        EXPECT_EQ (d.labels, expected.labels) << "parameter " << expected.index;
        // A radio's labels are checked twice, against this table and against the parameter list's
        // value names, so the two cannot drift apart.
        if (d.controlType == 10)
            EXPECT_EQ (d.labels, FlangerParameterList::valueNames (expected.index)) << "a radio's buttons carry its values' names";
        EXPECT_EQ (d.linkedIndices, expected.linked) << "parameter " << expected.index;
        // Every description carries two side-line flags, both false, and an empty values list.
        EXPECT_EQ (d.sideLines, (std::vector<bool> { false, false })) << "parameter " << expected.index;
        EXPECT_TRUE (d.values.empty()) << "parameter " << expected.index;
    }

    // A second call must give a table equal to the first, so the first call changed nothing the
    // next one reads.
    EXPECT_EQ (design.getControlDescriptions(), descriptions) << "every call gives the same table";
}

TEST (FlangerDesign, KeepsTheDefaultsOfEverythingElse)
{
    FlangerDesign design;

    // With the scale limits these give 720 by 264 at the smallest (900 × 0.8, 330 × 0.8) and 1350
    // by 495 at the largest (× 1.5).
    EXPECT_EQ (design.baseWidth, 900);
    EXPECT_EQ (design.baseHeight, 330);
    EXPECT_FLOAT_EQ (design.minimumScale, 0.8f);
    EXPECT_FLOAT_EQ (design.maximumScale, 1.5f);
    // The flanger has no rules, presets or images of its own. The rule tests supply their rules
    // through a derived design.
    EXPECT_TRUE (design.getEnableRules().empty());
    EXPECT_TRUE (design.getVisibilityRules().empty());
    EXPECT_TRUE (design.getPresetCategories().empty());
    EXPECT_FALSE (design.hasPresetPacks());
    EXPECT_TRUE (design.getProductImage().isNull());
    EXPECT_TRUE (design.getAboutImage().isNull());

    // One unnamed page holds the six sections in order, with weights that sum to 34.
    const auto pages = design.getPages();
    ASSERT_EQ (pages.size(), 1u);
    EXPECT_EQ (pages.front()->name, "");

    const float weights[] = { 6.0f, 9.0f, 9.0f, 4.0f, 3.0f, 3.0f };
    ASSERT_EQ (pages.front()->items.size(), std::size (weights));
    for (size_t i = 0; i < std::size (weights); ++i)
    {
        // The page items are compared by pointer, so they must be the design's own section
        // components.
        EXPECT_EQ (pages.front()->items[i].component, design.sections[i].get());
        EXPECT_EQ (pages.front()->items[i].weight, weights[i]);
    }
}

TEST (FlangerDesign, LogosAreSvgDocumentsOfTheirOwnBox)
{
    FlangerDesign design;

    // Each logo must be an svg element with a 400-unit square view box that juce::Drawable can
    // parse.
    for (const auto* logo : { design.getAppLogo(), design.getMakerLogo() })
    {
        ASSERT_NE (logo, nullptr);
        EXPECT_TRUE (logo->hasTagName ("svg"));
        EXPECT_EQ (logo->getStringAttribute ("viewBox"), "0 0 400 400");
        EXPECT_NE (juce::Drawable::createFromSVG (*logo), nullptr);
    }
}

TEST (FlangerDesign, AppLogoDrawsFourBarsWithOneRoundedCornerEach)
{
    FlangerDesign design;
    auto logo = juce::Drawable::createFromSVG (*design.getAppLogo());
    ASSERT_NE (logo, nullptr);

    // At 400 x 400 pixels one unit of the view box is one pixel.
    juce::Image image (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (image);
        // stretchToFit onto the 400 by 400 image keeps one view-box unit per pixel, so the probe
        // coordinates are in view-box units.
        logo->drawWithin (g, { 0.0f, 0.0f, 400.0f, 400.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    const juce::Colour white (0xffffffff), accent (0xff00b8f8);
    // Each probe names a point and the colour expected there. A default juce::Colour is
    // transparent black, so those points must have nothing drawn.
    const struct
    {
        const char* where;
        int x, y;
        juce::Colour colour; // transparent: nothing drawn
    } probes[] = {
        { "bar 1", 116, 280, white },          { "bar 2", 161, 120, accent },
        { "bar 3", 238, 120, white },          { "bar 4", 283, 280, accent },
        { "bar 1's rounded corner", 96, 364, {} }, { "bar 2's rounded corner", 141, 36, {} },
        { "bar 3's rounded corner", 258, 36, {} }, { "bar 4's rounded corner", 303, 364, {} },
        { "bar 1's square corner", 136, 202, white }, { "bar 4's square corner", 263, 202, accent },
        { "between the bars", 200, 120, {} },  { "the invisible background", 20, 20, {} },
    };

    // The colours are compared within a tolerance of 8 rather than exactly.
    for (const auto& p : probes)
        EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), p.colour, 8)) << p.where;

    // Writes both logos as PNG files; no pixels are checked in these images.
    writeGalleryPng (*logo, "logo-app");
    writeGalleryPng (*juce::Drawable::createFromSVG (*design.getMakerLogo()), "logo-maker");
}
