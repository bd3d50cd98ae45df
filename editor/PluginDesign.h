#pragma once

#include "ControlDescription.h"
#include "DesignRules.h"
#include "Page.h"
#include "PluginHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A product's description of its editor window, which the product-independent Editor turns into
// components: the control each parameter gets, the pages and sections that hold the controls, the
// logos and images of the header, the preset categories and the rules that dim or hide controls.
// The subclass owns its pages, sections and logo documents; the design owns the header it creates.
class PluginDesign
{
public:
    PluginDesign (int baseWidth, int baseHeight, float minimumScale, float maximumScale);
    virtual ~PluginDesign();

    // The rules by which the editor dims or hides controls. The editor asks once, when it opens,
    // and owns what it is handed from then on.
    virtual std::vector<std::unique_ptr<EnableRule>> getEnableRules();
    virtual std::vector<std::unique_ptr<VisibilityRule>> getVisibilityRules();

    virtual std::vector<Page*> getPages() = 0;

    // One description per described parameter, by its index in the parameter list; built afresh on
    // each call.
    virtual std::map<int, ControlDescription> getControlDescriptions() = 0;

    virtual juce::Image getProductImage();
    virtual juce::Image getAboutImage();

    // SVG documents; the app logo may be null, the maker logo never is.
    virtual const juce::XmlElement* getAppLogo();
    virtual const juce::XmlElement* getMakerLogo() = 0;

    virtual std::vector<juce::String> getPresetCategories();
    virtual bool hasPresetPacks();

    // Takes the pages and descriptions and creates the header; the editor calls it once, early.
    void setUp (const std::string& productIdentifier);

    std::vector<Page*> pages;
    std::map<int, ControlDescription> controlDescriptions;
    std::unique_ptr<PluginHeader> header;
    // Where the header asks for new versions and where its links lead.
    juce::String makerWebsite = defaultMakerWebsite();
    const int baseWidth;
    const int baseHeight;
    const float minimumScale;
    const float maximumScale;

private:
    JUCE_DECLARE_NON_COPYABLE (PluginDesign)
};
