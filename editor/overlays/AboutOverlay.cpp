/*
 * Shows the about panel: a logo square, the plug-in's name and version in a box over the upper
 * half of the panel, and the maker's site link near the bottom. The constructor picks the SVG logo
 * when it parses and falls back to the about image. resized() relies on Overlay::resized() to set
 * `panel` first, then places everything from its size.
 */
#include "AboutOverlay.h"

#include "controls/look/Fonts.h"

AboutOverlay::AboutOverlay (const juce::XmlElement* appLogoDocument, const juce::Image& aboutImage,
                            const juce::String& makerWebsite)
{
    // Overlay::paint turns 0.85 into an alpha of lround(0.85 * 255) = 217.
    panelAlpha = 0.85f;

    if (appLogoDocument != nullptr)
        appLogo = juce::Drawable::createFromSVG (*appLogoDocument);

    // The app logo when the design has one, else the about image, in the same square.
    if (appLogo != nullptr)
    {
        appLogoButton.setImages (appLogo.get());
        logoBox.addAndMakeVisible (appLogoButton);
    }
    else
    {
        imageComponent.setImage (aboutImage, juce::RectanglePlacement::centred);
        logoBox.addAndMakeVisible (imageComponent);
    }

    // The labels are children of logoBox, so their bounds below are relative to the box, not the
    // overlay.
    addAndMakeVisible (logoBox);
    logoBox.addAndMakeVisible (nameLabel);
    logoBox.addAndMakeVisible (versionLabel);

    nameLabel.setText (JucePlugin_Name, juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    nameLabel.setJustificationType (juce::Justification::centred);

    versionLabel.setText (juce::String ("version ") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff00b8f8));
    versionLabel.setJustificationType (juce::Justification::centred);

    const juce::URL site (makerWebsite);
    // The link's text is only the URL's domain, not the full address.
    siteLink.setButtonText (site.getDomain());
    siteLink.setURL (site);
    siteLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff00b8f8));
    addAndMakeVisible (siteLink);
}

AboutOverlay::~AboutOverlay() = default;

void AboutOverlay::resized()
{
    // Must run first: every bound below is derived from the `panel` it sets.
    Overlay::resized();

    const int px = panel.getX();
    const int py = panel.getY();
    const int pw = panel.getWidth();
    const int ph = panel.getHeight();

    // The link's height is a ninth of the panel's; its y counts from the overlay's top.
    const int linkHeight = ph / 9;
    // For example, ph = 450 gives linkHeight = 50 and y = 450 - 35 = 415.
    siteLink.setBounds (px, static_cast<int> (static_cast<float> (ph) - 0.7f * static_cast<float> (linkHeight)), pw, linkHeight);

    logoBox.setBounds (px, py, pw, ph / 2);

    // The logo square is 0.18 of the overlay's height, centred in the box.
    const float s = 0.18f * static_cast<float> (getHeight());
    const int t = static_cast<int> (s);
    // For example, an overlay 500 high gives s = 90, and a box 960 wide gives logoX = 480 - 45 =
    // 435.
    const int logoX = static_cast<int> (static_cast<float> (logoBox.getWidth() / 2) - 0.5f * s);
    // Both get bounds, though only one is visible, because nameLabel is placed under
    // imageComponent's bottom.
    imageComponent.setBounds (logoX, 0, t, t);
    appLogoButton.setBounds (logoX, 0, t, t);

    nameLabel.setBounds (0, imageComponent.getBottom(), pw, (ph / 2) / 4);
    // The version label starts 8 px above the name label's bottom, so they overlap.
    versionLabel.setBounds (0, nameLabel.getBottom() - 8, pw, (ph / 2) / 8);

    // Created once and shared by every instance; each font below is a copy sized to s.
    static const juce::Font light = createOswaldFont (OswaldWeight::light);
    static const juce::Font bold = createOswaldFont (OswaldWeight::bold);

    auto versionFont = light;
    versionFont.setHeight (0.4f * s);
    versionLabel.setFont (versionFont);
    siteLink.setFont (versionFont, true, juce::Justification::centred);

    auto nameFont = bold;
    nameFont.setHeight (0.55f * s);
    nameLabel.setFont (nameFont);
}
