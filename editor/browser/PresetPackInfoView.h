#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel at the left of the preset browser for designs with preset packs: the image, name and
// description of the group that owns the current preset.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    // An invalid image hides the image (the previous one is kept for later).
    void setPackInfo (const juce::String& displayName, const juce::String& description, const juce::Image& image);

    // The image of the USER group, whose presets come from no pack: the user icon, white on grey.
    static juce::Image drawUserGroupImage();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ImageComponent imageComponent;
    juce::Label nameLabel;
    juce::Label descriptionLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPackInfoView)
};
