#include "PresetStore.h"

#include "PresetNames.h"

#include <algorithm>

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& tree, const PresetParser& parser,
                          const ParameterList& parameters, const juce::String& presetExtension)
    : valueTreeState (tree), presetParser (parser), parameterList (parameters), extension (presetExtension)
{
    groups.push_back (std::make_unique<PresetGroup> ("ALL", PresetGroupKind::all));
    groups.push_back (std::make_unique<PresetGroup> ("FAVOURITES", PresetGroupKind::favourites));
    groups.push_back (std::make_unique<PresetGroup> ("USER", PresetGroupKind::user));
    userGroup = groups.back().get();
}

PresetStore::~PresetStore()
{
    const juce::ScopedLock sl (lock);
    currentPreset = nullptr;
    selectedGroup = nullptr;
    presets.clear();
    groups.clear();
}

namespace
{
    int positionOf (const Preset* preset, const std::vector<Preset*>& list)
    {
        const auto found = std::find (list.begin(), list.end(), preset);
        return found == list.end() ? -1 : static_cast<int> (found - list.begin());
    }
}

std::vector<Preset*> PresetStore::filteredPresets()
{
    const juce::ScopedLock sl (lock);
    bringInUserPresets();

    auto list = presetsPassingFilters();
    currentPresetIndex = positionOf (currentPreset, list);
    return list;
}

void PresetStore::updateCurrentPresetIndex()
{
    currentPresetIndex = positionOf (currentPreset, presetsPassingFilters());
}

std::vector<Preset*> PresetStore::presetsPassingFilters() const
{
    const juce::String groupName = selectedGroup != nullptr ? selectedGroup->name : juce::String ("ALL");

    std::vector<Preset*> result;

    for (const auto& preset : presets)
    {
        if (std::find (preset->groups.begin(), preset->groups.end(), groupName) == preset->groups.end())
            continue;

        if (! categoryFilter.empty())
        {
            const bool matches = std::any_of (categoryFilter.begin(), categoryFilter.end(), [&] (const juce::String& category)
            {
                return std::find (preset->categories.begin(), preset->categories.end(), category) != preset->categories.end();
            });

            if (! matches)
                continue;
        }

        // Compared as names are, so "é" finds CAFÉ whatever the process's locale.
        if (searchText.isNotEmpty() && ! PresetNames::contains (preset->name, searchText))
            continue;

        result.push_back (preset.get());
    }

    return result;
}

PresetLoadResult PresetStore::loadPresetAt (int index, bool fromFiltered)
{
    const juce::ScopedLock sl (lock);

    if (index < 0)
        return PresetLoadResult::notLoaded;

    // The whole list holds the user presets too.
    bringInUserPresets();

    std::vector<Preset*> list;
    if (fromFiltered)
        list = filteredPresets();
    else
        for (const auto& preset : presets)
            list.push_back (preset.get());

    // An index past the end is the caller's mistake; refusing it beats reading past the list.
    if (list.empty() || static_cast<size_t> (index) >= list.size())
        return PresetLoadResult::notLoaded;

    return load (*list[static_cast<size_t> (index)]);
}

PresetLoadResult PresetStore::load (Preset& preset)
{
    if (&preset == currentPreset)
        return PresetLoadResult::notLoaded;

    // Another instance or program may have written over or deleted a user preset's file since the
    // list was read: the sound is the one the file holds now.
    juce::ValueTree state;
    if (preset.isUser)
    {
        const auto read = readUserPresetFile (preset, state);
        if (read == PresetFileState::deleted)
            return PresetLoadResult::fileDeleted;
        if (read == PresetFileState::unreadable)
            return PresetLoadResult::fileUnreadable;
    }
    else
    {
        state = preset.state.createCopy();
    }

    // The tree's own lock guards the replacement; the changes reach the kernel ramped.
    valueTreeState.replaceState (withCurrentValuesWhereUnchanged (std::move (state)));

    currentPreset = &preset;
    updateCurrentPresetIndex();
    return PresetLoadResult::loaded;
}

