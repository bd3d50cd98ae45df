#include "PluginProcessor.h"

#include "engine/presets/PresetInput.h"
#include "engine/presets/PresetSettings.h"
#include "engine/presets/UserFolders.h"
#include "ProcessorParameters.h"
#include "engine/dsp/VectorOps.h"

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout (const ParameterList& parameters, DSPKernel* kernel)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto& parameter : parameters)
        if (! parameter->isMeter)
            layout.add (ProcessorParameters::create (*parameter, kernel));

    return layout;
}

namespace
{
    const juce::Identifier stateType ("Parameters");
    const juce::Identifier presetNameProperty ("PresetName");
    const char* const companyFolderName = "KOVRIN";
    const char* const favouritesKey = "favorites";
}

PluginProcessor::PluginProcessor (const BusesProperties& buses, std::unique_ptr<DSPKernel> productKernel, ProductInfo info)
    : juce::AudioProcessor (buses),
      kernel (std::move (productKernel)),
      product (std::move (info)),
      presetParser (std::make_unique<PresetParser>()),
      presetExtension (product.presetExtension),
      valueTreeState (*this, nullptr, stateType, createParameterLayout (kernel->getParameters(), kernel.get())),
      presetStore (valueTreeState, *presetParser, kernel->getParameters(), juce::String (presetExtension)),
      selectedGroup (presetStore.selectedGroup),
      currentPresetIndex (presetStore.currentPresetIndex),
      currentPreset (presetStore.currentPreset),
      userGroup (presetStore.userGroup),
      groups (presetStore.groups),
      presets (presetStore.presets),
      categoryFilter (presetStore.categoryFilter),
      searchText (presetStore.searchText),
      productIdentifier (product.productIdentifier),
      defaultPresetName (product.defaultPresetName),
      factoryArchive (product.factoryArchiveData),
      factoryArchiveSize (product.factoryArchiveSize)
{
    for (auto& parameter : kernel->getParameters())
        if (! parameter->isMeter)
            kernel->setParameter (static_cast<uint64_t> (parameter->index), parameter->defaultValue, kernel->getRampSamples());

    defaultState = valueTreeState.copyState();

    loadFactoryPresets();

    // The default preset goes into the tree now, so every host reads its values from the start
    // and activation has nothing to change: a change made at activation would reach the host
    // only with a later block, as if the user had made it, and overwrite whatever the host
    // restored or set in between.
    if (! defaultPresetName.empty())
        selectPresetByName (juce::String (defaultPresetName), true);

    defaultPresetLoaded = true;

    // The user presets come into the store when first needed.
    presetStore.openUserPresetFolder (userPresetFolder());

    userGroup->displayName = "User Presets";
    userGroup->description = "Your own amazing presets!";

    loadFavourites();
}

PluginProcessor::~PluginProcessor()
{
    // A release has no later chance to write, and its host waits for it: it writes at once when
    // the lock is free, and otherwise sets its changes aside beside the settings file, for the
    // next writer to merge in. Only a file that cannot be read or a disk that refuses the write
    // loses them.
    if (presetStore.hasFavouriteChanges() && ! writeFavouriteChanges (std::chrono::milliseconds (0))
        && lastFavouritesWrite() == PresetSettings::Outcome::busy)
        PresetSettings::setAside (settingsFileLocation(), favouritesKey, presetStore.favouriteChanges());
}

const juce::String PluginProcessor::getName() const
{
    return juce::String (product.name);
}

bool PluginProcessor::hasEditor() const
{
    return true;
}

const juce::String PluginProcessor::getProgramName (int)
{
    // One program; hosts and validators reject a program without a name.
    return "Default";
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::String name ("Default");
    {
        const juce::ScopedLock sl (getPresetStoreLock());
        if (currentPreset != nullptr)
            name = currentPreset->name;
    }

    auto state = valueTreeState.copyState();
    state.setProperty (presetNameProperty, name, nullptr);

    // A host parameter never holds a non-finite value (the VST3 client drops them), but a state
    // is the user's project: it never carries one, whatever path a value took.
    PresetInput::replaceNonFiniteValues (state, defaultState);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = PresetInput::parseStateChunk (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    // A root spelled in another case is accepted; the tree keeps its own type, so the next save
    // writes the usual root.
    if (restored.getType() != stateType)
    {
        juce::ValueTree renamed (stateType);
        renamed.copyPropertiesAndChildrenFrom (restored, nullptr);
        restored = renamed;
    }

    PresetInput::replaceNonFiniteValues (restored, defaultState);

    valueTreeState.replaceState (restored);

    const juce::ScopedLock sl (getPresetStoreLock());
    restoredPresetName = restored.getProperty (presetNameProperty).toString();
    restoredPresetFound = presetStore.selectPresetByName (restoredPresetName, false);
    stateRestored = true;
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layout.getMainInputChannelSet() == output;
}

void PluginProcessor::prepareToPlay (double sampleRate, int)
{
    const auto* output = getBus (false, 0);
    const int channels = output != nullptr ? output->getNumberOfChannels() : 0;

    vectorInit();
    kernel->diceRandom.seedFromClock();

    // Preparing changes no parameter. The kernel's first preparation starts every parameter at
    // once at the value last handed to it: every change of a host parameter has been handed
    // over as it was made, so the kernel starts from whatever the default preset, a restored
    // state, a loaded preset or an edit left, without a glide from the defaults.
    kernel->prepareToPlay (channels, sampleRate);
}

void PluginProcessor::updateTransport()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return;

    auto& transport = kernel->transport;

    if (const auto bpm = position->getBpm())
        transport.tempo = *bpm;

    if (const auto signature = position->getTimeSignature())
    {
        transport.timeSignatureNumerator = static_cast<double> (signature->numerator);
        transport.timeSignatureDenominator = signature->denominator;
    }

    if (const auto quarterNotes = position->getPpqPosition())
        transport.positionInQuarterNotes = *quarterNotes;

    transport.playing = position->getIsPlaying();

    if (const auto samples = position->getTimeInSamples())
        transport.positionInSamples = static_cast<double> (*samples);

    if (const auto loop = position->getLoopPoints())
    {
        transport.loopStartInQuarterNotes = loop->ppqStart;
        transport.loopEndInQuarterNotes = loop->ppqEnd;
    }
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    updateTransport();
}

