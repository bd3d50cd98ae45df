// The flanger's window at its base size: header, page, sections and every control where the
// layout arithmetic puts them.

#include "EditorFixture.h"

#include "editor/flanger/FlangerDesign.h"

using FP = FlangerParameter::Index;

namespace
{
    // The title, colour and bounds expected for one section, compared in the order of
    // design.sections.
    struct ExpectedSection
    {
        const char* title;
        // An ARGB value that is compared as a juce::Colour.
        juce::uint32 colour;
        juce::Rectangle<int> bounds; // in the page
    };

    // The x positions add up as 0+158=158, 158+238=396, 396+238=634, 634+105=739, 739+79=818 and
    // 818+79=897, so the six sections end 3 pixels short of the 900-wide page.
    const ExpectedSection expectedSections[] = {
        { "INPUT", 0xffffa600, { 0, 0, 158, 298 } },   { "LFO A", 0xff00b8f8, { 158, 0, 238, 298 } },
        { "LFO B", 0xff54bd61, { 396, 0, 238, 298 } }, { "ENVELOPE", 0xffffcc00, { 634, 0, 105, 298 } },
        { "DELAY", 0xffff6759, { 739, 0, 79, 298 } },  { "MIX", 0xff808080, { 818, 0, 79, 298 } },
    };

    // Where one control sits in its section. Rows start at y 32, 120 and 208, 88 apart, and a
    // one-row control is 86 high. A two-row control is 88+86=174 high, and a full-height one is
    // 3*88-2=262, ending at 32+262=294. In MIX the rows are 66 apart, so polarity is 64 high and
    // dry/wet is 3*66-2=196. The sync rate and free rate of each LFO are listed with the same
    // bounds.
    struct ExpectedControl
    {
        // A parameter index as used by controlOf.
        int index;
        int section; // FlangerDesign::SectionIndex
        juce::Rectangle<int> bounds; // in the section
    };

    // Sections 298 high: inner height 294, title 29, rows of 88 (MIX: four rows of 66); controls
    // without side lines are inset by a pixel.
    const ExpectedControl expectedControls[] = {
        { FP::inputFilterFrequency, FlangerDesign::input, { 5, 32, 148, 174 } },
        { FP::inputGain, FlangerDesign::input, { 5, 208, 73, 86 } },
        { FP::inputFilterType, FlangerDesign::input, { 80, 208, 73, 86 } },

        { FP::lfoSyncModeA, FlangerDesign::lfoA, { 5, 32, 73, 86 } },
        { FP::lfoSyncRateA, FlangerDesign::lfoA, { 5, 120, 73, 86 } },
        { FP::lfoFreeRateA, FlangerDesign::lfoA, { 5, 120, 73, 86 } },
        { FP::lfoOffsetA, FlangerDesign::lfoA, { 5, 208, 73, 86 } },
        { FP::lfoTypeA, FlangerDesign::lfoA, { 80, 32, 73, 174 } },
        { FP::lfoPhaseA, FlangerDesign::lfoA, { 80, 208, 73, 86 } },
        { FP::lfoDepthA, FlangerDesign::lfoA, { 155, 32, 48, 262 } },
        { FP::lfoAMeter, FlangerDesign::lfoA, { 205, 32, 23, 262 } },

        { FP::lfoSyncModeB, FlangerDesign::lfoB, { 5, 32, 73, 86 } },
        { FP::lfoSyncRateB, FlangerDesign::lfoB, { 5, 120, 73, 86 } },
        { FP::lfoFreeRateB, FlangerDesign::lfoB, { 5, 120, 73, 86 } },
        { FP::lfoOffsetB, FlangerDesign::lfoB, { 5, 208, 73, 86 } },
        { FP::lfoTypeB, FlangerDesign::lfoB, { 80, 32, 73, 174 } },
        { FP::lfoPhaseB, FlangerDesign::lfoB, { 80, 208, 73, 86 } },
        { FP::lfoBDestination, FlangerDesign::lfoB, { 155, 32, 48, 86 } },
        { FP::lfoDepthB, FlangerDesign::lfoB, { 155, 120, 48, 174 } },
        { FP::lfoBMeter, FlangerDesign::lfoB, { 205, 32, 23, 262 } },

        { FP::envelopeAmount, FlangerDesign::envelope, { 5, 32, 70, 86 } },
        { FP::envelopeAttack, FlangerDesign::envelope, { 5, 120, 70, 86 } },
        { FP::envelopeRelease, FlangerDesign::envelope, { 5, 208, 70, 86 } },
        { FP::envelopeMeter, FlangerDesign::envelope, { 77, 32, 22, 262 } },

        { FP::delayTime, FlangerDesign::delay, { 5, 32, 69, 86 } },
        { FP::delayFeedback, FlangerDesign::delay, { 5, 120, 69, 86 } },
        { FP::width, FlangerDesign::delay, { 5, 208, 69, 86 } },

        { FP::polarity, FlangerDesign::mix, { 5, 32, 69, 64 } },
        { FP::dryWet, FlangerDesign::mix, { 5, 98, 69, 196 } },
    };
}

