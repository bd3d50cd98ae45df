#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs a component's timer only while the component is on screen: hiding the component or any of
// its parents, or taking its window off the desktop (the editor closing), stops the timer, and
// showing it again restarts it, so an animation nobody can see costs nothing. Declare it after
// the timer it drives.
class TimerWhileShowing final : private juce::ComponentMovementWatcher
{
public:
    TimerWhileShowing (juce::Component& watched, juce::Timer& timer, int periodMilliseconds);
    ~TimerWhileShowing() override;

    // For the timer's callback to ask first: true while the component is in a window. JUCE gives
    // no notice when a window leaves the desktop, so the first tick after that stops the timer
    // (putting the window back starts it again).
    bool inWindow();

    // Called on the message thread whenever the timer starts again after a pause.
    std::function<void()> onRestart;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

    // Starts or stops the timer to match whether the component is showing now.
    void follow();

    juce::Component& watched;
    juce::Timer& timer;
    const int period;

    JUCE_DECLARE_NON_COPYABLE (TimerWhileShowing)
};
