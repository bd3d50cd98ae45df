#include "PluginHeader.h"

#include "PresetChrome.h"

#include <algorithm>

namespace
{
    // The same image for normal, over and down, dimmer as the mouse presses.
    void setFadingImages (juce::ImageButton& button, const juce::Image& image)
    {
        button.setImages (false, true, true, image, 1.0f, {}, image, 0.9f, {}, image, 0.6f, {});
    }
}

void HeaderLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    layOutButtonText (button).draw (g);
}

juce::GlyphArrangement HeaderLookAndFeel::layOutButtonText (juce::TextButton& button)
{
    const auto font = getTextButtonFont (button, button.getHeight());

    // The margins JUCE's text buttons keep: a little above and below, the rounded ends at the sides.
    const int yIndent = std::min (4, button.proportionOfHeight (0.3f));
    const int cornerSize = std::min (button.getHeight(), button.getWidth()) / 2;
    const int sideIndent = std::min (juce::roundToInt (font.getHeight() * 0.6f), 2 + cornerSize / 2);
    const juce::Rectangle<int> area (sideIndent, yIndent, button.getWidth() - 2 * sideIndent, button.getHeight() - 2 * yIndent);

    return layOutOneLine (button.getButtonText(), font, area.toFloat());
}

juce::GlyphArrangement HeaderLookAndFeel::layOutOneLine (juce::String text, juce::Font font, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    if (area.getWidth() <= 0.0f)
        return glyphs;

    // A line break would start a second line.
    text = text.replaceCharacters ("\r\n", "  ").trim();

    // Smaller by as much as it is too wide, within reason; a little short of the exact ratio, so
    // that rounding never cuts a text that fits.
    const float width = font.getStringWidthFloat (text);
    if (width > area.getWidth())
        font.setHeight (font.getHeight() * std::max (area.getWidth() / width * 0.99f, minimumTextScale));

    // One line at full width: what is still too long ends with an ellipsis.
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1, 1.0f);
    return glyphs;
}

PluginHeader::PluginHeader (const juce::XmlElement* appLogoDocument, juce::Image image, juce::Image aboutImage,
                            const juce::XmlElement* makerLogoDocument, std::vector<juce::String> presetCategories,
                            bool hasPresetPacks, std::string identifier, juce::String website)
    : makerWebsite (std::move (website)),
      productIdentifier (std::move (identifier))
{
    if (appLogoDocument != nullptr)
        appLogo = juce::Drawable::createFromSVG (*appLogoDocument);

    // The app logo when the design has one, else the product image; the other button is never shown.
    if (appLogo != nullptr)
    {
        appLogoButton.setImages (appLogo.get());
        addAndMakeVisible (appLogoButton);
    }
    else
    {
        productImage = image;
        setFadingImages (productImageButton, productImage);
        addAndMakeVisible (productImageButton);
    }

    if (makerLogoDocument != nullptr)
        makerLogo = juce::Drawable::createFromSVG (*makerLogoDocument);

    if (makerLogo != nullptr)
        makerLogoButton.setImages (makerLogo.get());

    addChildren();

    presetBrowser = std::make_unique<PresetBrowser> (std::move (presetCategories), hasPresetPacks);
    presetBrowser->delegate = this;
    aboutOverlay = std::make_unique<AboutOverlay> (appLogoDocument, aboutImage, makerWebsite);

    styleChildren();
    setClickHandlers();

    versionCheck = std::make_unique<NewVersionCheck> (makerWebsite, productIdentifier, JucePlugin_VersionString,
                                                      [this] { newVersionNotice.setVisible (true); });
}

PluginHeader::~PluginHeader()
{
    // Nothing may answer into a header that is going.
    versionCheck.reset();

    for (auto* button : { &title, &newVersionNotice, &presetNameButton })
        button->setLookAndFeel (nullptr);

    aboutOverlay.reset();
    presetBrowser.reset();
}