bool PluginProcessor::loadPreset (int index, bool fromFilteredList)
{
    return presetStore.loadPreset (index, fromFilteredList);
}

PresetLoadResult PluginProcessor::loadPresetAt (int index, bool fromFilteredList)
{
    return presetStore.loadPresetAt (index, fromFilteredList);
}

std::vector<Preset*> PluginProcessor::filteredPresets()
{
    return presetStore.filteredPresets();
}

bool PluginProcessor::selectPresetByName (const juce::String& name, bool load)
{
    return presetStore.selectPresetByName (name, load);
}

void PluginProcessor::loadFactoryPresets()
{
    presetStore.loadFactoryPresets (factoryArchive, factoryArchiveSize, defaultState);
}

PresetFileState PluginProcessor::loadUserPresets()
{
    return presetStore.loadUserPresets (userPresetFolder(), defaultState);
}

PresetFileState PluginProcessor::reloadUserPresetsAndFavourites()
{
    const auto current = loadUserPresets();
    loadFavourites();
    return current;
}

juce::File PluginProcessor::userPresetFolder() const
{
    const auto documents = UserFolders::documents();
    if (documents.unusable.isNotEmpty())
        return {};

    return documents.folder.getChildFile (companyFolderName).getChildFile (juce::String (product.name));
}

juce::String PluginProcessor::userFoldersUnusable() const
{
    // Both come from the same home folder and user-dirs.dirs.
    const auto documents = UserFolders::documents();
    return documents.unusable.isNotEmpty() ? documents.unusable : UserFolders::applicationData().unusable;
}

juce::File PluginProcessor::userPresetFile (const juce::String& name)
{
    return presetStore.userPresetFile (name, userPresetFolder());
}

juce::File PluginProcessor::settingsFileLocation() const
{
    const juce::String name (product.name);

   #if JUCE_LINUX || JUCE_BSD
    // JUCE's Linux default would put a "KOVRIN" folder loose in the home folder.
    const auto applicationData = UserFolders::applicationData();
    if (applicationData.unusable.isNotEmpty())
        return {};

    return applicationData.folder
        .getChildFile (companyFolderName)
        .getChildFile (name)
        .getChildFile (name + ".settings");
   #else
    return PresetSettings::options (name).getDefaultFile();
   #endif
}

void PluginProcessor::loadFavourites()
{
    const auto location = settingsFileLocation();
    if (location == juce::File())
        return;

    // An unchanged file is not read again: its lines as this process last read or wrote them.
    const auto contents = PresetSettings::readShared (location);

    // A file that cannot be read tells nothing: the marks stay as they are. One that is no
    // settings file holds no marks (the next write puts it aside).
    if (contents->found != PresetSettings::Found::unreadable)
        takeFavourites (FavouriteLines::of (contents->values[favouritesKey]));
}

void PluginProcessor::saveFavourites()
{
    if (presetStore.hasFavouriteChanges() && ! writeFavouriteChanges())
        loadFavourites();
}

bool PluginProcessor::writeFavouriteChanges (std::chrono::milliseconds longestWait)
{
    const auto location = settingsFileLocation();
    if (location == juce::File())
        return false;

    // The file is read afresh under the settings lock (unless it is as this process left it) and
    // only this instance's changes are merged in, so the marks other instances and processes
    // wrote meanwhile stay. The merged lines are the ones the marks are then taken from.
    std::shared_ptr<const FavouriteLines> merged;
    const auto outcome = PresetSettings::update (location, favouritesKey, [&] (const juce::String& held)
    {
        merged = presetStore.withFavouriteChanges (FavouriteLines::of (held));
        return merged->text();
    }, longestWait);
    favouritesWrite.store (outcome, std::memory_order_relaxed);

    if (outcome != PresetSettings::Outcome::written && outcome != PresetSettings::Outcome::unchanged)
        return false;

    presetStore.applyFavourites (merged);
    return true;
}

void PluginProcessor::takeFavourites (const std::shared_ptr<const FavouriteLines>& lines)
{
    const juce::ScopedLock sl (getPresetStoreLock());

    if (! presetStore.hasFavouriteChanges())
    {
        presetStore.applyFavourites (lines);
        return;
    }

    // The marks become the file's with this instance's unwritten changes merged in, while the
    // file's lines become what they are changes against: they stay to be written.
    presetStore.applyFavourites (presetStore.withFavouriteChanges (lines));

    std::vector<bool> marks;
    marks.reserve (presets.size());
    for (const auto& preset : presets)
        marks.push_back (preset->favourite);

    presetStore.applyFavourites (lines);

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->favourite != marks[i])
            presets[i]->setFavourite (marks[i]);
}
