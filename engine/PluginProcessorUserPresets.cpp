// The processor's user preset files: the names that may become files, and the writes and deletes in
// the user preset folder (message thread).

#include "PluginProcessor.h"

#include "engine/presets/UserPresetFiles.h"

juce::Result PluginProcessor::checkUserPresetName (const juce::String& name) const
{
    return UserPresetFiles::checkName (name, juce::String (presetExtension));
}

juce::Result PluginProcessor::writeUserPreset (const juce::File& file, std::vector<juce::String> categories)
{
    const auto folder = userPresetFolder();
    if (folder == juce::File())
        return juce::Result::fail ("user presets are off: " + userFoldersUnusable());

    const auto inside = UserPresetFiles::checkInsideFolder (file, folder);
    if (inside.failed())
        return inside;

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail ("the preset folder could not be created");

    // copyState writes the current values into the tree and copies it under the tree's lock.
    const auto document = presetParser->writePreset (valueTreeState.copyState(), kernel->getParameters(), std::move (categories));
    if (document == nullptr)
        return juce::Result::fail ("the preset could not be written");

    // JUCE's default text format: the XML declaration, lines wrapped at 60, CR LF line ends.
    return UserPresetFiles::writeAtomically (file, document->toString(), juce::String (presetExtension));
}

juce::Result PluginProcessor::deleteUserPreset (Preset& preset)
{
    if (! preset.isUser)
        return juce::Result::fail ("factory presets cannot be deleted");

    const auto inside = UserPresetFiles::checkInsideFolder (preset.sourceFile, userPresetFolder());
    if (inside.failed())
        return inside;

    const auto deleted = UserPresetFiles::deleteFile (preset.sourceFile);
    if (deleted.failed())
        return deleted;

    // Without this the rescan would keep the mark for a later preset of the same name.
    if (preset.favourite)
        presetStore.setFavourite (preset, false);

    return juce::Result::ok();
}

bool PluginProcessor::selectUserPresetFile (const juce::File& file, bool load)
{
    return presetStore.selectUserPresetFile (file, load);
}
