#include "PluginProcessor.h"

#include "PresetInput.h"
#include "PresetSettings.h"
#include "VectorOps.h"

namespace
{
    juce::NormalisableRange<float> rangeWithConverters (const Parameter& p)
    {
        const float minimum = p.minimum;
        const float maximum = p.maximum;
        const auto from = p.from0to1;
        const auto to = p.to0to1;

        if (from == logFrequencyFrom0to1 && to == logFrequencyTo0to1)
        {
            // Automation converts on every change: the notes of the range's ends are worked out once.
            const float lowNote = frequencyToNote (minimum);
            const float highNote = frequencyToNote (maximum);
            auto sameRange = [minimum, maximum] (float start, float end) { return start == minimum && end == maximum; };
            juce::NormalisableRange<float> range (
                minimum, maximum,
                [=] (float start, float end, float x) { return sameRange (start, end) ? logFrequencyFromNotes (lowNote, highNote, x) : from (start, end, x); },
                [=] (float start, float end, float value) {
                    return sameRange (start, end) ? logFrequencyToNotes (minimum, maximum, lowNote, highNote, value) : to (start, end, value);
                });
            range.interval = 0.01f;
            return range;
        }

        juce::NormalisableRange<float> range (
            minimum, maximum,
            [from] (float start, float end, float x) { return from (start, end, x); },
            [to] (float start, float end, float value) { return to (start, end, value); });
        range.interval = 0.01f;
        return range;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeHostParameter (const Parameter& p)
    {
        const juce::ParameterID id { juce::String (p.id), 1 };
        const juce::String name (p.id);

        if (p.unit == ParameterUnit::integer)
        {
            auto attributes = juce::AudioParameterIntAttributes().withLabel ({});
            if (p.valueText != nullptr)
            {
                const auto text = p.valueText;
                attributes = attributes.withStringFromValueFunction ([text] (int value, int) { return juce::String (text (value)); });
            }

            return std::make_unique<juce::AudioParameterInt> (id, name, static_cast<int> (p.minimum), static_cast<int> (p.maximum),
                                                              static_cast<int> (p.defaultValue), attributes);
        }

        if (p.unit == ParameterUnit::boolean)
            return std::make_unique<juce::AudioParameterBool> (id, name, p.defaultValue != 0.0f,
                                                               juce::AudioParameterBoolAttributes().withLabel ({}));

        const auto range = p.hasConverters() ? rangeWithConverters (p)
                                             : juce::NormalisableRange<float> (p.minimum, p.maximum, 0.01f, 1.0f);

        return std::make_unique<juce::AudioParameterFloat> (id, name, range, p.defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel ({}));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout (const ParameterList& parameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto& parameter : parameters)
        if (! parameter->isMeter)
            layout.add (makeHostParameter (*parameter));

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
      valueTreeState (*this, nullptr, stateType, createParameterLayout (kernel->getParameters())),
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
    {
        if (parameter->isMeter)
            continue;

        valueTreeState.addParameterListener (juce::String (parameter->id), this);
        kernel->setParameter (static_cast<uint64_t> (parameter->index), parameter->defaultValue, kernel->getRampSamples());
        if (auto* hostParameter = valueTreeState.getParameter (juce::String (parameter->id)))
            parameterIdTexts.emplace_back (hostParameter->paramID.getCharPointer().getAddress(), static_cast<uint64_t> (parameter->index));
    }

    defaultState = valueTreeState.copyState();

    loadFactoryPresets();
    loadUserPresets();

    userGroup->image = makeUserGroupImage();
    userGroup->displayName = "User Presets";
    userGroup->description = "Your own amazing presets!";

    createSettingsFile();
    loadFavourites();
}

PluginProcessor::~PluginProcessor()
{
    saveFavourites();
    settings.reset();

    for (auto& parameter : kernel->getParameters())
        if (! parameter->isMeter)
            valueTreeState.removeParameterListener (juce::String (parameter->id), this);
}

const juce::String PluginProcessor::getName() const
{
    return juce::String (product.name);
}

bool PluginProcessor::hasEditor() const
{
    return false;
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

    {
        const juce::ScopedLock sl (getPresetStoreLock());
        restoredPresetName = restored.getProperty (presetNameProperty).toString();
        restoredPresetFound = presetStore.selectPresetByName (restoredPresetName, false);
        stateRestored = true;
    }

    if (! defaultPresetLoaded)
        stateRestoredBeforeFirstPrepare = true;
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
    kernel->prepareToPlay (channels, sampleRate);

    if (! defaultPresetLoaded)
    {
        // With JUCE 7's VST3 client the host restores a project's state before it activates the
        // instance, so this first prepare can come after a restore (or after the editor loaded a
        // preset). That state wins over the default preset; it is handed to the kernel again
        // because the kernel's first preparation has just put every parameter at its default.
        bool keepState = stateRestoredBeforeFirstPrepare.load();
        {
            const juce::ScopedLock sl (getPresetStoreLock());
            keepState = keepState || currentPreset != nullptr;
        }

        if (keepState)
            sendTreeValuesToKernel();
        else if (! defaultPresetName.empty())
            selectPresetByName (juce::String (defaultPresetName), true);

        defaultPresetLoaded = true;
    }
}

void PluginProcessor::sendTreeValuesToKernel()
{
    for (auto& parameter : kernel->getParameters())
    {
        if (parameter->isMeter)
            continue;

        if (const auto* value = valueTreeState.getRawParameterValue (juce::String (parameter->id)))
            kernel->setParameter (static_cast<uint64_t> (parameter->index), value->load(), kernel->getRampSamples());
    }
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

void PluginProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    // May run on the audio thread. The tree passes the parameter's own ID string: found by its
    // text's address. Any other string with the same text is compared in place, without building
    // a std::string.
    const void* text = parameterId.getCharPointer().getAddress();
    for (const auto& [address, index] : parameterIdTexts)
    {
        if (address == text)
        {
            kernel->setParameter (index, newValue, kernel->getRampSamples());
            return;
        }
    }

    for (auto& parameter : kernel->getParameters())
        if (! parameter->isMeter && parameterId == parameter->id.c_str())
            kernel->setParameter (static_cast<uint64_t> (parameter->index), newValue, kernel->getRampSamples());
}

bool PluginProcessor::loadPreset (int index, bool fromFilteredList)
{
    return presetStore.loadPreset (index, fromFilteredList);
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

void PluginProcessor::loadUserPresets()
{
    presetStore.loadUserPresets (userPresetFolder(), defaultState);
}

juce::File PluginProcessor::userPresetFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (companyFolderName)
        .getChildFile (juce::String (product.name));
}

juce::File PluginProcessor::userPresetFile (const juce::String& name) const
{
    return presetStore.userPresetFile (name, userPresetFolder());
}

juce::Image PluginProcessor::makeUserGroupImage() const
{
    constexpr int size = 480;
    const float w = static_cast<float> (size);
    const float h = static_cast<float> (size);

    // A head above shoulders.
    const float d = w / 2.5f;
    const float q = d * 0.25f;

    juce::Path path;
    path.addEllipse ((w - d) * 0.5f, (h - d) * 0.5f - q, d, d);

    const float shoulderY = h * 3.0f * 0.25f + d * 0.5f - q;
    path.startNewSubPath (w / 5.0f, shoulderY);
    path.addCentredArc (w / 5.0f + (w - (w + w) / 5.0f) * 0.5f, shoulderY, 0.3f * w, h * 0.5f * 0.5f, 0.0f,
                        -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, false);

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff555555));
    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (path, juce::PathStrokeType (16.0f));
    return image;
}

juce::File PluginProcessor::settingsFileLocation() const
{
    const juce::String name (product.name);

   #if JUCE_LINUX || JUCE_BSD
    // JUCE's Linux default would put a "KOVRIN" folder loose in the home folder.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (companyFolderName)
        .getChildFile (name)
        .getChildFile (name + ".settings");
   #else
    return PresetSettings::options (name).getDefaultFile();
   #endif
}

void PluginProcessor::createSettingsFile()
{
    settings = PresetSettings::open (settingsFileLocation(), juce::String (product.name));
}

void PluginProcessor::loadFavourites()
{
    if (settings != nullptr)
        presetStore.applyFavouritesText (settings->getValue (favouritesKey));
}

void PluginProcessor::saveFavourites()
{
    if (settings == nullptr)
        return;

    settings->setValue (favouritesKey, presetStore.favouritesText());

    const juce::ScopedLock sl (settings->getLock());
    settings->saveIfNeeded();
}
