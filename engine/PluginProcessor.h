#pragma once

#include "engine/dsp/DSPKernel.h"
#include "engine/presets/PresetParser.h"
#include "engine/presets/PresetSettings.h"
#include "engine/presets/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>

// The product-independent face of a plug-in towards the host: owns the kernel and the parameter
// tree built from the kernel's parameter list, whose parameters hand every change to the kernel.
class PluginProcessor : public juce::AudioProcessor
{
public:
    struct ProductInfo
    {
        std::string name;
        std::string presetExtension;
        std::string productIdentifier;
        std::string defaultPresetName;
        const void* factoryArchiveData = nullptr; // the factory-preset archive stored in the module
        size_t factoryArchiveSize = 0;
    };

    PluginProcessor (const BusesProperties& buses, std::unique_ptr<DSPKernel> kernel, ProductInfo info);
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    // The host stops processing (VST3 setProcessing (false), before a re-activation): nothing the
    // effect heard before sounds after it. Never during a block; allocates nothing.
    void reset() override { kernel->reset(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // How long the effect goes on sounding after its input falls silent.
    double getTailLengthSeconds() const override { return kernel->tailLengthSeconds(); }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    bool hasEditor() const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    // The host state: the parameter tree and the current preset's name as single-line XML in
    // JUCE's binary envelope. May be called on any thread, also while the editor works.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    virtual bool hasBottomStrip() const { return false; }

    // Preset store operations, for the editor on the message thread. A user preset loads the
    // values its file holds at that moment; loadPresetAt tells why nothing loaded.
    virtual bool loadPreset (int index, bool fromFilteredList);
    PresetLoadResult loadPresetAt (int index, bool fromFilteredList);
    std::vector<Preset*> filteredPresets();
    bool selectPresetByName (const juce::String& name, bool load);
    // Brings the user presets in line with the folder; the current preset stays current while its
    // file is there. Tells what became of the current preset's file. Writes no settings: the
    // editor calls saveFavourites first, so that no unwritten mark goes with the presets it takes
    // out.
    PresetFileState loadUserPresets();
    void loadFactoryPresets();

    // The favourite marks live in the settings file that every instance shares. loadFavourites
    // only reads: it takes the marks the file holds now, marks made by other instances and
    // processes included, while the marks this instance set or took away and has not written yet
    // stay as they are, still to be written. It takes no lock and never waits; a file that cannot
    // be read leaves the marks as they are. saveFavourites writes those changes, merged into what
    // the file holds now, and then takes the file's marks; without a change it touches no file. A
    // change that cannot be written now (the lock taken by another process, the file unreadable
    // or the disk full) stays pending for the next call, and the file's marks are taken with it.
    void loadFavourites();
    void saveFavourites();

    // How the last write of mark changes went, for the editor to tell the user when marks cannot
    // be saved (written or unchanged when they went through; busy is retried by the next write).
    PresetSettings::Outcome lastFavouritesWrite() const { return favouritesWrite.load (std::memory_order_relaxed); }

    // Catches up with what other instances did on disk since: the user preset folder and the
    // favourite marks are read again; this instance's unwritten marks stay pending.
    PresetFileState reloadUserPresetsAndFavourites();

    // The user preset folder: documents folder, "KOVRIN", product name. None when the user's
    // folders cannot be named (userFoldersUnusable): then no user preset is read or written.
    juce::File userPresetFolder() const;

    // Why the user's folders cannot be named (a home folder whose name is not UTF-8, say), which
    // turns user presets and favourites off; empty when they can.
    juce::String userFoldersUnusable() const;

    // The file to write or delete for a user preset of this name: the file an existing user
    // preset of that (upper-case) name was read from, else name + "." + extension in the folder.
    juce::File userPresetFile (const juce::String& name);

    // Why this name cannot name a user preset file; ok when it can. Typed names and names restored
    // from a host project pass here before they become part of a path.
    juce::Result checkUserPresetName (const juce::String& name) const;

    // Writes the current parameter values and these (lower-case) categories as a preset document
    // to a file of the user preset folder, creating the folders. The file is replaced as a whole:
    // until the new document is complete the old file stays as it was. A file outside the folder
    // or one marked read-only is refused.
    juce::Result writeUserPreset (const juce::File& file, std::vector<juce::String> categories);

    // Deletes the file this user preset was read from (checked to lie in the user preset folder);
    // the preset's favourite mark goes with it. The caller rescans the folder afterwards.
    juce::Result deleteUserPreset (Preset& preset);

    // Makes the user preset read from this file current, loading it when asked.
    bool selectUserPresetFile (const juce::File& file, bool load);

    // The settings file: the user's application-data folder, "KOVRIN", product name, product
    // name + ".settings". None when the user's folders cannot be named: no mark is read or written.
    juce::File settingsFileLocation() const;

    // Guards the preset store and the restored-state fields when the host saves or restores
    // state on another thread; the editor takes it where it changes store fields directly.
    juce::CriticalSection& getPresetStoreLock() noexcept { return presetStore.getLock(); }

    // The host parameters built from a kernel's parameter list: meters left out, list order. With
    // a kernel, each parameter hands its changes to it.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const ParameterList& parameters,
                                                                                      DSPKernel* kernel = nullptr);

    DSPKernel& getKernel() const noexcept { return *kernel; }

    // Copies the host's position into the kernel's transport; a field the host leaves out keeps
    // its previous value.
    void updateTransport();

protected:
    std::unique_ptr<DSPKernel> kernel;

public:
    const ProductInfo product;
    std::unique_ptr<PresetParser> presetParser;
    const std::string presetExtension;
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::ValueTree defaultState;

    // The preset store; the fields below are its fields under the processor's names.
    PresetStore presetStore;
    PresetGroup*& selectedGroup;
    int& currentPresetIndex;
    Preset*& currentPreset;
    PresetGroup*& userGroup;
    std::vector<std::unique_ptr<PresetGroup>>& groups;
    std::vector<std::unique_ptr<Preset>>& presets;
    std::vector<juce::String>& categoryFilter;
    juce::String& searchText;

    const std::string productIdentifier;
    const std::string defaultPresetName;
    bool defaultPresetLoaded = false; // set at construction, once the default preset is in the tree

    // Hand-over of a restored state to the editor, which clears stateRestored once shown.
    std::atomic<bool> stateRestored { false };
    std::atomic<bool> restoredPresetFound { false };
    juce::String restoredPresetName; // under getPresetStoreLock()

    const void* const factoryArchive;
    const size_t factoryArchiveSize;

    // Editor state kept while the editor is closed.
    int selectedPage = 0;
    bool editorSizeSaved = false;
    float editorWidth = -1.0f;
    float editorHeight = -1.0f;

private:
    // Writes this instance's mark changes into the settings file and takes the file's marks; false
    // when nothing was written, the changes still pending. Waits at most longestWait for the
    // settings lock.
    bool writeFavouriteChanges (std::chrono::milliseconds longestWait = PresetSettings::briefWait);

    std::atomic<PresetSettings::Outcome> favouritesWrite { PresetSettings::Outcome::unchanged };

    // Takes the marks of the favourite lines read from the settings file, keeping this instance's
    // unwritten changes.
    void takeFavourites (const std::shared_ptr<const FavouriteLines>& lines);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
