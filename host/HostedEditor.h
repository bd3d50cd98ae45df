#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// A plug-in's editor opened the way a DAW opens it: JUCE's VST3 hosting asks the module for its
// view (IPlugView) and embeds it in a window on the desktop. Sizes are the view's: JUCE's host
// window asks the view (canResize, checkSizeConstraint) whenever the host resizes it.
// Open, resize and close on the message thread.
class HostedEditor
{
public:
    // Null when the plug-in has no editor.
    static std::unique_ptr<HostedEditor> open (juce::AudioPluginInstance& instance);

    ~HostedEditor();

    // The view's size as the host shows it.
    juce::Rectangle<int> getSize() const;

    // Resizes the host window as a user dragging its corner would, and returns the size the view
    // accepted (or the size it kept when it cannot resize).
    juce::Rectangle<int> requestSize (int width, int height);

    // Runs the host's message loop until nothing is pending: the view's own messages and timers
    // arrive through the host's run loop.
    static void dispatchPendingMessages();

    // Runs the host's message loop for this long, for a person to look at the window.
    static void runMessageLoopFor (int milliseconds);

    // Runs the host's message loop until the condition holds; false when it still does not after
    // this many milliseconds. The view handles its events (a click, its timers) in that loop.
    static bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    // Clicks the view at this point (the view's own coordinates) with the left button, as a user's
    // mouse does: the pointer moves there, presses and releases through the X server's test
    // extension, and the view gets the events the server makes of them. Runs the host's message
    // loop while doing so. False when the display has no test extension.
    bool click (juce::Point<int> position);

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }

private:
    class Window;

    HostedEditor (std::unique_ptr<juce::AudioProcessorEditor> editor);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Window> window;
};
