/*
 * Wraps one JUCE-hosted VST3 instance with a one-in, one-out bus layout and a play head it owns.
 * create checks the module and the layout, and load also activates the result; setLayout and
 * acceptsLayout release the instance and prepare it again. Parameters are found by a key that
 * findParameter resolves, and text becomes values through a second instance of the same module,
 * made with LeanVst3Plugin on first need. process cuts a buffer into blocks no larger than the
 * prepared size and moves the play head after each. State goes out and in as the component's chunk
 * alone, and ReportedEdits records the values the instance reports while it lives.
 */
#include "HostedPlugin.h"

#include "LeanVst3Plugin.h"

// One input bus and one output bus, the only shape this host offers a plug-in.
juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, const Setup& setup, juce::String& error)
{
    auto plugin = create (bundle, setup, error);
    if (plugin != nullptr)
        plugin->activate();

    return plugin;
}

std::unique_ptr<HostedPlugin> HostedPlugin::create (const juce::File& bundle, const Setup& setup, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no such module: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "the module holds no VST3 audio class: " + bundle.getFullPathName();
        return nullptr;
    }

    // Only the first class the module declares is hosted.
    const auto description = *types.getFirst();
    auto instance = format.createInstanceFromDescription (description, setup.sampleRate, setup.maxBlockSize, error);

    if (instance == nullptr)
    {
        // JUCE may fail without a message, so the caller is given one here.
        if (error.isEmpty())
            error = "the module could not create an instance";
        return nullptr;
    }

    // A refused layout returns before the object is made, so the instance is destroyed with its
    // unique_ptr.
    if (! instance->setBusesLayout (makeLayout (setup.input, setup.output)))
    {
        error = "the plug-in refuses the layout " + setup.input.getDescription() + " -> " + setup.output.getDescription();
        return nullptr;
    }

    return std::unique_ptr<HostedPlugin> (new HostedPlugin (description, std::move (instance), setup));
}

HostedPlugin::HostedPlugin (juce::PluginDescription desc, std::unique_ptr<juce::AudioPluginInstance> inst, const Setup& initialSetup)
    : description (std::move (desc)),
      instance (std::move (inst)),
      setup (initialSetup)
{
    // The play head is a member of this object, so the instance is pointed at it here and detached
    // again in the destructor.
    instance->setPlayHead (&playHead);
}

HostedPlugin::~HostedPlugin()
{
    instance->releaseResources();
    instance->setPlayHead (nullptr);
}

void HostedPlugin::prepare (double sampleRate, int maxBlockSize)
{
    setup.sampleRate = sampleRate;
    // At least 1, because process steps through a buffer by this size and a step of 0 would never
    // end.
    setup.maxBlockSize = juce::jmax (1, maxBlockSize);

    // Released first, so the instance is prepared afresh at the new rate and size.
    instance->releaseResources();
    instance->setRateAndBufferSizeDetails (setup.sampleRate, setup.maxBlockSize);
    instance->prepareToPlay (setup.sampleRate, setup.maxBlockSize);
    playHead.setSampleRate (setup.sampleRate);

    // Room for MIDI events is reserved here, before any processing.
    midi.ensureSize (256);
}

bool HostedPlugin::acceptsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    // The plug-in can only be asked while it is not processing.
    instance->releaseResources();
    const bool accepted = instance->checkBusesLayoutSupported (makeLayout (input, output));
    // Prepared again at the current rate and size whatever the answer, since the release above
    // stopped it.
    prepare (setup.sampleRate, setup.maxBlockSize);
    return accepted;
}

bool HostedPlugin::setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    instance->releaseResources();
    const bool applied = instance->setBusesLayout (makeLayout (input, output));

    // setup follows only an accepted layout; a refused one leaves setup as it was.
    if (applied)
    {
        setup.input = input;
        setup.output = output;
    }

    prepare (setup.sampleRate, setup.maxBlockSize);
    return applied;
}

