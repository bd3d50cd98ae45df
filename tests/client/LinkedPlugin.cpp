/*
 * Builds one plug-in instance from the linked module's factory: the first audio-effect class
 * becomes the component, the component names its edit controller, the two are connected both ways,
 * and the recorder becomes the controller's component handler. The destructor undoes these steps
 * in reverse, after closing any open editor. The editor's view is embedded in a plain X window,
 * and editor(), processor() and parameter() find the JUCE editor again by searching the desktop's
 * windows. HostEditRecorder keeps each begin, perform and end call in order, under a mutex.
 */
#include "LinkedPlugin.h"

#include "Vst3MemoryStream.h"
#include "host/Vst3Queries.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <X11/Xlib.h>

#include <cstring>
#include <ostream>
#include <vector>

using namespace Steinberg;
using namespace Vst3Queries;

extern "C" IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
    // Each side is queried for IConnectionPoint. The link is made or broken only when both sides
    // have one, but each pointer the query returned is released, so a one-sided answer leaves no
    // reference behind.
    void connect (FUnknown* from, FUnknown* to, bool shouldConnect)
    {
        auto* source = queryFrom<Vst::IConnectionPoint> (from);
        auto* destination = queryFrom<Vst::IConnectionPoint> (to);

        if (source != nullptr && destination != nullptr)
        {
            if (shouldConnect)
                source->connect (destination);
            else
                source->disconnect (destination);
        }

        if (source != nullptr)
            source->release();
        if (destination != nullptr)
            destination->release();
    }

    // Depth-first search that checks the component itself before its children and returns the
    // first editor it reaches.
    juce::AudioProcessorEditor* findEditor (juce::Component& component)
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&component))
            return editor;

        for (auto* child : component.getChildren())
            if (auto* editor = findEditor (*child))
                return editor;

        return nullptr;
    }
}

//==============================================================================
std::ostream& operator<< (std::ostream& out, const HostEdit& edit)
{
    switch (edit.kind)
    {
        case HostEdit::Kind::begin:   return out << "beginEdit (" << edit.id << ")";
        case HostEdit::Kind::perform: return out << "performEdit (" << edit.id << ", " << edit.value << ")";
        case HostEdit::Kind::end:     return out << "endEdit (" << edit.id << ")";
    }

    // Reached only for a kind outside the enum, since every named case returns.
    return out;
}

// Only IComponentHandler is answered. addRef and release do nothing because the recorder lives
// inside LinkedPlugin and is never owned by the plug-in.
tresult PLUGIN_API HostEditRecorder::queryInterface (const TUID iid, void** object)
{
    return answerQuery<Vst::IComponentHandler> (this, iid, object);
}

tresult PLUGIN_API HostEditRecorder::beginEdit (Vst::ParamID id)
{
    // The plug-in may call the handler on its own message thread while a test reads edits on
    // another, so every access holds the lock.
    const std::lock_guard<std::mutex> guard (lock);
    recorded.push_back ({ HostEdit::Kind::begin, id, 0.0 });
    return kResultOk;
}

tresult PLUGIN_API HostEditRecorder::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    const std::lock_guard<std::mutex> guard (lock);
    recorded.push_back ({ HostEdit::Kind::perform, id, value });
    return kResultOk;
}

tresult PLUGIN_API HostEditRecorder::endEdit (Vst::ParamID id)
{
    const std::lock_guard<std::mutex> guard (lock);
    recorded.push_back ({ HostEdit::Kind::end, id, 0.0 });
    return kResultOk;
}

// Returns a copy made under the lock, so a caller can inspect it while new edits keep arriving.
std::vector<HostEdit> HostEditRecorder::edits() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return recorded;
}

void HostEditRecorder::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    recorded.clear();
}

//==============================================================================
LinkedPlugin::LinkedPlugin()
{
    auto* factory = GetPluginFactory();
    if (factory == nullptr)
        return;

    // Classes whose info cannot be read, or whose category differs, are skipped. The loop stops at
    // the first audio effect whose instance is created.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* object = nullptr;
        if (factory->createInstance (info.cid, Vst::IComponent::iid, &object) == kResultOk)
            component = static_cast<Vst::IComponent*> (object);
    }

    // A controller is made only when the component initialises, with no host context, and reports
    // a controller class.
    TUID controllerClass;
    if (component != nullptr && component->initialize (nullptr) == kResultOk
        && component->getControllerClassId (controllerClass) == kResultOk)
    {
        void* object = nullptr;
        if (factory->createInstance (controllerClass, Vst::IEditController::iid, &object) == kResultOk)
            controller = static_cast<Vst::IEditController*> (object);
    }

    // The factory reference from GetPluginFactory is dropped whether or not anything was created.
    factory->release();

    if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
        return;

    // Connected in both directions so messages can travel either way. The handler is set last,
    // once the pair is linked.
    connect (component, controller, true);
    connect (controller, component, true);
    controller->setComponentHandler (&recorder);
}

