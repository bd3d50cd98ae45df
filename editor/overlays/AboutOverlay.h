#pragma once

#include "Overlay.h"

#include "controls/binding/LeftButtonOnly.h"

#include <memory>

// The about panel: the product's logo or image, its name, version and a link to the maker's web
// site. The header owns it and shows or hides it.
class AboutOverlay : public Overlay
{
public:
    // The design's app logo (an SVG document, may be null), about image (may be null) and the
    // maker's web site, which the link shows by its host name and opens.
    AboutOverlay (const juce::XmlElement* appLogo, const juce::Image& aboutImage, const juce::String& makerWebsite);
    ~AboutOverlay() override;

    void resized() override;

    juce::Component logoBox;
    std::unique_ptr<juce::Drawable> appLogo;
    LeftButtonOnly<juce::DrawableButton> appLogoButton { "APP", juce::DrawableButton::ImageStretched };
    juce::ImageComponent imageComponent;
    juce::Label nameLabel;
    juce::Label versionLabel;
    LeftButtonOnly<juce::HyperlinkButton> siteLink;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
