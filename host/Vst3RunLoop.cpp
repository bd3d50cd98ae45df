/*
 * Implements the Linux run loop and plug frame that a host hands to a plug-in editor. The plug-in
 * registers handlers with file descriptors through IRunLoop, which it can also reach by querying
 * the frame. runUntil then polls those descriptors on the calling thread and calls onFDIsSet for
 * each one that is readable. A mutex guards the registration list, so handlers may register or
 * unregister from another thread or from inside a callback.
 */
#include "Vst3RunLoop.h"

#include "Vst3Queries.h"

#include <algorithm>
#include <chrono>

#include <poll.h>

using namespace Steinberg;
using namespace Vst3Queries;

tresult PLUGIN_API HostRunLoop::queryInterface (const TUID iid, void** object)
{
    return answerQuery<Linux::IRunLoop> (this, iid, object);
}

tresult PLUGIN_API HostRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    const std::lock_guard<std::mutex> guard (lock);
    // Duplicates are kept, and one handler may watch several descriptors.
    registrations.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Drops every descriptor registered for this handler, not just one.
    registrations.erase (std::remove_if (registrations.begin(), registrations.end(),
                                         [handler] (const Registration& r) { return r.handler == handler; }),
                         registrations.end());
    return kResultTrue;
}

// JUCE's client registers no timers with the host; a host that offers none is allowed.
tresult PLUGIN_API HostRunLoop::registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) { return kNotImplemented; }
tresult PLUGIN_API HostRunLoop::unregisterTimer (Linux::ITimerHandler*) { return kNotImplemented; }

size_t HostRunLoop::numDescriptors() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return registrations.size();
}

bool HostRunLoop::runUntil (const std::function<bool()>& done, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // done() is checked before the deadline on each pass, so it is asked at least once even with a
    // timeout of 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        if (done())
            return true;

        // Rounded up, so a deadline 0.4 ms away waits 1 ms instead of spinning with a zero poll
        // timeout.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count();
        if (remaining <= 0)
            return false;

        std::vector<Registration> current;
        {
            const std::lock_guard<std::mutex> guard (lock);
            // Copied under the lock so handlers can change registrations while being called
            // without the lock held and without the list shifting under the loop.
            current = registrations;
        }

        std::vector<pollfd> descriptors;
        for (const auto& r : current)
            descriptors.push_back ({ r.fd, POLLIN, 0 });

        // With no descriptors poll just sleeps for the remaining time; a timeout or an interrupted
        // poll goes back to check done() and the deadline.
        if (::poll (descriptors.data(), descriptors.size(), static_cast<int> (remaining)) <= 0)
            continue;

        for (size_t i = 0; i < current.size(); ++i)
        {
            if (descriptors[i].revents == 0)
                continue;

            // A handler called before may have changed the registrations.
            bool stillRegistered = false;
            {
                const std::lock_guard<std::mutex> guard (lock);
                for (const auto& r : registrations)
                    stillRegistered = stillRegistered || (r.handler == current[i].handler && r.fd == current[i].fd);
            }

            if (stillRegistered)
                current[i].handler->onFDIsSet (current[i].fd);
        }
    }
}

//==============================================================================
tresult PLUGIN_API HostPlugFrame::queryInterface (const TUID iid, void** object)
{
    // The plug-in asks the frame for the run loop, so the frame answers that query with the loop
    // object.
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
    {
        *object = &loop;
        return kResultOk;
    }

    return answerQuery<IPlugFrame> (this, iid, object);
}

tresult PLUGIN_API HostPlugFrame::resizeView (IPlugView* resized, ViewRect* newSize)
{
    if (resized == nullptr || newSize == nullptr)
        return kInvalidArgument;

    // Every request is granted by passing the asked-for size straight back to the view.
    return resized->onSize (newSize);
}
