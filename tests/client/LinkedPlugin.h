#pragma once

#include "host/Vst3RunLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Steinberg::Vst
{
    class IComponent;
}

// What the plug-in tells the host through its component handler.
struct HostEdit
{
    enum class Kind { begin, perform, end };

    Kind kind;
    Steinberg::Vst::ParamID id;
    double value; // for perform

    bool operator== (const HostEdit& other) const
    {
        return kind == other.kind && id == other.id && (kind != Kind::perform || value == other.value);
    }
};

std::ostream& operator<< (std::ostream&, const HostEdit&);

class HostEditRecorder : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    std::vector<HostEdit> edits() const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<HostEdit> recorded;
};

// The module's code linked into the test program (JUCE's VST3 client from our patched copy and
// the shared code), driven through its VST3 interfaces the way a DAW drives the loaded module:
// the factory's component and edit controller, connected, with a component handler that records
// what the plug-in tells the host; its editor's view can be attached to a window of the host's
// whose run loop is the calling thread. The program's JUCE is the plug-in's, so a test can post to
// the plug-in's message thread and, with the editor open, reach the parameters the editor's
// controls work on. Create, open, close and destroy on one thread, the host's user-interface
// thread. Needs a display for the editor.
class LinkedPlugin
{
public:
    LinkedPlugin();
    ~LinkedPlugin();

    bool isValid() const noexcept { return component != nullptr && controller != nullptr; }

    // IComponent::getState and setState, as a host saves and restores a project. setState may
    // come on any thread.
    std::vector<char> getState();
    void setState (const std::vector<char>& chunk);

    // Attaches the editor's view to a window of the host's, with this run loop; false when the
    // plug-in refuses.
    bool openEditor();
    void closeEditor();

    HostRunLoop& runLoop() noexcept { return loop; }
    HostEditRecorder& hostEdits() noexcept { return recorder; }

    // With the editor open: the editor, the processor behind it, and one of its parameters by
    // string ID.
    juce::AudioProcessorEditor* editor() const;
    juce::AudioProcessor* processor() const;
    juce::AudioProcessorParameter* parameter (const juce::String& id) const;

    // The VST3 ID of the parameter with this title (the flanger's titles are its string IDs).
    Steinberg::Vst::ParamID vstId (const juce::String& title) const;

    // What the edit controller answers a host that asks it to read a typed text
    // (IEditController::getParamValueByString), and the normalised value it gives.
    Steinberg::tresult readText (Steinberg::Vst::ParamID id, const juce::String& text, double& normalised) const;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    HostRunLoop loop;
    HostEditRecorder recorder;
    std::unique_ptr<HostPlugFrame> frame;
    unsigned long hostWindow = 0;
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LinkedPlugin)
};
