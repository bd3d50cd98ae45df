// The header's preset name and the browser's requests, which the header passes on to its delegate
// (message thread).

#include "PluginHeader.h"

#include "engine/PluginProcessor.h"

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

    // A restored sound that matched no preset is not the current preset's sound: it is saved
    // under the name shown, never over the previous preset's file.
    if (auto* current = showsUnmatchedName ? nullptr : currentPreset())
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

juce::Result PluginHeader::checkPresetName (juce::String name)
{
    return delegate != nullptr ? delegate->checkPresetName (name) : juce::Result::ok();
}

bool PluginHeader::replacesUserPreset (juce::String name)
{
    return delegate != nullptr && delegate->replacesUserPreset (name);
}

void PluginHeader::deleteCurrentPreset()
{
    if (delegate == nullptr)
        return;

    // Nothing shown is a preset to delete while a restored name that matched none is shown.
    if (auto* current = showsUnmatchedName ? nullptr : currentPreset())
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

void PluginHeader::favouriteClicked (Preset& preset, bool on)
{
    if (delegate != nullptr)
        delegate->favouriteClicked (preset, on);
}

PresetFileState PluginHeader::saveMarksAndRescanUserPresets()
{
    return delegate != nullptr ? delegate->saveMarksAndRescanUserPresets() : PresetFileState::preset;
}
