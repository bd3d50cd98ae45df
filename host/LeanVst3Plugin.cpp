/*
 * Hosts a VST3 module through its raw interfaces, with no JUCE hosting layer in between. load()
 * opens the module and takes the first audio-effect class the factory can instantiate. It
 * initialises that component, its audio processor and its edit controller, connects the two, and
 * starts processing on one stereo input and output bus. Instance owns those interface pointers and
 * a ProcessData that is wired once at load. process() then only points it at each block's channels
 * and the parameter changes queued by queueChange(), which are held in fixed-size ParameterChanges
 * storage. Parameter lookups and text conversions go straight to the controller, and state travels
 * through an in-memory IBStream. Teardown runs editor, then instance, then module.
 */
#include "LeanVst3Plugin.h"

#include "ModuleFactoryInfo.h"
#include "Vst3Module.h"
#include "Vst3Queries.h"
#include "Vst3RunLoop.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>

using namespace Steinberg;
using namespace Vst3Queries;

//==============================================================================
// A stream in memory: the plug-in writes its state into it, or reads a state from it.
namespace
{
    // addRef and release always return 1 and never delete, so a stream lives exactly as long as
    // its C++ scope: each one here is a local that outlives the single call it is handed to.
    class MemoryStream : public IBStream
    {
    public:
        MemoryStream() = default;
        explicit MemoryStream (const juce::MemoryBlock& content) : data (content) {}

        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override { return answerQuery<IBStream> (this, iid, object); }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            if (numBytes < 0)
                return kInvalidArgument;
            // Reads stop at the end of the data: with 10 bytes and the position at 8, a request
            // for 5 copies 2 and moves the position to 10. A read at the end still succeeds, with
            // 0 bytes read. The position never passes the size, because seek refuses such targets
            // and write grows the block first.
            const auto count = std::min (static_cast<size_t> (numBytes), data.getSize() - position);
            data.copyTo (buffer, static_cast<int> (position), count);
            position += count;
            if (numBytesRead != nullptr)
                *numBytesRead = static_cast<int32> (count);
            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            if (numBytes < 0)
                return kInvalidArgument;
            const auto count = static_cast<size_t> (numBytes);
            // Writing past the end grows the block so the bytes fit: 4 bytes written at position 2
            // of a 3-byte block resize it to 6.
            if (position + count > data.getSize())
                data.setSize (position + count);
            data.copyFrom (buffer, static_cast<int> (position), count);
            position += count;
            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;
            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
        {
            const auto size = static_cast<int64> (data.getSize());
            // Any mode other than set or current counts from the end. A target outside 0..size is
            // refused and the position stays put: with size 100 and position 40, seeking -50 from
            // the current position gives -10 and returns kResultFalse.
            const int64 base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? static_cast<int64> (position) : size);
            const int64 target = base + offset;
            if (target < 0 || target > size)
                return kResultFalse;
            position = static_cast<size_t> (target);
            if (result != nullptr)
                *result = target;
            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* where) override
        {
            if (where != nullptr)
                *where = static_cast<int64> (position);
            return kResultOk;
        }

        juce::MemoryBlock data;

    private:
        size_t position = 0;
    };
}

//==============================================================================
// One block's parameter changes in fixed storage: filling and reading them never allocates.
class LeanVst3Plugin::ParameterChanges : public Vst::IParameterChanges
{
public:
    // At most 64 distinct parameters per block and 16 points per parameter; past these limits
    // adding fails instead of allocating.
    static constexpr int maxQueues = 64;
    static constexpr int maxPoints = 16;

