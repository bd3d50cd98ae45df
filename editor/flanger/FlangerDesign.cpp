/*
 * Describes the flanger's window for the generic editor. The two logos are parsed from drawings
 * embedded as UTF-8 text. Six sections are built from weighted columns of cells keyed by parameter
 * index, and one page lists them in order with weights. getControlDescriptions gives each
 * parameter a label, a control type, and sometimes button names or a linked parameter. The array
 * owns the sections, while the page keeps only raw pointers to them, which is why the destructor
 * takes the page down first.
 */
#include "FlangerDesign.h"

#include "engine/dsp/flanger/FlangerParameterList.h"

#include "KovrinDrawings.h"

namespace
{
    using namespace FlangerParameter;

    std::unique_ptr<juce::XmlElement> parseDrawing (const char* data, int size)
    {
        // The byte count is passed, so the data need not end in a zero. parseXML gives null when
        // the text is not well-formed XML.
        return juce::parseXML (juce::String::fromUTF8 (data, size));
    }

    // A column of cells one row high each, stacked in the given order.
    SectionColumn stack (float weight, std::initializer_list<int> indices)
    {
        SectionColumn column;
        column.weight = weight;
        // Each index gets the same three values, and the cells keep the order of the list.
        for (const int index : indices)
            column.cells.push_back ({ index, 1.0f, 0.0f, 1.0f });
        return column;
    }

    SectionColumn column (float weight, std::initializer_list<SectionCell> cells)
    {
        // The braces give the cells before the weight, the reverse of this function's parameter
        // order.
        return { cells, weight };
    }
}

FlangerDesign::FlangerDesign() : PluginDesign (900, 330, 0.8f, 1.5f)
{
    makerLogo = parseMakerLogo();
    appLogo = parseAppLogo();

    // The map is empty, so no cell in INPUT has a second control.
    sections[input] = std::make_unique<Section> (
        std::vector<SectionColumn> { column (1.0f, { { inputFilterFrequency, 2.0f, 0.0f, 2.0f }, { inputGain, 1.0f, 0.0f, 1.0f } }),
                                     column (1.0f, { { inputFilterType, 1.0f, 2.0f, 1.0f } }) },
        "INPUT", juce::Colour (0xffffa600), std::map<int, std::vector<int>> {});

    // The map pairs the synced rate with the free rate. The editor shows these two knobs one at a
    // time, following LFO A's sync mode.
    sections[lfoA] = std::make_unique<Section> (
        std::vector<SectionColumn> { stack (3.0f, { lfoSyncModeA, lfoSyncRateA, lfoOffsetA }),
                                     column (3.0f, { { lfoTypeA, 2.0f, 0.0f, 1.0f }, { lfoPhaseA, 1.0f, 0.0f, 1.0f } }),
                                     column (2.0f, { { lfoDepthA, 3.0f, 0.0f, 1.0f } }),
                                     column (1.0f, { { lfoAMeter, 3.0f, 0.0f, 1.0f } }) },
        "LFO A", juce::Colour (0xff00b8f8), std::map<int, std::vector<int>> { { lfoSyncRateA, { lfoFreeRateA } } });

    // LFO B's columns match LFO A's, with the destination control added above the depth and the
    // same pairing of its two rate knobs.
    sections[lfoB] = std::make_unique<Section> (
        std::vector<SectionColumn> { stack (3.0f, { lfoSyncModeB, lfoSyncRateB, lfoOffsetB }),
                                     column (3.0f, { { lfoTypeB, 2.0f, 0.0f, 1.0f }, { lfoPhaseB, 1.0f, 0.0f, 1.0f } }),
                                     column (2.0f, { { lfoBDestination, 1.0f, 0.0f, 1.0f }, { lfoDepthB, 2.0f, 0.0f, 1.0f } }),
                                     column (1.0f, { { lfoBMeter, 3.0f, 0.0f, 1.0f } }) },
        "LFO B", juce::Colour (0xff54bd61), std::map<int, std::vector<int>> { { lfoSyncRateB, { lfoFreeRateB } } });

    sections[envelope] = std::make_unique<Section> (
        std::vector<SectionColumn> { stack (3.0f, { envelopeAmount, envelopeAttack, envelopeRelease }),
                                     column (1.0f, { { envelopeMeter, 3.0f, 0.0f, 1.0f } }) },
        "ENVELOPE", juce::Colour (0xffffcc00), std::map<int, std::vector<int>> {});

    sections[delay] = std::make_unique<Section> (std::vector<SectionColumn> { stack (1.0f, { delayTime, delayFeedback, width }) },
                                                 "DELAY", juce::Colour (0xffff6759), std::map<int, std::vector<int>> {});

    sections[mix] = std::make_unique<Section> (
        std::vector<SectionColumn> { column (1.0f, { { polarity, 1.0f, 0.0f, 1.0f }, { dryWet, 3.0f, 0.0f, 1.0f } }) },
        "MIX", juce::Colour (0xff808080), std::map<int, std::vector<int>> {});

    // The page stores raw pointers from get(), so every section must outlive the page.
    page = std::make_unique<Page> (std::vector<PageItem> { { sections[input].get(), 6.0f },
                                                           { sections[lfoA].get(), 9.0f },
                                                           { sections[lfoB].get(), 9.0f },
                                                           { sections[envelope].get(), 4.0f },
                                                           { sections[delay].get(), 3.0f },
                                                           { sections[mix].get(), 3.0f } },
                                   "");
}