LinkedPlugin::~LinkedPlugin()
{
    // Closing the editor first means the view is removed before the controller it came from is
    // terminated.
    closeEditor();

    if (controller != nullptr)
    {
        connect (component, controller, false);
        connect (controller, component, false);
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

// Needs a valid instance. The bytes are returned whatever getState answers, so a failure gives
// whatever was written before it.
std::vector<char> LinkedPlugin::getState()
{
    Vst3MemoryStream stream;
    component->getState (&stream);
    return stream.bytes;
}

void LinkedPlugin::setState (const std::vector<char>& chunk)
{
    Vst3MemoryStream stream (chunk);
    component->setState (&stream);
}

bool LinkedPlugin::openEditor()
{
    // A view created earlier is kept and reused when the editor is opened again.
    if (view == nullptr)
        view = controller->createView (Vst::ViewType::kEditor);

    if (view == nullptr)
        return false;

    auto* x = XOpenDisplay (nullptr);
    if (x == nullptr)
        return false;

    // Each open uses a new display connection and window, and closeEditor releases both.
    display = x;
    hostWindow = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 900, 330, 0, 0, 0);
    XMapWindow (x, hostWindow);
    // Syncing makes the window exist on the server before the plug-in embeds into it.
    XSync (x, False);

    // The frame carries this instance's run loop, which the plug-in uses to hand its descriptors
    // to the host thread.
    frame = std::make_unique<HostPlugFrame> (loop);
    view->setFrame (frame.get());
    // Only kResultTrue counts as attached.
    return view->attached (reinterpret_cast<void*> (hostWindow), kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

void LinkedPlugin::closeEditor()
{
    // The view is removed and its frame cleared before the frame is destroyed, so it never points
    // at a freed frame. Every step is guarded, so calling this twice or without an open editor
    // does nothing.
    if (view != nullptr)
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    frame.reset();

    if (auto* x = static_cast<Display*> (display))
    {
        XDestroyWindow (x, hostWindow);
        XCloseDisplay (x);
        display = nullptr;
        hostWindow = 0;
    }
}

// Scans all top-level desktop windows. With several editors open, the first one found may belong
// to another instance.
juce::AudioProcessorEditor* LinkedPlugin::editor() const
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = findEditor (*desktop.getComponent (i)))
            return found;

    return nullptr;
}

juce::AudioProcessor* LinkedPlugin::processor() const
{
    auto* open = editor();
    return open != nullptr ? &open->processor : nullptr;
}

// Only parameters that carry a string ID can match. The result is null while no editor is open.
juce::AudioProcessorParameter* LinkedPlugin::parameter (const juce::String& id) const
{
    if (auto* p = processor())
        for (auto* candidate : p->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (candidate); withId != nullptr && withId->paramID == id)
                return candidate;

    return nullptr;
}

// Linear scan over the controller's parameters, comparing each UTF-16 title. kNoParamId means no
// title matched.
Vst::ParamID LinkedPlugin::vstId (const juce::String& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
            return info.id;
    }

    return Vst::kNoParamId;
}

tresult LinkedPlugin::readText (Vst::ParamID id, const juce::String& text, double& normalised) const
{
    const auto utf16 = text.toUTF16();
    // sizeInBytes counts the terminating null, so the vector keeps it: "tri" is 8 bytes, which
    // gives 4 characters ending in 0.
    std::vector<Vst::TChar> characters (utf16.getAddress(), utf16.getAddress() + utf16.sizeInBytes() / sizeof (*utf16.getAddress()));
    return controller->getParamValueByString (id, characters.data(), normalised);
}

//==============================================================================
juce::String Watchdog::currentTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, so the name falls back to "a test".
    return info != nullptr ? juce::String (info->test_suite_name()) + "." + info->name() : juce::String ("a test");
}