    // id and count are public so ParameterChanges can reset a slot when it reuses it; points at or
    // beyond count are stale and never read.
    class Queue : public Vst::IParamValueQueue
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override { return answerQuery<Vst::IParamValueQueue> (this, iid, object); }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return count; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= count)
                return kInvalidArgument;

            sampleOffset = points[static_cast<size_t> (index)].offset;
            value = points[static_cast<size_t> (index)].value;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
        {
            // Points stay in time order; a point at the time of the last one replaces it.
            if (count > 0 && points[static_cast<size_t> (count - 1)].offset == sampleOffset)
            {
                points[static_cast<size_t> (count - 1)].value = value;
                index = count - 1;
                return kResultTrue;
            }

            // Beyond the newest point, a point is refused when the queue is full or when it comes
            // before the last one. With points at offsets 0 and 32, adding one at 16 returns
            // kResultFalse and leaves index unset.
            if (count == maxPoints || (count > 0 && points[static_cast<size_t> (count - 1)].offset > sampleOffset))
                return kResultFalse;

            points[static_cast<size_t> (count)] = { sampleOffset, value };
            index = count++;
            return kResultTrue;
        }

        Vst::ParamID id = 0;
        int32 count = 0;

    private:
        struct Point
        {
            int32 offset;
            Vst::ParamValue value;
        };

        std::array<Point, maxPoints> points {};
    };

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override { return answerQuery<Vst::IParameterChanges> (this, iid, object); }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return used; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An index outside the used queues gives null rather than a stale slot.
        return index >= 0 && index < used ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    // A parameter already in this block gets its existing queue back, so a second change to the
    // same ID lands in the same queue. Otherwise the next slot is claimed, and its count is reset
    // because it may still hold points from an earlier block. Null once all 64 slots are taken.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < used; ++i)
        {
            if (queues[static_cast<size_t> (i)].id == id)
            {
                index = i;
                return &queues[static_cast<size_t> (i)];
            }
        }

        if (used == maxQueues)
            return nullptr;

        auto& queue = queues[static_cast<size_t> (used)];
        queue.id = id;
        queue.count = 0;
        index = used++;
        return &queue;
    }

    // Only the used count is reset; each slot's own count is reset when addParameterData hands it
    // out again.
    void clear() noexcept { used = 0; }

private:
    std::array<Queue, maxQueues> queues;
    int32 used = 0;
};

//==============================================================================
struct LeanVst3Plugin::Instance
{
    // Each pointer holds one reference that the destructor releases; all stay null until load()
    // fills them.
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    // active and processing record only what the plug-in accepted, so the destructor undoes
    // exactly that.
    bool active = false;
    bool processing = false;

    Setup setup;
    // The sample position of the next block; it advances only while the setup says the transport
    // is playing.
    int64_t position = 0;
    ParameterChanges inputChanges, outputChanges;
    Vst::ProcessContext context {};
    // The bus buffers point into these arrays, so their addresses must not move; the Instance sits
    // on the heap behind a unique_ptr, which keeps them fixed.
    std::array<float*, 2> inputChannels {}, outputChannels {};
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    Vst::ProcessData data {};

    // Teardown runs in the reverse order of load(): stop processing, deactivate, disconnect both
    // ways, then terminate and release the controller before the component. Every step is guarded,
    // so an instance that a failed load() left half-built undoes only what it got.
    ~Instance()
    {
        if (processing)
            processor->setProcessing (false);
        if (active)
            component->setActive (false);

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
        releaseAndClear (componentConnection);
        releaseAndClear (controllerConnection);

        if (controller != nullptr)
            controller->terminate();
        releaseAndClear (controller);
        releaseAndClear (processor);

        if (component != nullptr)
            component->terminate();
        releaseAndClear (component);
    }

    // The musical position of the block about to run.
    void updateContext()
    {
        // Samples to quarter notes: 88200 samples at 44100 Hz and 120 bpm are 2 seconds times 2
        // beats per second, which is 4.0. The bar start is then floor(4.0 / 4) * 4 = 4.0, while
        // 3.5 quarter notes give 0.
        const double quarterNotes = static_cast<double> (position) / setup.sampleRate * setup.tempo / 60.0;
        context.state = (setup.playing ? Vst::ProcessContext::kPlaying : 0u) | Vst::ProcessContext::kTempoValid
                      | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid
                      | Vst::ProcessContext::kBarPositionValid | Vst::ProcessContext::kContTimeValid;
        context.sampleRate = setup.sampleRate;
        context.projectTimeSamples = position;
        context.continousTimeSamples = position;
        context.projectTimeMusic = quarterNotes;
        // Bars are four quarter notes long, matching the fixed 4/4 signature set below.
        context.barPositionMusic = std::floor (quarterNotes / 4.0) * 4.0;
        context.tempo = setup.tempo;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
    }
};

