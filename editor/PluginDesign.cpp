/*
 * Supplies empty defaults for a design's optional parts and assembles the header from the
 * subclass's answers. setUp runs after construction because it calls virtual methods, which reach
 * the subclass only once it is fully built. It stores the pages and control descriptions, then
 * builds the header from the logos, images, categories and preset-pack flag.
 */
#include "PluginDesign.h"

PluginDesign::PluginDesign (int width, int height, float minimum, float maximum)
    : baseWidth (width), baseHeight (height), minimumScale (minimum), maximumScale (maximum)
{
}

PluginDesign::~PluginDesign() = default;

std::vector<std::unique_ptr<EnableRule>> PluginDesign::getEnableRules()
{
    return {};
}

std::vector<std::unique_ptr<VisibilityRule>> PluginDesign::getVisibilityRules()
{
    return {};
}

juce::Image PluginDesign::getProductImage()
{
    return {};
}

juce::Image PluginDesign::getAboutImage()
{
    return {};
}

const juce::XmlElement* PluginDesign::getAppLogo()
{
    return nullptr;
}

std::vector<juce::String> PluginDesign::getPresetCategories()
{
    return {};
}

bool PluginDesign::hasPresetPacks()
{
    return false;
}

void PluginDesign::setUp (const std::string& productIdentifier)
{
    pages = getPages();
    controlDescriptions = getControlDescriptions();

    const bool packs = hasPresetPacks();
    const auto* makerLogo = getMakerLogo();
    const auto* appLogo = getAppLogo();
    auto categories = getPresetCategories();
    auto aboutImage = getAboutImage();
    auto productImage = getProductImage();

    // Deleting the old header first means a repeated setUp never keeps two headers, and their
    // version checks, alive at once.
    header.reset();
    header = std::make_unique<PluginHeader> (appLogo, productImage, aboutImage, makerLogo, std::move (categories), packs,
                                             productIdentifier, makerWebsite);
}
