/*
 * Shows the image, name and description of a preset pack in a rounded panel, and draws the picture
 * used for the USER group. setPackInfo only fills the three child components, and resized places
 * them and sizes their fonts from the panel's own size. The image takes a square at the top left,
 * the name sits to its right in a row as tall as that square, and the description fills the width
 * below. drawUserGroupImage is static and needs no panel.
 */
#include "PresetPackInfoView.h"

#include "editor/PresetChrome.h"

#include "controls/look/Fonts.h"
#include "controls/look/IconPaths.h"

PresetPackInfoView::PresetPackInfoView()
{
    nameLabel.setJustificationType (juce::Justification::centred);
    descriptionLabel.setJustificationType (juce::Justification::horizontallyJustified);

    addAndMakeVisible (imageComponent);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (descriptionLabel);
}

PresetPackInfoView::~PresetPackInfoView() = default;

void PresetPackInfoView::setPackInfo (const juce::String& displayName, const juce::String& description, const juce::Image& image)
{
    // The image is not cleared when hidden, so the component keeps the last valid one.
    if (image.isValid())
    {
        imageComponent.setVisible (true);
        imageComponent.setImage (image);
    }
    else
    {
        imageComponent.setVisible (false);
    }

    // No notification is sent, so setting the text calls no label listeners.
    nameLabel.setText (displayName, juce::dontSendNotification);
    descriptionLabel.setText (description, juce::dontSendNotification);
}

juce::Image PresetPackInfoView::drawUserGroupImage()
{
    // The path is made to the image's full size, so it fills the square, and the 16-pixel stroke
    // is a thirtieth of the 480-pixel side.
    constexpr int size = 480;
    const auto path = UserPath().createPath (static_cast<float> (size), static_cast<float> (size));

    // The image starts cleared, but the grey fill covers every pixel, so none stays transparent.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff555555));
    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (path, juce::PathStrokeType (16.0f));
    return image;
}

void PresetPackInfoView::paint (juce::Graphics& g)
{
    g.setColour (PresetChrome::background);
    // The corner radius is 1.5% of the height, so it is 4.5 pixels on a 300-pixel panel.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), static_cast<float> (getHeight()) * 0.015f);
}

void PresetPackInfoView::resized()
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    // The margin comes from the width in both directions.
    const float d = W * 0.05f;
    // A worked example: a panel 400 wide and 300 high gives d 20, innerW 360 and innerH 260. Then
    // t is 122.4 and s is 4.896, so the image is 112 square at (24, 24). The name is 237 wide and
    // 122 high at (142, 20). The description is 360 wide and 96 high at (20, 142).
    const int innerW = static_cast<int> (W - 2.0f * d);
    const int innerH = static_cast<int> (H - 2.0f * d);
    const int m = static_cast<int> (d);

    const float t = static_cast<float> (innerW) * 0.34f;
    const float s = t * 0.04f;
    const auto mf = static_cast<float> (m);

    const int imageSide = static_cast<int> (t - 2.0f * s);
    imageComponent.setBounds (static_cast<int> (mf + s), static_cast<int> (mf + s), imageSide, imageSide);

    const auto ih = static_cast<float> (innerH);
    nameLabel.setBounds (static_cast<int> (mf + t), m, static_cast<int> (static_cast<float> (innerW) - t), static_cast<int> (t));
    // jmax keeps the height at zero instead of negative on a panel too short for the image row.
    descriptionLabel.setBounds (m, static_cast<int> (mf + t), innerW,
                                juce::jmax (0, static_cast<int> (ih - t - ih * 0.1f - ih * 0.06f)));

    // The font is made once, on the first layout, and shared by every panel. Each layout takes
    // copies and sets only their heights, which are 9% and 6% of the panel height (27 and 18 on a
    // 300-pixel panel).
    static const juce::Font labelFont = createOswaldFont (OswaldWeight::light);
    auto nameFont = labelFont;
    nameFont.setHeight (H * 0.1f * 0.9f);
    nameLabel.setFont (nameFont);

    auto descriptionFont = labelFont;
    descriptionFont.setHeight (H * 0.1f * 0.6f);
    descriptionLabel.setFont (descriptionFont);
}
