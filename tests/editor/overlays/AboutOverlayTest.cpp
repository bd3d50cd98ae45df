// The about panel: its texts and link, its layout inside the overlay's panel, its colour, and the
// clicks that hide it.

#include "tests/editor/EditorFixture.h"

#include "editor/overlays/AboutOverlay.h"
#include "editor/flanger/FlangerDesign.h"

namespace
{
    // The about panel as the flanger's header makes it, in an overlay of 900 x 290.
    std::unique_ptr<AboutOverlay> makeAboutOverlay (const juce::XmlElement* appLogo, const juce::Image& aboutImage = {})
    {
        // The site is passed with its scheme; the link's text is expected to show only the host
        // name, while its URL keeps the whole address.
        auto about = std::make_unique<AboutOverlay> (appLogo, aboutImage, "https://www.kovrin.audio");
        // Setting the bounds lays out the children, so every position these tests check assumes
        // this 900 x 290 overlay.
        about->setBounds (0, 0, 900, 290);
        return about;
    }
}

TEST (AboutOverlay, ShowsNameVersionAndTheMakersSiteByItsHostName)
{
    const auto appLogo = FlangerDesign::parseAppLogo();
    auto about = makeAboutOverlay (appLogo.get());

    EXPECT_EQ (about->nameLabel.getText(), "KOVRIN Flanger");
    EXPECT_EQ (about->versionLabel.getText(), "version 1.0.2");
    EXPECT_EQ (about->siteLink.getButtonText(), "www.kovrin.audio");
    EXPECT_EQ (about->siteLink.getURL().toString (true), "https://www.kovrin.audio");
    EXPECT_EQ (about->versionLabel.findColour (juce::Label::textColourId), juce::Colour (0xff00b8f8));
    EXPECT_EQ (about->siteLink.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xff00b8f8));

    // The logo, not the image, in a square centred in the upper half of the panel.
    EXPECT_TRUE (about->appLogoButton.isVisible());
    EXPECT_EQ (about->appLogoButton.getParentComponent(), &about->logoBox);
    EXPECT_EQ (about->imageComponent.getParentComponent(), nullptr);

    // The panel is inset 18 at each side and 2 at top and bottom: 900 - 36 = 864 wide, 290 - 4 =
    // 286 high. The logo box takes its upper half: 286 / 2 = 143.
    EXPECT_EQ (about->panel, juce::Rectangle<int> (18, 2, 864, 286));
    EXPECT_EQ (about->siteLink.getBounds(), juce::Rectangle<int> (18, 264, 864, 31));
    EXPECT_EQ (about->logoBox.getBounds(), juce::Rectangle<int> (18, 2, 864, 143));
    EXPECT_EQ (about->appLogoButton.getBounds(), juce::Rectangle<int> (405, 0, 52, 52));
    // Label bounds are relative to the logo box. The name starts at y 52, just below the 52-pixel
    // square, and the version label at 79 overlaps the name's lower part.
    EXPECT_EQ (about->nameLabel.getBounds(), juce::Rectangle<int> (0, 52, 864, 35));
    EXPECT_EQ (about->versionLabel.getBounds(), juce::Rectangle<int> (0, 79, 864, 17));
    // The name's font is 1.375 times the version's: 20.88 x 1.375 = 28.71.
    EXPECT_NEAR (about->versionLabel.getFont().getHeight(), 20.88f, 1.0e-4f);
    EXPECT_NEAR (about->nameLabel.getFont().getHeight(), 28.71f, 1.0e-4f);
}

TEST (AboutOverlay, ShowsTheAboutImageWithoutAnAppLogoAndAnEmptySquareWithNeither)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    image.clear (image.getBounds(), juce::Colour (0xffff0000));

    // With no logo, the image component takes the logo's place in the box, and the button is left
    // out of it.
    auto withImage = makeAboutOverlay (nullptr, image);
    EXPECT_EQ (withImage->imageComponent.getParentComponent(), &withImage->logoBox);
    EXPECT_EQ (withImage->appLogoButton.getParentComponent(), nullptr);
    EXPECT_EQ (withImage->imageComponent.getBounds(), juce::Rectangle<int> (405, 0, 52, 52));
    EXPECT_TRUE (withImage->imageComponent.getImage().isValid());

    // Centred in its square, scaled to fit.
    const auto drawn = withImage->imageComponent.createComponentSnapshot ({ 0, 0, 52, 52 }, true, 1.0f);
    // The centre pixel lies inside the image wherever it is drawn in the square, so this checks
    // that the image is drawn, red and at full alpha.
    EXPECT_EQ (drawn.getPixelAt (26, 26), juce::Colour (0xffff0000));

    auto withNeither = makeAboutOverlay (nullptr);
    EXPECT_FALSE (withNeither->imageComponent.getImage().isValid());
    // With neither logo nor image, the labels keep the same places, so the empty square still
    // takes its 52 pixels.
    EXPECT_EQ (withNeither->nameLabel.getBounds(), juce::Rectangle<int> (0, 52, 864, 35));
    EXPECT_EQ (withNeither->versionLabel.getBounds(), juce::Rectangle<int> (0, 79, 864, 17));
}

TEST_F (ControlFixture, AboutPanelIsPaintedNearlyOpaqueAndHidesOnAClickBesideIt)
{
    const auto appLogo = FlangerDesign::parseAppLogo();
    auto about = makeAboutOverlay (appLogo.get());

    // 0xff1d1d1d at alpha 0.85 (217) inside the panel, nothing outside it.
    juce::Image image (juce::Image::ARGB, 900, 290, true);
    {
        juce::Graphics g (image);
        about->paintEntireComponent (g, false);
    }
    // A tolerance of 1 per channel allows for rounding when the colour is blended at alpha 0.85.
    EXPECT_TRUE (coloursNear (image.getPixelAt (40, 200), juce::Colour (0xd91d1d1d), 1));
    // x 5 lies left of the panel's edge at 18, where nothing is painted.
    EXPECT_EQ (image.getPixelAt (5, 200).getAlpha(), 0);

    parent.addAndMakeVisible (*about);
    // The panel's top-left corner (18, 2) counts as inside it, so this click must not hide the
    // overlay.
    click (*about, { 18, 2 });
    EXPECT_TRUE (about->isVisible()) << "a click on the panel's corner is on the panel";

    // x 10 lies in the 18-pixel margin beside the panel, and a click there hides the overlay.
    click (*about, { 10, 100 });
    EXPECT_FALSE (about->isVisible());
    // The unique_ptr owns the overlay, so it is taken out of the fixture's parent before it is
    // destroyed.
    parent.removeChildComponent (about.get());
}

TEST_F (EditorFixture, GalleryShowsTheAboutPanel)
{
    // On its own, with the maker's site as the flanger ships it.
    const auto appLogo = FlangerDesign::parseAppLogo();
    auto about = makeAboutOverlay (appLogo.get());
    about->setVisible (true);
    writeGalleryPng (*about, "about-panel");

    auto& window = openEditor();
    auto& header = *window.design->header;
    // In the full editor, a click on the header's title is what opens the about overlay.
    click (header.title, header.title.getLocalBounds().getCentre());
    ASSERT_TRUE (header.aboutOverlay->isVisible());
    writeGalleryPng (window, "editor-about");

    // The same open overlay is captured again after the resize, to show its layout at another
    // editor size.
    resizeEditor (1350, 495);
    writeGalleryPng (window, "editor-about-1350x495");
}