// Checks the window at its base size, with the parameter, colour and delegate of each listed
// control.
TEST_F (EditorFixture, PlacesHeaderSectionsAndControlsAt900x330)
{
    auto& window = openEditor();
    ASSERT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 900, 330));

    // The cast reaches the flanger's sections and header; it throws if the editor holds another
    // design.
    auto& design = dynamic_cast<FlangerDesign&> (*window.design);
    ASSERT_EQ (design.pages.size(), 1u);
    auto& page = *design.pages.front();

    // One page: no page selector, the page right under the header (40/420 of the height).
    EXPECT_EQ (window.pageSelector->getParentComponent(), nullptr);
    // The header is 330*40/420, about 31.4, truncated to 31. The page then runs from y 31 to 329.
    EXPECT_EQ (design.header->getBounds(), juce::Rectangle<int> (0, 0, 900, 31));
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 31, 900, 298));
    EXPECT_TRUE (page.isVisible());

    // The overlays cover everything below the header.
    for (juce::Component* overlay : std::initializer_list<juce::Component*> {
             window.controlEditorOverlay.get(), design.header->presetBrowser.get(), design.header->aboutOverlay.get() })
    {
        // The control editor, the preset browser and the about overlay share the page's bounds,
        // are hidden and are children of the window, not of the page.
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 31, 900, 298));
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_EQ (overlay->getParentComponent(), &window);
    }

    for (size_t i = 0; i < std::size (expectedSections); ++i)
    {
        auto& section = *design.sections[i];
        EXPECT_EQ (section.getParentComponent(), &page);
        EXPECT_EQ (section.getBounds(), expectedSections[i].bounds) << expectedSections[i].title;
        EXPECT_EQ (section.title.getText(), expectedSections[i].title);
        // Each section's colour is compared here; the control loop below then checks that each
        // control takes its section's colour.
        EXPECT_EQ (section.colour, juce::Colour (expectedSections[i].colour)) << expectedSections[i].title;
    }

    for (const auto& expected : expectedControls)
    {
        auto& control = controlOf (expected.index);
        // The section enum is cast to size_t to index design.sections.
        auto& section = *design.sections[static_cast<size_t> (expected.section)];

        EXPECT_EQ (control.getParentComponent(), &section) << "parameter " << expected.index;
        EXPECT_EQ (control.getBounds(), expected.bounds) << "parameter " << expected.index;
        EXPECT_EQ (control.colour, section.colour) << "parameter " << expected.index;
        // The editor window is each control's delegate.
        EXPECT_EQ (control.delegate, &window) << "parameter " << expected.index;
    }

    // The header's logos and preset name, laid out in a header 40 pixels high.
    auto& header = *design.header;
    // The header is set to 40 high here, so the logo and preset bar bounds below are for that
    // height, not for the 31 it had in the layout.
    header.setBounds (0, 0, 900, 40);
    EXPECT_EQ (header.appLogoButton.getBounds(), juce::Rectangle<int> (2, 4, 32, 32));
    EXPECT_EQ (header.makerLogoButton.getBounds(), juce::Rectangle<int> (862, 4, 32, 32));
    EXPECT_EQ (header.presetBar.getBounds(), juce::Rectangle<int> (338, 4, 224, 32));
    // These bounds are inside the preset bar: 21 pixels in, and 180 of its 224 width.
    EXPECT_EQ (header.presetNameButton.getBounds(), juce::Rectangle<int> (21, 0, 180, 32));
    EXPECT_TRUE (header.appLogoButton.isVisible());
    EXPECT_FALSE (header.productImageButton.isVisible());

    // The resonance has a control (the filter pad edits it) that is never shown.
    auto& resonance = controlOf (FP::inputFilterResonance);
    EXPECT_EQ (resonance.getParentComponent(), nullptr);
    // 29 listed controls plus the resonance control make 30.
    EXPECT_EQ (window.controls.size(), 30u);
}

TEST_F (EditorFixture, OpensAtItsBaseSizeResizesWithinItsLimitsAndReopensAtTheStoredSize)
{
    // The processor stores a size only once an editor opens, and that first size is 900x330.
    EXPECT_FALSE (processor.editorSizeSaved);
    auto* window = &openEditor();

    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 900, 330));
    EXPECT_TRUE (processor.editorSizeSaved);
    EXPECT_EQ (processor.editorWidth, 900.0f);
    EXPECT_EQ (processor.editorHeight, 330.0f);

    // The host may resize it (limits that differ) and so may the corner resizer.
    EXPECT_TRUE (window->isResizable());
    EXPECT_NE (window->resizableCorner, nullptr);

    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.8 and 1.5 times the base size: 720=0.8*900, 264=0.8*330, 1350=1.5*900 and
    // 495=1.5*330, with the aspect ratio held at 900/330.
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 264);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1350);
    EXPECT_EQ (constrainer->getMaximumHeight(), 495);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 900.0 / 330.0, 1.0e-6);

    // 1125 is 1.25*900, and 412 is 330*1.25=412.5 truncated. Each resize is written to the
    // processor.
    resizeEditor (1125, 412);
    EXPECT_EQ (processor.editorWidth, 1125.0f);
    EXPECT_EQ (processor.editorHeight, 412.0f);

    closeEditor();
    // The reopened editor takes the stored size instead of the base size.
    window = &openEditor();
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1125, 412));

    // At the largest size the header is 40/420 of the height and the page fills the rest.
    resizeEditor (1350, 495);
    // 495*40/420 is about 47.1, giving a header of 47, and the page from y 47 is 447 high.
    EXPECT_EQ (window->design->header->getBounds(), juce::Rectangle<int> (0, 0, 1350, 47));
    EXPECT_EQ (window->design->pages.front()->getBounds(), juce::Rectangle<int> (0, 47, 1350, 447));
}
