#include "HostedEditor.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace juce
{
    // JUCE's own message pump step (juce_events); returns false once nothing is pending.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The host's window: a plain desktop window the size of the view it holds.
class HostedEditor::Window : public juce::Component,
                             private juce::ComponentListener
{
public:
    explicit Window (juce::AudioProcessorEditor& viewToHold) : view (viewToHold)
    {
        setOpaque (true);
        setSize (view.getWidth(), view.getHeight());
        addAndMakeVisible (view);
        view.addComponentListener (this);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~Window() override
    {
        view.removeComponentListener (this);
        removeChildComponent (&view);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
    }

private:
    // The view may resize itself (its own corner resizer); the window follows.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (view.getWidth(), view.getHeight());
    }

    juce::AudioProcessorEditor& view;
};

std::unique_ptr<HostedEditor> HostedEditor::open (juce::AudioPluginInstance& instance)
{
    // Asking hasEditor() first would make JUCE create and destroy a whole view just to answer.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    std::unique_ptr<HostedEditor> hosted (new HostedEditor (std::move (editor)));
    dispatchPendingMessages();
    return hosted;
}

HostedEditor::HostedEditor (std::unique_ptr<juce::AudioProcessorEditor> hostedEditor)
    : editor (std::move (hostedEditor)),
      window (std::make_unique<Window> (*editor))
{
}

HostedEditor::~HostedEditor()
{
    window.reset();
    editor.reset();
    dispatchPendingMessages();
}

juce::Rectangle<int> HostedEditor::getSize() const
{
    return editor->getLocalBounds();
}

juce::Rectangle<int> HostedEditor::requestSize (int width, int height)
{
    editor->setSize (width, height);
    dispatchPendingMessages();
    return getSize();
}

void HostedEditor::dispatchPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void HostedEditor::runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (10);
    }
}

bool HostedEditor::runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

bool HostedEditor::click (juce::Point<int> position)
{
    // A connection of our own: the events the server makes of these reach the view's connection.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool hasTestExtension = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != False;

    if (hasTestExtension)
    {
        const auto scale = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
        const auto onScreen = (editor->localPointToGlobal (position).toDouble() * scale).roundToInt();

        // Each step goes to the server and is handled before the next, as a hand makes them.
        const auto step = [display] (auto&& makeEvent)
        {
            makeEvent();
            XSync (display, False);
            dispatchPendingMessages();
        };

        step ([&] { XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime); });
        step ([&] { XTestFakeButtonEvent (display, 1, True, CurrentTime); });
        step ([&] { XTestFakeButtonEvent (display, 1, False, CurrentTime); });
    }

    XCloseDisplay (display);
    return hasTestExtension;
}