void PluginHeader::addChildren()
{
    addAndMakeVisible (title);
    addAndMakeVisible (makerLogoButton);
    // Over the title, shown only once a newer version is confirmed.
    addChildComponent (newVersionNotice);
    // Over the title and the new-version notice while it shows.
    addChildComponent (notice);
    addAndMakeVisible (diceButton);
    addAndMakeVisible (presetBar);

    presetBar.addAndMakeVisible (previousArrow);
    presetBar.addAndMakeVisible (presetNameButton);
    presetBar.addAndMakeVisible (nextArrow);
}

void PluginHeader::styleChildren()
{
    title.setButtonText (juce::String (JucePlugin_Name) + "  v" + JucePlugin_VersionString);

    // White text: on nothing, on a red button, on a dark button with a grey outline.
    PresetButtonLookAndFeel::setButtonColours (title, juce::Colour (0x00000000), juce::Colour (0x00000000), PresetChrome::background);
    PresetButtonLookAndFeel::setButtonColours (newVersionNotice, PresetChrome::red, PresetChrome::red, PresetChrome::background);
    PresetButtonLookAndFeel::setButtonColours (presetNameButton, PresetChrome::background, PresetChrome::grey,
                                               PresetChrome::background);
    presetNameButton.setButtonText (presetName);

    for (auto* button : { &title, &newVersionNotice, &presetNameButton })
        button->setLookAndFeel (&lookAndFeel);
}

void PluginHeader::setClickHandlers()
{
    previousArrow.onClick = [this]
    {
        notice.clear();
        if (delegate != nullptr)
            delegate->previousPreset();
    };

    nextArrow.onClick = [this]
    {
        notice.clear();
        if (delegate != nullptr)
            delegate->nextPreset();
    };

    diceButton.onClick = [this] { if (delegate != nullptr) delegate->randomiseParameters(); };

    presetNameButton.onClick = [this]
    {
        notice.clear();
        toggleOverlay (*presetBrowser, *aboutOverlay);
    };

    for (auto* button : std::initializer_list<juce::Button*> { &appLogoButton, &productImageButton, &title })
        button->onClick = [this] { toggleOverlay (*aboutOverlay, *presetBrowser); };

    for (auto* button : std::initializer_list<juce::Button*> { &makerLogoButton, &newVersionNotice })
        button->onClick = [this] { openWebsite(); };
}

void PluginHeader::toggleOverlay (juce::Component& shown, juce::Component& hidden)
{
    hidden.setVisible (false);
    shown.setVisible (! shown.isVisible());
}

void PluginHeader::openWebsite()
{
    juce::URL (makerWebsite).launchInDefaultBrowser();
}

void PluginHeader::resized()
{
    const int iw = std::max (getWidth() - 4, 0);
    const int s = std::max (getHeight() - 8, 0);

    productImageButton.setBounds (2, 4, s, s);
    appLogoButton.setBounds (2, 4, s, s);
    makerLogoButton.setBounds (iw - s - 2, 4, s, s);

    const int q = iw / 4;
    const int barX = (iw - q) / 2 + 2;
    presetBar.setBounds (barX, 4, q, s);

    // The arrows are 0.6 of the bar's height, centred in it; the name sits between them.
    const int arrow = static_cast<int> (static_cast<float> (s) * 0.6f);
    const int arrowY = (s - arrow) / 2 + 4;
    previousArrow.setBounds (0, arrowY, arrow, arrow);
    nextArrow.setBounds (q - arrow, arrowY, arrow, arrow);

    const int nameX = previousArrow.getRight() + 2;
    presetNameButton.setBounds (nameX, 0, std::max (nextArrow.getX() - 4 - nameX, 0), s);

    // The notice covers the title exactly when it shows.
    title.setBounds (s + 6, 4, barX - s - 10, s);
    newVersionNotice.setBounds (title.getBounds());
    notice.setBounds (title.getBounds());

    // Right of the bar, one arrow size away.
    diceButton.setBounds (barX + q + arrow, 4, s, s);
}