FlangerDesign::~FlangerDesign()
{
    // The page before its sections, the sections from the last, then the logos (the header, which
    // drew copies of them, goes with the base).
    page.reset();
    // Testing i-- > 0 counts down without wrapping the unsigned index: with six sections, i runs
    // from 5 to 0 and the loop ends when i was 0.
    for (auto i = sections.size(); i-- > 0;)
        sections[i].reset();
    appLogo.reset();
    makerLogo.reset();
}

std::unique_ptr<juce::XmlElement> FlangerDesign::parseMakerLogo()
{
    // This returns null if the embedded text does not parse, and getMakerLogo then returns null
    // too.
    return parseDrawing (KovrinDrawings::MakerLogo_svg, KovrinDrawings::MakerLogo_svgSize);
}

std::unique_ptr<juce::XmlElement> FlangerDesign::parseAppLogo()
{
    return parseDrawing (KovrinDrawings::AppLogo_svg, KovrinDrawings::AppLogo_svgSize);
}

std::vector<Page*> FlangerDesign::getPages()
{
    // There is one page; the design owns it, and the caller gets a pointer that is valid while the
    // design lives.
    return { page.get() };
}

std::map<int, ControlDescription> FlangerDesign::getControlDescriptions()
{
    const auto describe = [] (std::string name, int32_t type, std::vector<std::string> labels = {},
                              std::vector<int32_t> linked = {})
    {
        // describe takes labels before links, while ControlDescription takes links before labels,
        // so the two are swapped here.
        return ControlDescription (std::move (name), type, std::move (linked), std::move (labels), { false, false }, {});
    };

    // Radios take their button names from the parameter list, so the buttons follow the
    // parameter's values. Meters have empty labels. Both LFO rate knobs are labelled "Rate", since
    // only one shows at a time.
    constexpr int32_t slider = 0, knob = 2, filterPad = 8, radio = 10, meter = 11;

    // InputFilterResonance has no description: the filter pad edits it.
    return {
        { dryWet, describe ("Dry/Wet", slider) },
        { inputGain, describe ("Gain", knob) },
        { inputFilterFrequency, describe ("Filter", filterPad, {}, { inputFilterResonance }) },
        { inputFilterType, describe ("Filter Type", radio, FlangerParameterList::valueNames (inputFilterType)) },
        { delayTime, describe ("Time", knob) },
        { delayFeedback, describe ("Feedback", knob) },
        { lfoSyncModeA, describe ("Sync", radio, FlangerParameterList::valueNames (lfoSyncModeA)) },
        { lfoFreeRateA, describe ("Rate", knob) },
        { lfoSyncRateA, describe ("Rate", knob) },
        { lfoOffsetA, describe ("Offset", knob) },
        { lfoDepthA, describe ("Depth", slider) },
        { lfoAMeter, describe ("", meter) },
        { lfoSyncModeB, describe ("Sync", radio, FlangerParameterList::valueNames (lfoSyncModeB)) },
        { lfoFreeRateB, describe ("Rate", knob) },
        { lfoSyncRateB, describe ("Rate", knob) },
        { lfoOffsetB, describe ("Offset", knob) },
        { lfoDepthB, describe ("Depth", slider) },
        { lfoBMeter, describe ("", meter) },
        { envelopeAttack, describe ("Attack", knob) },
        { envelopeRelease, describe ("Release", knob) },
        { envelopeAmount, describe ("Amount", knob) },
        { envelopeMeter, describe ("", meter) },
        { lfoPhaseA, describe ("Phase", knob) },
        { lfoPhaseB, describe ("Phase", knob) },
        { width, describe ("Width", knob) },
        { lfoTypeA, describe ("Shape", radio, FlangerParameterList::valueNames (lfoTypeA)) },
        { lfoTypeB, describe ("Shape", radio, FlangerParameterList::valueNames (lfoTypeB)) },
        { lfoBDestination, describe ("Dest", radio, FlangerParameterList::valueNames (lfoBDestination)) },
        { polarity, describe ("Polarity", radio, FlangerParameterList::valueNames (polarity)) },
    };
}

const juce::XmlElement* FlangerDesign::getAppLogo()
{
    // The design keeps ownership, so the pointer is valid while the design lives.
    return appLogo.get();
}

const juce::XmlElement* FlangerDesign::getMakerLogo()
{
    return makerLogo.get();
}
