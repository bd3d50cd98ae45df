#pragma once

#include "editor/PluginDesign.h"
#include "editor/Section.h"

#include <array>
#include <memory>

// The flanger's window: 900 x 330 at scale 1, one page of six titled sections (INPUT, LFO A,
// LFO B, ENVELOPE, DELAY, MIX), one control per described parameter, and the two logos.
class FlangerDesign : public PluginDesign
{
public:
    FlangerDesign();
    ~FlangerDesign() override;

    std::vector<Page*> getPages() override;
    std::map<int, ControlDescription> getControlDescriptions() override;
    const juce::XmlElement* getAppLogo() override;
    const juce::XmlElement* getMakerLogo() override;

    // The drawings stored in the module, parsed.
    static std::unique_ptr<juce::XmlElement> parseMakerLogo();
    static std::unique_ptr<juce::XmlElement> parseAppLogo();

    enum SectionIndex
    {
        input,
        lfoA,
        lfoB,
        envelope,
        delay,
        mix,
        sectionCount
    };

    std::unique_ptr<juce::XmlElement> makerLogo;
    std::unique_ptr<juce::XmlElement> appLogo;
    std::array<std::unique_ptr<Section>, sectionCount> sections;
    std::unique_ptr<Page> page;
};