//==============================================================================
// The controller's view in a window of the host's, with the host's run loop.
struct LeanVst3Plugin::Editor
{
    HostRunLoop loop;
    // The frame is built from loop, which is declared first, so the loop exists before the frame
    // and is destroyed after it.
    HostPlugFrame frame { loop };
    IPlugView* view = nullptr;
    bool attached = false;
    Display* display = nullptr;
    Window window = 0;

    // The view is detached and released before the X window it was embedded in is destroyed;
    // removed() is called only when attached() had succeeded.
    ~Editor()
    {
        if (attached)
            view->removed();
        if (view != nullptr)
            view->setFrame (nullptr);
        releaseAndClear (view);

        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }
};

//==============================================================================
LeanVst3Plugin::LeanVst3Plugin() : instance (std::make_unique<Instance>()) {}

LeanVst3Plugin::~LeanVst3Plugin()
{
    unloadModule();
}

void LeanVst3Plugin::releaseInstance()
{
    // The view goes before the controller that made it, the instance before the module whose code
    // it runs.
    editor.reset();
    instance.reset();
}

void LeanVst3Plugin::unloadModule()
{
    releaseInstance();
    module.reset();
}

// Any open editor is closed first. The new one is built in a local, so on any failure its
// destructor releases the view and closes the display, and editor stays empty. Only a fully
// attached editor is kept. load() must have succeeded, since the controller is used directly.
bool LeanVst3Plugin::openEditor()
{
    closeEditor();

    auto opened = std::make_unique<Editor>();
    opened->view = instance->controller->createView (Vst::ViewType::kEditor);
    if (opened->view == nullptr)
        return false;

    opened->display = XOpenDisplay (nullptr);
    if (opened->display == nullptr)
        return false;

    // A 900 by 330 window on the root window, mapped and synced so it exists on the X server
    // before the view embeds in it.
    opened->window = XCreateSimpleWindow (opened->display, DefaultRootWindow (opened->display), 0, 0, 900, 330, 0, 0, 0);
    XMapWindow (opened->display, opened->window);
    XSync (opened->display, False);

    opened->view->setFrame (&opened->frame);
    // The X window ID travels as the parent pointer, as the X11 embed platform type expects.
    opened->attached = opened->view->attached (reinterpret_cast<void*> (opened->window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    if (! opened->attached)
        return false;

    editor = std::move (opened);
    return true;
}

void LeanVst3Plugin::closeEditor()
{
    editor.reset();
}

// False when no editor is open; otherwise the result of the loop's own wait.
bool LeanVst3Plugin::runEditorLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return editor != nullptr && editor->loop.runUntil (condition, timeoutMs);
}

std::unique_ptr<LeanVst3Plugin> LeanVst3Plugin::load (const juce::File& bundle, const Setup& setup, juce::String& error)
{
    std::unique_ptr<LeanVst3Plugin> plugin (new LeanVst3Plugin());
    auto& instance = *plugin->instance;
    instance.setup = setup;

    // When no module opens, null is returned, with error as Vst3Module::open left it.
    plugin->module = Vst3Module::open (ModuleFactoryInfo::findLibrary (bundle), error);
    if (plugin->module == nullptr)
        return nullptr;

    auto& factory = plugin->module->factory();

    // Classes of other categories, such as the controller class, are skipped; the loop stops at
    // the first component that is created.
    for (int32 i = 0; i < factory.countClasses() && instance.component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory.getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* object = nullptr;
        if (factory.createInstance (info.cid, Vst::IComponent::iid, &object) == kResultOk)
            instance.component = static_cast<Vst::IComponent*> (object);
    }

    // The component is initialised with no host context.
    if (instance.component == nullptr || instance.component->initialize (nullptr) != kResultOk)
    {
        error = "no audio effect could be created";
        return nullptr;
    }

    instance.processor = queryFrom<Vst::IAudioProcessor> (instance.component);
    if (instance.processor == nullptr)
    {
        error = "the component is no audio processor";
        return nullptr;
    }

    // The controller, connected to the component directly (a DAW may put a proxy between them).
    TUID controllerId {};
    void* object = nullptr;
    if (instance.component->getControllerClassId (controllerId) == kResultOk
        && factory.createInstance (controllerId, Vst::IEditController::iid, &object) == kResultOk)
        instance.controller = static_cast<Vst::IEditController*> (object);

    if (instance.controller == nullptr || instance.controller->initialize (nullptr) != kResultOk)
    {
        error = "no edit controller could be created";
        return nullptr;
    }

    instance.componentConnection = queryFrom<Vst::IConnectionPoint> (instance.component);
    instance.controllerConnection = queryFrom<Vst::IConnectionPoint> (instance.controller);
    if (instance.componentConnection != nullptr && instance.controllerConnection != nullptr)
    {
        instance.componentConnection->connect (instance.controllerConnection);
        instance.controllerConnection->connect (instance.componentConnection);
    }

    // Realtime mode with 32-bit float samples, at the setup's block size and rate.
    Vst::ProcessSetup processSetup { Vst::kRealtime, Vst::kSample32, setup.maxBlockSize, setup.sampleRate };
    if (instance.processor->setupProcessing (processSetup) != kResultOk)
    {
        error = "setupProcessing refused";
        return nullptr;
    }

    // The first audio input and output buses are activated before setActive. setProcessing is
    // asked only once activation succeeded.
    instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    instance.active = instance.component->setActive (true) == kResultOk;
    instance.processing = instance.active && instance.processor->setProcessing (true) == kResultOk;
    if (! instance.processing)
    {
        error = "activation refused";
        return nullptr;
    }

    // The block's description stays in place; process() points it at each block's channels.
    instance.inputBus.numChannels = 2;
    // Two channel pointers per bus, fixed in place; process() rewrites the pointers themselves for
    // each block.
    instance.inputBus.channelBuffers32 = instance.inputChannels.data();
    instance.outputBus.numChannels = 2;
    instance.outputBus.channelBuffers32 = instance.outputChannels.data();
    instance.data.processMode = Vst::kRealtime;
    instance.data.symbolicSampleSize = Vst::kSample32;
    instance.data.numInputs = 1;
    instance.data.numOutputs = 1;
    instance.data.inputs = &instance.inputBus;
    instance.data.outputs = &instance.outputBus;
    instance.data.inputParameterChanges = &instance.inputChanges;
    instance.data.outputParameterChanges = &instance.outputChanges;
    instance.data.processContext = &instance.context;

    return plugin;
}

// Linear scan for the first parameter whose title matches exactly; entries the controller cannot
// describe are skipped, and no match gives none.
std::optional<uint32_t> LeanVst3Plugin::findParameter (const juce::String& title) const
{
    auto* controller = instance->controller;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;

        // The title is UTF-16 and is turned into a juce::String for the comparison.
        if (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
            return info.id;
    }

    return std::nullopt;
}

std::optional<double> LeanVst3Plugin::normalisedForPlain (uint32_t id, double plainValue) const
{
    // The plain value is written as text with six decimal places and read back by the plug-in like
    // typed text, so its own parsing and clamping decide the result.
    return normalisedForText (id, juce::String (plainValue, 6));
}

std::optional<double> LeanVst3Plugin::normalisedForText (uint32_t id, const juce::String& text) const
{
    // The whole text, however long, with its closing zero.
    const auto utf16 = text.toUTF16();
    // The unit count includes the terminator, so "12 dB" becomes 6 UTF-16 units.
    const auto units = utf16.sizeInBytes() / sizeof (*utf16.getAddress());
    std::vector<Vst::TChar> characters (utf16.getAddress(), utf16.getAddress() + units);

    Vst::ParamValue normalised = 0.0;
    // Any answer other than kResultOk, including a refused text, gives none.
    if (instance->controller->getParamValueByString (id, characters.data(), normalised) != kResultOk)
        return std::nullopt;
    return normalised;
}

// The change goes in at offset 0 of the next block, so a second call for the same ID before
// process() replaces the first value. False when the block already holds 64 parameters.
bool LeanVst3Plugin::queueChange (uint32_t id, double normalised)
{
    int32 index = 0;
    auto* queue = instance->inputChanges.addParameterData (id, index);
    return queue != nullptr && queue->addPoint (0, normalised, index) == kResultTrue;
}

bool LeanVst3Plugin::process (const float* const* input, float* const* output, int numSamples)
{
    auto& i = *instance;
    // A block longer than the prepared maximum is refused without reaching the plug-in. Exactly
    // two channels are read from each of input and output.
    if (numSamples > i.setup.maxBlockSize)
        return false;

    for (size_t c = 0; c < 2; ++c)
    {
        i.inputChannels[c] = const_cast<float*> (input[c]);
        i.outputChannels[c] = output[c];
    }

    i.updateContext();
    i.data.numSamples = numSamples;
    // Output changes are cleared before the call so the plug-in writes into an empty list. Input
    // changes are cleared after it, so each queued change is delivered exactly once.
    i.outputChanges.clear();

    const bool processed = i.processor->process (i.data) == kResultOk;
    i.inputChanges.clear();

    // The position advances whenever the transport plays, even when the plug-in refused the block.
    if (i.setup.playing)
        i.position += numSamples;
    return processed;
}

int64_t LeanVst3Plugin::samplePosition() const noexcept
{
    return instance->position;
}

// The new position takes effect in the context of the next process() call.
void LeanVst3Plugin::setSamplePosition (int64_t position) noexcept
{
    instance->position = position;
}

// The flag changes only when the plug-in accepts, so the destructor calls setProcessing(false)
// only after an accepted true.
bool LeanVst3Plugin::setProcessing (bool shouldProcess)
{
    auto& i = *instance;
    if (i.processor->setProcessing (shouldProcess ? 1 : 0) != kResultOk)
        return false;

    i.processing = shouldProcess;
    return true;
}

// An empty block when the component refuses to write its state.
juce::MemoryBlock LeanVst3Plugin::getState()
{
    MemoryStream stream;
    if (instance->component->getState (&stream) != kResultOk)
        return {};
    return std::move (stream.data);
}

// Unknown IDs give none instead of whatever getParamNormalized would answer for them.
std::optional<double> LeanVst3Plugin::controllerValue (uint32_t id) const
{
    if (! findParameterIndex (id))
        return std::nullopt;
    return instance->controller->getParamNormalized (id);
}

bool LeanVst3Plugin::setControllerValue (uint32_t id, double normalised)
{
    return findParameterIndex (id) && instance->controller->setParamNormalized (id, normalised) == kResultOk;
}

// The state is written into one stream and copied into a fresh one, because the first stream's
// position sits at its end after writing. False only when the component refuses getState.
bool LeanVst3Plugin::updateControllerFromComponent()
{
    MemoryStream component;
    if (instance->component->getState (&component) != kResultOk)
        return false;

    // Controllers built on the SDK's base class may answer kNotImplemented after taking the
    // values (JUCE's does): hosts do not look at the answer, and neither does this.
    MemoryStream stream (component.data);
    instance->controller->setComponentState (&stream);
    return true;
}

// Linear scan over the controller's parameters; the first whose ID matches gives its index.
std::optional<int> LeanVst3Plugin::findParameterIndex (uint32_t id) const
{
    auto* controller = instance->controller;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && info.id == id)
            return i;
    }

    return std::nullopt;
}
