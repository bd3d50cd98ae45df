#include "PluginHeader.h"

#include "engine/PluginProcessor.h"

#include <algorithm>

PluginHeader::PluginHeader (const juce::XmlElement* appLogoDocument, juce::Image image, juce::Image aboutImage,
                            const juce::XmlElement* makerLogoDocument, std::vector<juce::String> presetCategories,
                            bool hasPresetPacks, std::string identifier)
    : productIdentifier (std::move (identifier))
{
    if (appLogoDocument != nullptr)
        appLogo = juce::Drawable::createFromSVG (*appLogoDocument);

    if (appLogo != nullptr)
    {
        appLogoButton.setImages (appLogo.get());
        addAndMakeVisible (appLogoButton);
    }
    else
    {
        productImage = image;
        productImageButton.setImages (false, true, true, productImage, 1.0f, {}, productImage, 0.9f, {}, productImage, 0.6f, {});
        addAndMakeVisible (productImageButton);
    }

    if (makerLogoDocument != nullptr)
        makerLogo = juce::Drawable::createFromSVG (*makerLogoDocument);

    if (makerLogo != nullptr)
        makerLogoButton.setImages (makerLogo.get());

    addAndMakeVisible (makerLogoButton);
    addAndMakeVisible (presetBar);

    presetNameButton.setLookAndFeel (&lookAndFeel);
    presetNameButton.setButtonText (presetName);
    presetNameButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d1d));
    presetNameButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff808080));
    presetNameButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1d1d1d));
    presetBar.addAndMakeVisible (presetNameButton);

    presetBrowser = std::make_unique<PresetBrowser> (std::move (presetCategories), hasPresetPacks);
    presetBrowser->delegate = this;
    aboutOverlay = std::make_unique<AboutOverlay> (appLogoDocument, aboutImage);
}

PluginHeader::~PluginHeader()
{
    presetNameButton.setLookAndFeel (nullptr);
    aboutOverlay.reset();
    presetBrowser.reset();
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

    // The name sits between the previous and the next arrow, each 0.6 of the bar's height.
    const int arrow = static_cast<int> (static_cast<float> (s) * 0.6f);
    const int nameX = arrow + 2;
    presetNameButton.setBounds (nameX, 0, std::max (q - arrow - 4 - nameX, 0), s);
}

Preset* PluginHeader::currentPreset() const
{
    if (processor == nullptr)
        return nullptr;

    const juce::ScopedLock sl (processor->getPresetStoreLock());
    return processor->currentPreset;
}

void PluginHeader::takeParameterChange()
{
    if (parameterChangedFlag.exchange (false, std::memory_order_acq_rel))
    {
        modifiedMarker = "*";
        refreshPending = true;
    }
}

void PluginHeader::showName (const juce::String& text)
{
    // Button::setButtonText repaints only a changed text.
    presetNameButton.setButtonText (text);
}

void PluginHeader::setPresetList (std::vector<Preset*> list)
{
    presetList = list;
    presetBrowser->setPresets (std::move (list));
}

void PluginHeader::setCurrentPreset (int index, bool justLoaded)
{
    takeParameterChange();

    auto* current = currentPreset();
    if (current == nullptr)
        return;

    // Only a preset made current by a load replaces a restored name that matched no preset: the
    // sound is still the restored one when the list is merely refreshed.
    if (justLoaded)
        showsUnmatchedName = false;

    presetBrowser->selectPreset (index, current);

    if (! showsUnmatchedName)
    {
        presetName = current->name;
        showName (modifiedMarker + presetName);
    }

    if (justLoaded)
    {
        // The load's own parameter changes came before this call; they do not mark the preset.
        parameterChangedFlag.store (false, std::memory_order_release);
        modifiedMarker.clear();
        refreshPending = true;
    }
}

void PluginHeader::setPresetName (const juce::String& name)
{
    presetName = name;
    showsUnmatchedName = true;
    showName (name);

    // The restore's own parameter changes came before this call: the restored sound is not
    // modified, and the next refresh must not put the previous preset's name back.
    parameterChangedFlag.store (false, std::memory_order_release);
    modifiedMarker.clear();
    refreshPending = false;
}

void PluginHeader::refreshPresetName()
{
    takeParameterChange();

    if (! refreshPending)
        return;

    refreshPending = false;

    if (! showsUnmatchedName)
    {
        auto* current = currentPreset();
        if (current == nullptr)
            return;

        presetName = current->name;
    }

    showName (modifiedMarker + presetName);
}

void PluginHeader::groupSelected (PresetListEntry* group, int row)
{
    if (delegate != nullptr)
        delegate->groupSelected (group, row);
}

void PluginHeader::presetSelected (int row)
{
    if (delegate != nullptr)
        delegate->presetSelected (row);
}

void PluginHeader::saveCurrentPreset()
{
    if (delegate == nullptr)
        return;

    if (auto* current = currentPreset())
        delegate->savePreset (current);
    else if (processor != nullptr)
        delegate->savePresetAs (presetName, processor->categoryFilter);
}

void PluginHeader::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    if (delegate == nullptr)
        return;

    presetName = name;
    delegate->savePresetAs (name, categories);
}

void PluginHeader::deleteCurrentPreset()
{
    if (delegate == nullptr)
        return;

    if (auto* current = currentPreset())
        delegate->deletePreset (current->name);
}

void PluginHeader::categoriesChanged (std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->categoriesChanged (categories);
}

void PluginHeader::searchTextChanged (juce::String text)
{
    if (delegate != nullptr)
        delegate->searchTextChanged (text);
}

void PluginHeader::refreshPresetList()
{
    if (delegate != nullptr)
        delegate->refreshPresetList();
}
