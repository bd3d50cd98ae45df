#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <functional>
#include <mutex>
#include <vector>

// A DAW's user-interface thread as a module's editor sees it on Linux: the run loop it hands its
// file descriptors to (IRunLoop). The thread that runs it calls the plug-in's handlers whenever a
// descriptor has data, as a host's event loop does. Free of JUCE, so a program that links the
// plug-in's own JUCE can use it too.
class HostRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    // Owned by the host: references are counted only to be polite.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

    // Waits on the registered descriptors and calls their handlers until done() holds; false when
    // it still does not after timeoutMs.
    bool runUntil (const std::function<bool()>& done, int timeoutMs);

    size_t numDescriptors() const;

private:
    struct Registration
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };

    mutable std::mutex lock;
    std::vector<Registration> registrations;
};

// The host's frame around a view: it offers the run loop and grants every size the view asks.
class HostPlugFrame : public Steinberg::IPlugFrame
{
public:
    explicit HostPlugFrame (HostRunLoop& runLoop) : loop (runLoop) {}
    virtual ~HostPlugFrame() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* resized, Steinberg::ViewRect* newSize) override;

private:
    HostRunLoop& loop;
};
