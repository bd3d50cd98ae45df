#pragma once

#include "editor/overlays/AboutOverlay.h"
#include "DiceButton.h"
#include "MakerWebsite.h"
#include "MessageLine.h"
#include "editor/version/NewVersionCheck.h"
#include "PluginHeaderDelegate.h"
#include "editor/browser/PresetBrowser.h"
#include "editor/browser/PresetBrowserDelegate.h"

#include "controls/binding/LeftButtonOnly.h"
#include "controls/look/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class PluginProcessor;
struct Preset;

// The header's text buttons: the chrome's flat buttons, their text always on one line. A text too
// wide for its button is drawn smaller, down to minimumTextScale of its height, and what still does
// not fit ends with an ellipsis.
class HeaderLookAndFeel : public PresetButtonLookAndFeel
{
public:
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    // The button's text as it is drawn, centred in the button.
    juce::GlyphArrangement layOutButtonText (juce::TextButton& button);

    static constexpr float minimumTextScale = 0.75f;

private:
    static juce::GlyphArrangement layOutOneLine (juce::String text, juce::Font font, juce::Rectangle<float> area);
};

// The bar across the top of the editor: the product's logo and title, the notice of a newer
// version, the maker's logo, the current preset's name between a previous and a next arrow, and
// the dice. It owns the preset browser and the about panel, which the editor shows over its pages,
// and passes the browser's requests on to the editor.
class PluginHeader : public juce::Component,
                     public PresetBrowserDelegate
{
public:
    // The design's logos (SVG documents; the header draws copies, a missing one stays empty), its
    // images and preset categories, the product's identifier and the maker's web site, under which
    // the header asks whether a newer version exists.
    PluginHeader (const juce::XmlElement* appLogo, juce::Image productImage, juce::Image aboutImage,
                  const juce::XmlElement* makerLogo, std::vector<juce::String> presetCategories, bool hasPresetPacks,
                  std::string productIdentifier, juce::String makerWebsite = defaultMakerWebsite());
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

    // Opens the maker's web site in the desktop's browser.
    void openWebsite();

    // PresetBrowserDelegate: forwarded to the header's delegate.
    void groupSelected (PresetListEntry* group, int row) override;
    void presetSelected (int row) override;
    void saveCurrentPreset() override;
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    juce::Result checkPresetName (juce::String name) override;
    bool replacesUserPreset (juce::String name) override;
    void deleteCurrentPreset() override;
    void categoriesChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void refreshPresetList() override;
    void favouriteClicked (Preset& preset, bool on) override;
    PresetFileState saveMarksAndRescanUserPresets() override;

    const juce::String makerWebsite;

    std::unique_ptr<PresetBrowser> presetBrowser;
    std::unique_ptr<AboutOverlay> aboutOverlay;
    PluginProcessor* processor = nullptr;
    PluginHeaderDelegate* delegate = nullptr;

    juce::Image productImage;
    std::unique_ptr<juce::Drawable> appLogo;
    std::unique_ptr<juce::Drawable> makerLogo;
    // Every button of the bar answers the left button only: a right click on the bar changes
    // nothing.
    LeftButtonOnly<juce::ImageButton> productImageButton;
    LeftButtonOnly<juce::DrawableButton> appLogoButton { "APP", juce::DrawableButton::ImageStretched };
    LeftButtonOnly<juce::DrawableButton> makerLogoButton { "KOVRIN", juce::DrawableButton::ImageStretched };
    LeftButtonOnly<juce::TextButton> title;
    LeftButtonOnly<juce::TextButton> newVersionNotice { "NEW VERSION AVAILABLE!" };
    DiceButton diceButton;
    juce::Component presetBar;
    LeftButtonOnly<juce::TextButton> presetNameButton;
    HeaderLookAndFeel lookAndFeel;
    // A line over the title saying why an arrow loaded nothing, for a user whose browser is
    // closed; the next arrow, or opening the browser (whose line says it too), takes it away.
    MessageLine notice { lookAndFeel };
    LeftButtonOnly<juce::ArrowButton> previousArrow { "previous", 0.5f, juce::Colour (0xffffffff) };
    LeftButtonOnly<juce::ArrowButton> nextArrow { "next", 0.0f, juce::Colour (0xffffffff) };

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

    // Asks once, while the header lives, whether a newer version exists (or joins the check another
    // editor began); shows the notice when one does. Declared last: it goes first, before anything
    // its answer touches.
    std::unique_ptr<NewVersionCheck> versionCheck;

private:
    void addChildren();
    void styleChildren();
    void setClickHandlers();

    // Shows one overlay and hides the other; a second click on the same button hides it again.
    static void toggleOverlay (juce::Component& shown, juce::Component& hidden);

    // The processor's current preset, read under the preset store's lock.
    Preset* currentPreset() const;

    // Takes a raised parameter flag into the marker.
    void takeParameterChange();

    void showName (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeader)
};