//==============================================================================
std::vector<HostedParameterInfo> HostedPlugin::getParameterInfos() const
{
    std::vector<HostedParameterInfo> infos;
    const auto* bypass = instance->getBypassParameter();

    for (auto* parameter : instance->getParameters())
    {
        HostedParameterInfo info;
        info.index = parameter->getParameterIndex();
        info.name = parameter->getName (1024);
        info.label = parameter->getLabel();
        info.defaultNormalised = parameter->getDefaultValue();
        info.defaultText = parameter->getText (info.defaultNormalised, 1024);
        info.automatable = parameter->isAutomatable();
        // Pointer identity marks the one parameter the instance reports as its bypass.
        info.isBypass = parameter == bypass;

        // Only hosted parameters carry an ID; any other keeps an empty id string.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            info.id = hosted->getParameterID();

        // The ID string read as a decimal number and cut to 32 bits, e.g. "1024" gives 1024.
        info.vstId = static_cast<uint32_t> (info.id.getLargeIntValue());

        info.stepCount = stepCountOf (*parameter);

        infos.push_back (info);
    }

    return infos;
}

int HostedPlugin::stepCountOf (const juce::AudioProcessorParameter& parameter)
{
    // JUCE reports a VST3 stepCount of n as n + 1 steps and a continuous parameter as its default
    // step count; undo that to give what the module declares.
    const int steps = parameter.getNumSteps();
    return parameter.isDiscrete() && steps > 0 && steps != juce::AudioProcessor::getDefaultNumParameterSteps() ? steps - 1 : 0;
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& key) const
{
    const auto& parameters = instance->getParameters();

    // Resolution order: exact name first, then "byps" for the bypass parameter, then an ID in
    // decimal or "0x" hex. A parameter named like a number is found by its name before any ID.
    for (auto* parameter : parameters)
        if (parameter->getName (1024) == key)
            return parameter;

    if (key == "byps")
        return instance->getBypassParameter();

    // Example: "0x10" and "16" both look for ID 16, cut to 32 bits the same way as vstId in
    // getParameterInfos.
    const bool isHex = key.startsWithIgnoreCase ("0x");
    if (isHex || key.containsOnly ("0123456789"))
    {
        const auto id = isHex ? static_cast<uint32_t> (key.substring (2).getHexValue64())
                              : static_cast<uint32_t> (key.getLargeIntValue());

        for (auto* parameter : parameters)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (static_cast<uint32_t> (hosted->getParameterID().getLargeIntValue()) == id)
                    return parameter;
    }

    return nullptr;
}

bool HostedPlugin::setParameterNormalised (const juce::String& key, float normalised)
{
    auto* parameter = findParameter (key);
    if (parameter == nullptr)
        return false;

    // Out-of-range values are clamped, e.g. 1.5 becomes 1.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}

bool HostedPlugin::setParameterPlain (const juce::String& key, double plainValue)
{
    // Six decimals, e.g. 440 becomes "440.000000", so the plain value goes through the module's
    // own text parsing.
    return setParameterText (key, juce::String (plainValue, 6));
}

bool HostedPlugin::setParameterText (const juce::String& key, const juce::String& text)
{
    const auto normalised = readParameterText (key, text);
    if (! normalised.has_value())
        return false;

    // readParameterText succeeds only when findParameter found the parameter, so this second
    // lookup of the same key finds it too.
    findParameter (key)->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, *normalised));
    return true;
}

std::optional<float> HostedPlugin::readParameterText (const juce::String& key, const juce::String& text)
{
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (key));
    if (hosted == nullptr)
        return std::nullopt;

    // Created on first use and kept for later calls. A failed load leaves it null, so the next
    // call tries again.
    if (textReader == nullptr)
    {
        LeanVst3Plugin::Setup readerSetup;
        readerSetup.sampleRate = setup.sampleRate;
        readerSetup.maxBlockSize = setup.maxBlockSize;

        juce::String error;
        // A separate instance from the same module file, at this instance's sample rate and block
        // size.
        textReader = LeanVst3Plugin::load (juce::File (description.fileOrIdentifier), readerSetup, error);
        if (textReader == nullptr)
            return std::nullopt;
    }

    const auto id = static_cast<uint32_t> (hosted->getParameterID().getLargeIntValue());
    // The reader looks up the parameter by the same numeric ID; no value means it could not read
    // the text.
    if (const auto normalised = textReader->normalisedForText (id, text))
        return static_cast<float> (*normalised);

    return std::nullopt;
}

