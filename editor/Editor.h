#pragma once

#include "ContainerBuilder.h"
#include "editor/overlays/ControlEditorOverlay.h"
#include "PageSelector.h"
#include "PluginDesign.h"
#include "PluginHeaderDelegate.h"

#include "controls/binding/ParameterFollower.h"
#include "controls/UIContainerDelegate.h"

#include "engine/presets/PresetSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class PluginProcessor;
class PresetBrowser;
class Section;

// The product-independent editor window. From a product's design it builds the header, the pages
// of titled sections, one control per parameter of the kernel's list, the page selector and the
// overlays; afterwards it only shows, hides and dims controls, lays the window out, answers the
// header's preset requests and keeps the header's preset name up to date.
//
// Parameter changes may come on any thread (the audio thread under host automation). They only
// reach a follower of atomics and the header's modified flag; the editor's timer hands them to
// parameterChanged on the message thread, so nothing else ever runs on the changing thread and a
// change during construction or destruction touches nothing half-built.
class Editor : public juce::AudioProcessorEditor,
               public PluginHeaderDelegate,
               public UIContainerDelegate,
               public PageSelectorDelegate,
               public juce::Timer
{
public:
    // Takes the design for its lifetime and the builder for the construction only.
    Editor (PluginProcessor& processor, std::unique_ptr<PluginDesign> design, std::unique_ptr<ContainerBuilder> builder);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A host parameter changed since the last tick (message thread). A product editor that
    // overrides it calls this version first.
    virtual void parameterChanged (const juce::String& parameterId, float newValue);

    // Every 83 ms. A product editor that overrides it calls this version first.
    void timerCallback() override;

    // PluginHeaderDelegate: the preset actions and the dice.
    void groupSelected (PresetListEntry* group, int row) override;
    void presetSelected (int row) override;
    void previousPreset() override;
    void nextPreset() override;
    void savePreset (Preset* preset) override;
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    juce::Result checkPresetName (juce::String name) override;
    bool replacesUserPreset (juce::String name) override;
    void deletePreset (juce::String name) override;
    void categoriesChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void refreshPresetList() override;
    void favouriteClicked (Preset& preset, bool on) override;
    void randomiseParameters() override;
    PresetFileState saveMarksAndRescanUserPresets() override;

    void showControlEditor (std::vector<ControlEditorEntry> entries) override;
    void pageSelected (int pageIndex) override;

    // Reads every rule's parameters and applies all rules.
    void bindRules();
    // Applies the rules whose values changed.
    void applyRules();

    // The control of a parameter index, or null when it has none.
    UIContainer* controlAt (int parameterIndex) const;

    // A host parameter's current plain value; 0 for an ID without a host parameter. The tree's
    // property of the value lags behind a change from another thread (JUCE copies it there on a
    // timer), so an editor that opens right after automation would start from an old value.
    float currentPlainValue (const juce::String& parameterId) const;

    std::map<int, std::unique_ptr<UIContainer>> controls;
    PluginProcessor& processor;
    std::unique_ptr<PluginDesign> design;
    std::unique_ptr<ControlEditorOverlay> controlEditorOverlay;
    int bottomStripMinimum = 50;
    float bottomStripFraction = 0.15f;
    std::unique_ptr<PageSelector> pageSelector;
    bool initialised = false;
    float referenceHeight = 420.0f;

private:
    void stylePageSelector();
    std::vector<Section*> sections() const;
    void addPages();
    void followHostParameters();
    void setSizeLimitsAndSize();

    void buildControls (ContainerBuilder& builder);
    void placeControl (int parameterIndex, UIContainer& control);

    // Shows a state the host restored, or the current preset, in the header and the browser.
    void handOverRestoredState();
    void selectCurrentPreset();
    void showFilteredPresets (bool justLoaded);
    // Loads the preset step places before or after the current one in the filtered list.
    void stepPreset (int step);

    // Writes the current sound to a file of the user preset folder; on success rescans the folder
    // and makes the preset read from that file current, on failure tells the user in the browser
    // and changes nothing.
    void writeUserPreset (juce::File file, std::vector<juce::String> categories);

    // The user preset a delete of this name means: the current preset when it bears the name (the
    // browser deletes the current preset), else the user preset of that name.
    Preset* userPresetToDelete (const juce::String& name);

    PresetBrowser& presetBrowser() const;

    // Why a load did nothing: in the browser's line, and over the header's title too while the
    // browser is closed (an arrow's load), where the user is looking.
    void showLoadMessage (const juce::String& text);

    // The one way the editor reads the user preset folder again: the marks not saved yet are
    // written first, since a user preset's unwritten mark would go with the preset the reread
    // replaces; then the folder and the marks as they are on disk now. A file the reread skipped
    // is told in the browser. What became of the current preset's file.
    PresetFileState saveMarksAndReloadUserPresets();

    // After a star click: says in the browser's line when marks cannot be saved now and why, each
    // time unless that line shows already, and once that they are saved again.
    void tellFavouritesWrite();
    static juce::String favouritesWriteMessage (PresetSettings::Outcome outcome);

    // Says in the browser's line why user presets and favourites are off, when they are.
    void tellUserFoldersUnusable();

    // Hands the follower's fresh values to parameterChanged.
    void dispatchParameterChanges();

    void applyEnableRule (EnableRule& rule);
    void applyVisibilityRule (VisibilityRule& rule);
    void setControlVisible (int parameterIndex, bool shouldBeVisible);

    // Read once when the editor opens; owned from then on.
    std::vector<std::unique_ptr<EnableRule>> enableRules;
    std::vector<std::unique_ptr<VisibilityRule>> visibilityRules;

    // The host parameters' IDs, in list order: the follower's slots.
    std::vector<std::string> hostParameterIds;
    std::unique_ptr<ParameterFollower> follower;

    // The last answer to "can marks be saved" told the user: written, unreadable or failed.
    PresetSettings::Outcome toldFavouritesWrite = PresetSettings::Outcome::written;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
