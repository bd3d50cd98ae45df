#pragma once

#include "FavouriteLines.h"
#include "Preset.h"
#include "PresetParser.h"
#include "UserPresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The processor's catalogue of presets: groups, presets, the browser's selection and filters,
// and the current preset. It belongs to the message thread; the host's state calls, which may
// come on another thread, reach it only under getLock(), which the audio thread never takes.
class PresetStore
{
public:
    PresetStore (juce::AudioProcessorValueTreeState& tree, const PresetParser& parser,
                 const ParameterList& parameters, const juce::String& presetExtension);
    ~PresetStore();

    // Browsing and loading. A user preset loads the values its file holds now; when the file is
    // gone or holds no preset document, nothing loads and nothing else changes.
    std::vector<Preset*> filteredPresets();
    PresetLoadResult loadPresetAt (int index, bool fromFiltered);
    bool loadPreset (int index, bool fromFiltered) { return loadPresetAt (index, fromFiltered) == PresetLoadResult::loaded; }
    bool selectPresetByName (const juce::String& name, bool load);
    void sortGroups();
    void sortPresets();

    // Filling the store.
    void loadFactoryPresets (const void* archiveData, size_t archiveSize, const juce::ValueTree& defaultState);
    // Takes the folder the user presets live in, creating it when missing. Nothing is listed or
    // read here: the user presets come into the store the first time something lists, looks up or
    // selects presets (the editor, a restored state naming no factory preset), and their favourite
    // marks wait as absent favourites until then. A DAW opening a project creates many instances
    // whose editors never open.
    void openUserPresetFolder (const juce::File& folder);
    // Brings the user presets in line with the folder, through the process's user preset library:
    // a preset whose file is still listed stays (the same object, its mark and currency kept), the
    // presets of new files are added, those of files gone are taken out. Tells what became of the
    // current preset's file: a current preset taken out is no longer current.
    PresetFileState loadUserPresets (const juce::File& folder, const juce::ValueTree& defaultState);

    // True once after a look at the folder skipped more files with names that are not UTF-8 than
    // the look before it.
    bool takeUnreadableNameNotice();

    // The file a user preset of this name lives in: the file it was read from when such a user
    // preset exists, else a file of that name in folder.
    juce::File userPresetFile (const juce::String& name, const juce::File& folder);

    // The user preset read from this file, or null.
    Preset* userPresetReadFrom (const juce::File& file);

    // Makes the user preset read from this file current (loading it when asked) and its position in
    // the filtered list the current position. Presets are matched by their file, not their name,
    // which a factory preset or another file may share.
    bool selectUserPresetFile (const juce::File& file, bool load);

    // The favourite marks and the "favorites" value of the settings file ("group/name" lines).
    // Takes the marks the text gives: a preset is a favourite exactly when a line names it. The
    // lines of presets that are not here (a user preset on a drive not mounted, or one another
    // instance saved) mark their presets when a scan finds them. The text is what the instance
    // last read or wrote: marks changed since are its own changes.
    void applyFavourites (std::shared_ptr<const FavouriteLines> lines);
    void applyFavouritesText (const juce::String& text) { applyFavourites (FavouriteLines::of (text)); }

    // True when marks were set or taken away since the text was last applied.
    bool hasFavouriteChanges() const;

    // Marks or unmarks a preset of the store, under the lock: a host's state call on another
    // thread may be reading the presets' groups, which the mark changes, meanwhile.
    void setFavourite (Preset& preset, bool on);

    // The presets whose marks were set or taken away since the text was last applied, as changes
    // to the text's lines, in the preset list's order.
    std::vector<FavouriteLines::Change> favouriteChanges() const;

    // The text with this instance's changes merged in: the lines of the presets whose marks
    // changed are taken out or put in at their place in the preset list's order; every other line
    // stays as the text has it. The text itself when nothing changed.
    std::shared_ptr<const FavouriteLines> withFavouriteChanges (const std::shared_ptr<const FavouriteLines>& lines) const;
    juce::String withFavouriteChanges (const juce::String& text) const { return withFavouriteChanges (FavouriteLines::of (text))->text(); }

    juce::CriticalSection& getLock() noexcept { return lock; }

    std::vector<std::unique_ptr<PresetGroup>> groups;
    std::vector<std::unique_ptr<Preset>> presets;
    PresetGroup* userGroup = nullptr;
    PresetGroup* selectedGroup = nullptr;
    std::vector<juce::String> categoryFilter;
    juce::String searchText;
    Preset* currentPreset = nullptr;
    int currentPresetIndex = 0;

private:
    // The preset state to put in the tree: each value that would leave its host parameter where
    // it is now is replaced by the number the tree holds for it, so that loading tells the host
    // only of the parameters that change.
    juce::ValueTree withCurrentValuesWhereUnchanged (juce::ValueTree state) const;

    // Makes presets[index] current (loading it when asked) and its place in the filtered list the
    // current position.
    bool selectPresetAt (size_t index, bool load);

    // The presets here that pass the group, category and search filters, in list order. Brings no
    // user presets in: a host restoring a factory preset's state never waits for the user preset
    // folder, and whoever reads the current position lists the presets first. Under the lock.
    std::vector<Preset*> presetsPassingFilters() const;

    // Sets the current preset's position among the presets passing the filters (-1 when it is
    // filtered out). Under the lock.
    void updateCurrentPresetIndex();

    // Loads the preset and makes it current; nothing when it is current already. Under the lock.
    PresetLoadResult load (Preset& preset);

    // Brings the user presets of the open folder into the store unless they are in already. Under
    // the lock.
    void bringInUserPresets();

    bool isSyncedFavourite (const Preset& preset, FavouriteLines::Key& key) const;
    void restoreAbsentFavourite (Preset& preset);
    void keepAbsentFavourite (const Preset& preset);

    // Reads a user preset's file as it is now into state, from the store's default values; the
    // preset's categories follow what was read.
    PresetFileState readUserPresetFile (Preset& preset, juce::ValueTree& state);

    // The user presets for the library's listings, in their order: the preset here of a listed
    // file stays (moved out of presets, its mark and currency kept) and takes the listing's
    // categories; a new file gets a new preset, also put in added.
    std::vector<std::unique_ptr<Preset>> userPresetsFor (const UserPresetLibrary::Presets& listings, std::vector<Preset*>& added);

    std::unique_ptr<Preset> readPresetDocument (const juce::String& text, const juce::String& name, PresetGroup* group,
                                                bool isUser, const juce::ValueTree& defaultState) const;

    juce::AudioProcessorValueTreeState& valueTreeState;
    const PresetParser& presetParser;
    const ParameterList& parameterList;
    const juce::String extension;
    juce::ValueTree defaultValues; // the tree every preset starts from; set when the store is filled
    juce::File userPresetFolder; // the folder the user presets come from; none before it is opened
    bool userPresetsIn = false;  // the user presets were brought in line with the folder at least once
    UserPresetLibrary::Presets userPresetsListed; // the library's list the user presets were last brought in line with
    int unreadableNames = 0; // skipped by the last look at the folder
    bool unreadableNameSkipped = false; // more were skipped than before, and no one was told yet
    std::shared_ptr<const FavouriteLines> syncedFavourites; // as the settings file held them when last read or written
    // The favourites of presets that are not here, one per line: the lines of syncedFavourites that
    // named no preset here and have marked none since, and the marks of presets taken out since.
    std::vector<bool> absentLines;
    std::vector<FavouriteLines::Key> absentKeys;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
