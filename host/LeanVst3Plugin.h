#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Vst3Module;

// A VST3 module driven the way a lean DAW's audio engine drives it: the module's own factory
// creates the component and its edit controller, and every block goes straight to
// IAudioProcessor::process as plain ProcessData, with automation as IParameterChanges queues and
// the transport as a ProcessContext. No JUCE hosting layer sits between the caller and the module,
// so what a block costs around process() is the module's own cost. Stereo in and out only.
//
// process() allocates nothing and takes no lock; create, set up and destroy instances on one
// thread, away from processing.
class LeanVst3Plugin
{
public:
    struct Setup
    {
        double sampleRate = 48000.0;
        int maxBlockSize = 512;
        // A 4/4 transport at this tempo that either plays (advancing by each block) or stands still.
        double tempo = 120.0;
        bool playing = true;
    };

    // Opens the bundle's library, creates, connects, sets up and activates its audio effect.
    // Returns null and fills error when a step fails.
    static std::unique_ptr<LeanVst3Plugin> load (const juce::File& bundle, const Setup& setup, juce::String& error);

    ~LeanVst3Plugin();
    LeanVst3Plugin (const LeanVst3Plugin&) = delete;
    LeanVst3Plugin& operator= (const LeanVst3Plugin&) = delete;

    // The VST3 ID of the parameter with this title (the flanger's titles are its string IDs).
    std::optional<uint32_t> findParameter (const juce::String& title) const;

    // The normalised value the plug-in itself gives the text of a plain value
    // (IEditController::getParamValueByString).
    std::optional<double> normalisedForPlain (uint32_t id, double plainValue) const;

    // The normalised value the plug-in itself reads from a text as a user types it in a DAW's
    // parameter box (IEditController::getParamValueByString); none when it reads none.
    std::optional<double> normalisedForText (uint32_t id, const juce::String& text) const;

    // Queues a change that the next block carries at its first sample, as a DAW plays automation
    // back; false when the queues of that block are full.
    bool queueChange (uint32_t id, double normalised);

    // One block of at most the set-up block size: two input and two output channels, which may be
    // the same memory. False when the plug-in refuses the block.
    bool process (const float* const* input, float* const* output, int numSamples);

    int64_t samplePosition() const noexcept;

    // Moves the transport to a sample position, as a DAW's locate does.
    void setSamplePosition (int64_t position) noexcept;

    // Stops or starts processing (IAudioProcessor::setProcessing), as a DAW does around a transport
    // stop or an export; false when the plug-in refuses. Not while a block runs.
    bool setProcessing (bool shouldProcess);

    // The component's state chunk, as a DAW saves it (IComponent::getState); empty when refused.
    // Not on the audio thread.
    juce::MemoryBlock getState();

    // The value the edit controller holds for the parameter (IEditController::getParamNormalized),
    // which a DAW reads back; none for an unknown parameter. Not on the audio thread.
    std::optional<double> controllerValue (uint32_t id) const;

    // Hands the edit controller a value (IEditController::setParamNormalized), as a DAW's own
    // parameter editor does; false when refused or the parameter is unknown. Not on the audio thread.
    bool setControllerValue (uint32_t id, double normalised);

    // Hands the component's state to the edit controller (IComponent::getState, then
    // IEditController::setComponentState), as a DAW does when it opens a project: the controller
    // then holds the values the component holds. False when the component gives no state. Not on
    // the audio thread.
    bool updateControllerFromComponent();

    // The editor as a DAW's user-interface thread opens it (Linux): the controller's view attached
    // to a window of the host's on the display, with the host's run loop (IRunLoop), which runs
    // the plug-in's messages while the view is open (runEditorLoopUntil). False when there is no
    // view or no display. On that thread only.
    bool openEditor();

    // IPlugView::removed, the view released and the host's window destroyed.
    void closeEditor();

    // Runs the host's run loop until the condition holds; false when it still does not after
    // timeoutMs.
    bool runEditorLoopUntil (const std::function<bool()>& condition, int timeoutMs);

    // A DAW removing the plug-in, step by step: first the instance goes (its editor closed,
    // processing stopped, the component and controller terminated and released; the module's last
    // instance takes JUCE's shutdown with it), then the module itself (its factory released,
    // ModuleExit, the library closed). Nothing else may be called after either; the destructor
    // does whatever is left of both.
    void releaseInstance();
    void unloadModule();

private:
    struct Instance;
    struct Editor;
    class ParameterChanges;

    LeanVst3Plugin();

    std::optional<int> findParameterIndex (uint32_t id) const;

    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<Editor> editor;
};