bool HostedPlugin::sendNormalisedValueUnchecked (const juce::String& key, float value)
{
    auto* parameter = findParameter (key);
    if (parameter == nullptr)
        return false;

    // Passed on as given, without the clamp setParameterNormalised applies, so values outside 0 to
    // 1 reach the parameter.
    parameter->setValueNotifyingHost (value);
    return true;
}

juce::String HostedPlugin::getParameterText (const juce::String& key) const
{
    if (auto* parameter = findParameter (key))
        return parameter->getCurrentValueAsText();

    return {};
}

void HostedPlugin::setBypass (bool shouldBeBypassed)
{
    // Does nothing when the instance has no bypass parameter.
    if (auto* bypass = instance->getBypassParameter())
        bypass->setValueNotifyingHost (shouldBeBypassed ? 1.0f : 0.0f);
}

bool HostedPlugin::isBypassed() const
{
    // Counts as bypassed at 0.5 or above.
    if (auto* bypass = instance->getBypassParameter())
        return bypass->getValue() >= 0.5f;

    return false;
}

//==============================================================================
void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    const int total = buffer.getNumSamples();

    // An empty block does not move the play head.
    if (total == 0)
    {
        // An empty block still reaches the plug-in: hosts send them to flush parameter changes.
        midi.clear();
        instance->processBlock (buffer, midi);
        return;
    }

    for (int offset = 0; offset < total; offset += setup.maxBlockSize)
    {
        const int length = juce::jmin (setup.maxBlockSize, total - offset);
        // Each piece refers to the caller's channel data at offset, so the plug-in writes its
        // output in place. Example: 1000 samples at a block size of 256 go as 256, 256, 256 and
        // 232.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, length);

        // Cleared before each piece, so events the plug-in wrote in one piece do not reach the
        // next.
        midi.clear();
        instance->processBlock (piece, midi);
        // Advanced after each piece, so the next piece sees the position where this one ended.
        playHead.advance (length);
    }
}

void HostedPlugin::processAsOneBlock (juce::AudioBuffer<float>& buffer)
{
    midi.clear();
    // The whole buffer goes in one call, even when it is longer than the prepared block size.
    instance->processBlock (buffer, midi);
    playHead.advance (buffer.getNumSamples());
}

//==============================================================================
juce::MemoryBlock HostedPlugin::getState()
{
    // JUCE wraps the component's and the controller's chunks in its own XML; a DAW stores the
    // component's chunk, so that is what we hand out.
    juce::MemoryBlock wrapped;
    instance->getStateInformation (wrapped);

    juce::MemoryBlock chunk;
    // When the wrapper XML or its IComponent element is missing, the chunk stays empty.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), static_cast<int> (wrapped.getSize())))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());

    return chunk;
}

void HostedPlugin::setState (const juce::MemoryBlock& chunk)
{
    // The inverse of getState: the chunk goes back in as IComponent alone, with no controller
    // chunk beside it.
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (wrapper, wrapped);
    instance->setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
}

//==============================================================================
ReportedEdits::ReportedEdits (HostedPlugin& plugin) : parameters (plugin.getInstance().getParameters())
{
    // Listens to the parameters the instance has at construction, and the destructor removes
    // itself from the same list.
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

ReportedEdits::~ReportedEdits()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

juce::StringArray ReportedEdits::parameterNames() const
{
    juce::StringArray names;
    // Names in the order they were first reported, each listed once.
    for (const auto& edit : recorded)
        names.addIfNotAlreadyThere (edit.parameter);
    return names;
}

void ReportedEdits::parameterValueChanged (int parameterIndex, float newValue)
{
    // The reported index picks the parameter from the list taken at construction, and the reported
    // value is stored beside its name.
    if (auto* parameter = parameters[parameterIndex])
        recorded.push_back ({ parameter->getName (1024), newValue });
}
