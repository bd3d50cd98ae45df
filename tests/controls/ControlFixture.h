#pragma once

#include "Gallery.h"
#include "HostRecorder.h"

#include "controls/binding/HostParameter.h"
#include "controls/views/PeakMeterContainer.h"
#include "controls/UIContainer.h"

#include "engine/dsp/flanger/FlangerParameterList.h"
#include "engine/flanger/FlangerProcessor.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace juce
{
    // Rectangles in failure messages as "x y width height".
    inline void PrintTo (const Rectangle<int>& rectangle, std::ostream* os)
    {
        *os << rectangle.toString();
    }
}

// Another thread that keeps setting every host parameter of a processor to random values (and
// does whatever else the test adds to each pass), as host automation does on the audio thread,
// until it is destroyed.
class ParameterStorm
{
public:
    explicit ParameterStorm (juce::AudioProcessor& processor, std::function<void (juce::Random&)> alsoEachPass = {})
        : thread ([this, &processor, alsoEachPass]
          {
              juce::Random random (7);
              auto& parameters = processor.getParameters();

              while (running.load())
              {
                  for (auto* p : parameters)
                      p->setValueNotifyingHost (random.nextFloat());

                  if (alsoEachPass)
                      alsoEachPass (random);
              }
          })
    {
    }

    ~ParameterStorm()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

// Records what a control hands to the editor on a right click.
struct RecordingDelegate : UIContainerDelegate
{
    void showControlEditor (std::vector<ControlEditorEntry> entries) override
    {
        calls.push_back (std::move (entries));
    }

    std::vector<std::vector<ControlEditorEntry>> calls;
};

// A real flanger processor and a window of known size on the (virtual) desktop; controls are
// built for the processor's parameters, attached to its tree and placed in the window.
class ControlFixture : public ::testing::Test
{
protected:
    static constexpr int parentWidth = 600;
    static constexpr int parentHeight = 420;

    ControlFixture()
    {
        parent.setSize (parentWidth, parentHeight);
        parent.setOpaque (true);
        parent.addToDesktop (0);
        parent.setVisible (true);
    }

    ~ControlFixture() override
    {
        parent.removeAllChildren();
        parent.removeFromDesktop();
    }

    Parameter* parameter (int index) const
    {
        return processor.getKernel().getParameters()[static_cast<size_t> (index)].get();
    }

    HostParameter* host (int index)
    {
        return findHostParameter (processor.valueTreeState, juce::String (parameter (index)->id));
    }

    float plainValue (int index)
    {
        auto* p = host (index);
        return p->convertFrom0to1 (p->getValue());
    }

    void setPlainValue (int index, float value)
    {
        auto* p = host (index);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // The kernel's meter lookup, as the editor hands it to the meters it builds.
    MeterBufferLookup kernelMeters()
    {
        return [this] (int index) { return processor.getKernel().meterBuffer (index); };
    }

    // Attaches the control, gives it the recording delegate and places it in the window.
    template <typename Control>
    Control& place (std::unique_ptr<Control> control, juce::Rectangle<int> bounds)
    {
        if constexpr (std::is_base_of_v<PeakMeterContainer, Control>)
            control->meterLookup = kernelMeters();

        return place (std::move (control), bounds, processor.valueTreeState);
    }

    // The same for a control of another tree than the flanger's.
    template <typename Control>
    Control& place (std::unique_ptr<Control> control, juce::Rectangle<int> bounds, juce::AudioProcessorValueTreeState& tree)
    {
        auto& c = *control;
        c.attach (tree);
        c.delegate = &delegate;
        parent.addAndMakeVisible (c);
        c.setBounds (bounds);
        controls.push_back (std::move (control));
        return c;
    }

    // Removes a placed control from the window and destroys it.
    void destroy (UIContainer& control)
    {
        parent.removeChildComponent (&control);
        controls.erase (std::find_if (controls.begin(), controls.end(), [&control] (auto& c) { return c.get() == &control; }));
    }

    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    static juce::Colour pixel (juce::Component& component, int x, int y)
    {
        return snapshot (component).getPixelAt (x, y);
    }

    // What a storm does to each control of a round: attached to the tree and placed, then ticked
    // (its timer and pending update, and whatever the test adds) and painted, a few times.
    void exercise (std::vector<std::unique_ptr<UIContainer>>& built, juce::AudioProcessorValueTreeState& tree,
                   juce::Rectangle<int> bounds, int ticks = 1, std::function<void (UIContainer&)> alsoEachTick = {})
    {
        for (auto& control : built)
        {
            control->attach (tree);
            parent.addAndMakeVisible (*control);
            control->setBounds (bounds);
        }

        for (int tick = 0; tick < ticks; ++tick)
        {
            for (auto& control : built)
            {
                if (auto* timer = dynamic_cast<juce::Timer*> (control.get()))
                    timer->timerCallback();

                control->applyPendingUpdate();

                if (alsoEachTick)
                    alsoEachTick (*control);

                snapshot (*control);
            }
        }
    }

    // Paints the component as the window would and returns the picture.
    static juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    // Mouse events through the window's peer, as the windowing system would deliver them.
    void mouse (juce::Component& target, juce::Point<int> local, juce::ModifierKeys mods)
    {
        auto* peer = parent.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto position = parent.getLocalPoint (&target, local).toFloat();
        eventTime += 1000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
    }

    void press (juce::Component& target, juce::Point<int> local, bool right = false)
    {
        mouse (target, local, {});
        mouse (target, local, juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    void drag (juce::Component& target, juce::Point<int> local, bool right = false)
    {
        mouse (target, local, juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Component& target, juce::Point<int> local)
    {
        mouse (target, local, {});
    }

    void click (juce::Component& target, juce::Point<int> local, bool right = false)
    {
        press (target, local, right);
        release (target, local);
    }

    // A press and release of one mouse button: juce::ModifierKeys::leftButtonModifier,
    // rightButtonModifier or middleButtonModifier.
    void clickWith (juce::Component& target, juce::Point<int> local, juce::ModifierKeys::Flags button)
    {
        mouse (target, local, {});
        mouse (target, local, juce::ModifierKeys (button));
        release (target, local);
    }

    FlangerProcessor processor;
    juce::Component parent;
    RecordingDelegate delegate;
    std::vector<std::unique_ptr<UIContainer>> controls;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Colour channels compared with a little tolerance for anti-aliasing and gradient rounding.
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not near "
                                         << expected.toDisplayString (true);
}