juce::ValueTree PresetStore::withCurrentValuesWhereUnchanged (juce::ValueTree state) const
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    // JUCE's replacement sets, and reports to the host, every parameter whose new value differs
    // from the number it last recorded, although the parameter may land where it is: a value off
    // its grid (a preset's 2.971107 for 2.97), or one recorded before snapping. A value that
    // leaves its parameter where it is takes the tree's present text when that reads as the
    // recorded number, else that number, and JUCE passes over it.
    // The present tree is read through a copy taken under the tree's lock: a host may restore a
    // state, which replaces the tree, on another thread meanwhile.
    const auto presentState = valueTreeState.copyState();

    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = valueTreeState.getParameter (id);
        auto* recorded = valueTreeState.getRawParameterValue (id);
        if (parameter == nullptr || recorded == nullptr)
            continue;

        const float incoming = child.getProperty (valueProperty);
        const float landsOn = parameter->convertFrom0to1 (parameter->convertTo0to1 (incoming));
        const float current = parameter->convertFrom0to1 (parameter->getValue());
        if (landsOn != current)
            continue;

        const float number = recorded->load();
        const auto present = presentState.getChildWithProperty (idProperty, id).getProperty (valueProperty);
        const bool presentReadsAsNumber = ! present.isVoid() && static_cast<float> (present) == number;
        child.setProperty (valueProperty, presentReadsAsNumber ? present : juce::var (static_cast<double> (number)), nullptr);
    }

    return state;
}

bool PresetStore::selectPresetByName (const juce::String& name, bool load)
{
    const juce::ScopedLock sl (lock);

    // A factory preset of this name is found without the user presets: a user preset of the same
    // name comes after it in the list. Any other name may be a user preset's.
    for (bool userPresetsLookedAt = userPresetsIn;; userPresetsLookedAt = true)
    {
        for (size_t i = 0; i < presets.size(); ++i)
            if (PresetNames::same (presets[i]->name, name))
                return selectPresetAt (i, load);

        if (userPresetsLookedAt)
            return false;

        bringInUserPresets();
    }
}

void PresetStore::bringInUserPresets()
{
    if (! userPresetsIn && userPresetFolder != juce::File())
        loadUserPresets (userPresetFolder, defaultValues);
}

bool PresetStore::selectPresetAt (size_t index, bool load)
{
    const juce::ScopedLock sl (lock);

    // Loading works out the current preset's place in the filtered list itself. A preset whose file
    // cannot be read now is not made current either.
    if (load)
    {
        const auto result = this->load (*presets[index]);
        if (result == PresetLoadResult::loaded)
            return true;
        if (result != PresetLoadResult::notLoaded)
            return false;
    }

    currentPreset = presets[index].get();
    updateCurrentPresetIndex();
    return true;
}

void PresetStore::sortGroups()
{
    const juce::ScopedLock sl (lock);

    std::stable_sort (groups.begin(), groups.end(), [] (const auto& a, const auto& b)
    {
        if (a->kind != b->kind)
            return static_cast<int32_t> (a->kind) < static_cast<int32_t> (b->kind);

        return a->name.compare (b->name) < 0;
    });
}

void PresetStore::sortPresets()
{
    const juce::ScopedLock sl (lock);

    std::stable_sort (presets.begin(), presets.end(), [] (const auto& a, const auto& b)
    {
        return a->name.compare (b->name) < 0;
    });
}

juce::File PresetStore::userPresetFile (const juce::String& name, const juce::File& folder)
{
    const juce::ScopedLock sl (lock);
    bringInUserPresets();

    // The file of exactly this name first: on a file system that tells case apart, "take" and
    // "Take" are two presets named TAKE.
    const auto exact = folder.getChildFile (name + "." + extension);
    if (userPresetReadFrom (exact) != nullptr)
        return exact;

    for (const auto& preset : presets)
        if (preset->isUser && PresetNames::same (preset->name, name) && preset->sourceFile != juce::File())
            return preset->sourceFile;

    return exact;
}

Preset* PresetStore::userPresetReadFrom (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    bringInUserPresets();

    for (const auto& preset : presets)
        if (preset->isUser && preset->sourceFile == file)
            return preset.get();

    return nullptr;
}

bool PresetStore::selectUserPresetFile (const juce::File& file, bool load)
{
    const juce::ScopedLock sl (lock);
    bringInUserPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->isUser && presets[i]->sourceFile == file)
            return selectPresetAt (i, load);

    return false;
}
