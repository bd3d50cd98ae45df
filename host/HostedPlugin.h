#pragma once

#include "HostPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

class LeanVst3Plugin;

// One parameter as the host sees it through the VST3 interface.
struct HostedParameterInfo
{
    int index = 0;
    juce::String name;
    juce::String id;           // JUCE's string form of the VST3 parameter ID (decimal)
    uint32_t vstId = 0;
    float defaultNormalised = 0.0f;
    juce::String defaultText;  // the plug-in's text for its default
    int stepCount = 0;         // VST3 ParameterInfo::stepCount: 0 continuous, else values - 1
    bool automatable = false;
    bool isBypass = false;
    juce::String label;
};

// A VST3 module loaded and driven the way a DAW drives it: JUCE's VST3PluginFormat creates the
// instance from the bundle, and every call goes through the module's VST3 interfaces.
// Create, configure and destroy instances on the message thread.
class HostedPlugin
{
public:
    struct Setup
    {
        double sampleRate = 44100.0;
        int maxBlockSize = 512;
        juce::AudioChannelSet input = juce::AudioChannelSet::stereo();
        juce::AudioChannelSet output = juce::AudioChannelSet::stereo();
    };

    // Scans the bundle, creates an instance of its first audio class, applies the layout and
    // prepares it. Returns null and fills error when any step fails (including a refused layout).
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, const Setup& setup, juce::String& error);

    // As load(), but leaves the instance inactive, as a DAW does while it restores a project;
    // activate() prepares it afterwards.
    static std::unique_ptr<HostedPlugin> create (const juce::File& bundle, const Setup& setup, juce::String& error);

    // Prepares (activates) the instance with the setup's rate and block size.
    void activate() { prepare (setup.sampleRate, setup.maxBlockSize); }

    ~HostedPlugin();

    const juce::PluginDescription& getDescription() const noexcept { return description; }
    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    const Setup& getSetup() const noexcept { return setup; }

    // Asks the plug-in whether it would take the layout, leaving the current one in place.
    bool acceptsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

    // Switches to another layout and prepares again; false (and the old layout kept) when refused.
    bool setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

    // Prepares for another sample rate or maximum block size.
    void prepare (double sampleRate, int maxBlockSize);

    //==============================================================================
    std::vector<HostedParameterInfo> getParameterInfos() const;

    // Finds a parameter by its name, exactly (the flanger names parameters by their string IDs,
    // and the host bypass "Bypass"), or by its VST3 ID in decimal or 0x-hex, or "byps" for the
    // host bypass.
    juce::AudioProcessorParameter* findParameter (const juce::String& key) const;

    bool setParameterNormalised (const juce::String& key, float normalised);

    // Hands the value over exactly as given, even when it is not a number or lies outside 0..1,
    // as a faulty host or a corrupt automation lane might.
    bool sendNormalisedValueUnchecked (const juce::String& key, float value);

    // Plain values are turned into normalised ones by the plug-in itself: the text of the value
    // goes through its VST3 string-to-value conversion (IEditController::getParamValueByString).
    // Returns false for an unknown parameter; the plug-in clamps values outside the range.
    bool setParameterPlain (const juce::String& key, double plainValue);

    // The same for text as a user types it in a host's parameter box: a number (a unit may
    // follow) or the name of a choice. False, and the value kept, for an unknown parameter or a
    // text the plug-in does not read.
    bool setParameterText (const juce::String& key, const juce::String& text);

    // The normalised value the plug-in reads from the text (IEditController::getParamValueByString);
    // none for an unknown parameter or a text it does not read. JUCE's hosting cannot say so: for a
    // text the plug-in refuses it reads a number of its own from the text. A second instance of the
    // plug-in, driven through the plain VST3 interface (made on the first call), is asked instead;
    // this instance is not touched.
    std::optional<float> readParameterText (const juce::String& key, const juce::String& text);

    // Whether the plug-in reads the text as a value of the parameter (false for an unknown one).
    bool readsParameterText (const juce::String& key, const juce::String& text) { return readParameterText (key, text).has_value(); }

    // The VST3 step count the parameter declares: 0 for a continuous one, else its values - 1.
    static int stepCountOf (const juce::AudioProcessorParameter& parameter);

    // The plug-in's own text for the parameter's current value.
    juce::String getParameterText (const juce::String& key) const;

    void setBypass (bool shouldBeBypassed);
    bool isBypassed() const;

    //==============================================================================
    HostPlayHead& getPlayHead() noexcept { return playHead; }
    void setTransport (TransportSettings settings) { playHead.setSettings (settings); }

    // Processes the buffer in place, in pieces no longer than the prepared block size, advancing
    // the transport by each piece. The buffer needs max (inputs, outputs) channels of the layout.
    void process (juce::AudioBuffer<float>& buffer);

    // Hands the whole buffer to the plug-in in one call, however much longer it is than the
    // block size the plug-in was prepared for (which breaks the VST3 rules).
    void processAsOneBlock (juce::AudioBuffer<float>& buffer);

    //==============================================================================
    // The component's VST3 state chunk, as a host stores it in its project (IComponent::getState).
    juce::MemoryBlock getState();

    // Restores a chunk through IComponent::setState and hands it to the edit controller
    // (setComponentState), as a host does when it opens a project.
    void setState (const juce::MemoryBlock& chunk);

private:
    HostedPlugin (juce::PluginDescription, std::unique_ptr<juce::AudioPluginInstance>, const Setup&);

    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Setup setup;
    HostPlayHead playHead;
    juce::MidiBuffer midi;
    std::unique_ptr<LeanVst3Plugin> textReader; // readParameterText's
};

// The parameter edits the plug-in reports to the host (IComponentHandler::performEdit) while a
// recorder lives, in order: JUCE's VST3 hosting sets its own parameter from each report, which the
// recorder hears. Changes the host makes itself in that time (setParameterNormalised and the like)
// are recorded as well. Create, read and destroy it on the message thread.
class ReportedEdits : private juce::AudioProcessorParameter::Listener
{
public:
    struct Edit
    {
        juce::String parameter; // the parameter's name
        float normalised = 0.0f;
    };

    explicit ReportedEdits (HostedPlugin& plugin);
    ~ReportedEdits() override;

    const std::vector<Edit>& edits() const noexcept { return recorded; }

    // The names of the parameters edited, each once, in the order of their first edit.
    juce::StringArray parameterNames() const;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<Edit> recorded;
};

// The buses layout of a single input and single output bus.
juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);
