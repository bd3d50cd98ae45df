#pragma once

#include "Overlay.h"

// The about panel: the product's logo or image, its name, version and a link to the maker's web
// site. The header owns it and shows or hides it.
class AboutOverlay : public Overlay
{
public:
    // The design's app logo (an SVG document, may be null) and about image (may be null).
    AboutOverlay (const juce::XmlElement* appLogo, const juce::Image& aboutImage);
    ~AboutOverlay() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
