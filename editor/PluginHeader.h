#pragma once

#include "AboutOverlay.h"
#include "PluginHeaderDelegate.h"
#include "PresetBrowser.h"
#include "PresetBrowserDelegate.h"

#include "controls/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class PluginProcessor;
struct Preset;

// The bar across the top of the editor: the product's logo, the maker's logo and the current
// preset's name. It owns the preset browser and the about panel, which the editor shows over its
// pages, and passes the browser's requests on to the editor.
class PluginHeader : public juce::Component,
                     public PresetBrowserDelegate
{
public:
    // The design's logos (SVG documents; the header draws copies, a missing one stays empty), its
    // images and preset categories, and the product's identifier.
    PluginHeader (const juce::XmlElement* appLogo, juce::Image productImage, juce::Image aboutImage,
                  const juce::XmlElement* makerLogo, std::vector<juce::String> presetCategories, bool hasPresetPacks,
                  std::string productIdentifier);
    ~PluginHeader() override;

    void resized() override;

    // The filtered preset list the browser shows.
    void setPresetList (std::vector<Preset*> list);

    // Selects row index of the browser's list and shows the processor's current preset; a preset
    // just loaded loses its modified marker at the next refresh.
    void setCurrentPreset (int index, bool justLoaded);

    // Shows exactly this name: a preset name restored from the host that matches no preset.
    void setPresetName (const juce::String& name);

    // On every tick of the editor's timer: shows the marker and the current preset's name when a
    // parameter changed or a preset was loaded since the last refresh.
    void refreshPresetName();

    // PresetBrowserDelegate: forwarded to the header's delegate.
    void groupSelected (PresetListEntry* group, int row) override;
    void presetSelected (int row) override;
    void saveCurrentPreset() override;
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    void deleteCurrentPreset() override;
    void categoriesChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void refreshPresetList() override;

    std::unique_ptr<PresetBrowser> presetBrowser;
    std::unique_ptr<AboutOverlay> aboutOverlay;
    PluginProcessor* processor = nullptr;
    PluginHeaderDelegate* delegate = nullptr;

    juce::Image productImage;
    std::unique_ptr<juce::Drawable> appLogo;
    std::unique_ptr<juce::Drawable> makerLogo;
    juce::ImageButton productImageButton;
    juce::DrawableButton appLogoButton { "APP", juce::DrawableButton::ImageStretched };
    juce::DrawableButton makerLogoButton { "KOVRIN", juce::DrawableButton::ImageStretched };
    juce::Component presetBar;
    juce::TextButton presetNameButton;
    PresetButtonLookAndFeel lookAndFeel;

    std::vector<Preset*> presetList;
    juce::String modifiedMarker;
    juce::String presetName { "DEFAULT" };
    bool refreshPending = false;
    // The name shown is a restored name that matched no preset, not the processor's current
    // preset (which still is the one before the restore).
    bool showsUnmatchedName = false;

    // Raised from whatever thread changes a host parameter (the editor's listener); the message
    // thread turns it into the "*" marker. Only this flag crosses threads.
    std::atomic<bool> parameterChangedFlag { false };

    const std::string productIdentifier;

private:
    // The processor's current preset, read under the preset store's lock.
    Preset* currentPreset() const;

    // Takes a raised parameter flag into the marker.
    void takeParameterChange();

    void showName (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeader)
};
