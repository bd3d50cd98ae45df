#pragma once

#include "controls/HostParameter.h"
#include "controls/PeakMeterContainer.h"
#include "controls/UIContainer.h"

#include "engine/flanger/FlangerParameterList.h"
#include "engine/flanger/FlangerProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace juce
{
    // JUCE's own message pump step (juce_events); returns false once nothing is pending.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

    // Rectangles in failure messages as "x y width height".
    inline void PrintTo (const Rectangle<int>& rectangle, std::ostream* os)
    {
        *os << rectangle.toString();
    }
}

// Runs the messages already posted to the message thread (asynchronous attachment updates).
inline void drainMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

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
        auto& c = *control;

        if constexpr (std::is_base_of_v<PeakMeterContainer, Control>)
            c.meterLookup = kernelMeters();

        c.attach (processor.valueTreeState);
        c.delegate = &delegate;
        parent.addAndMakeVisible (c);
        c.setBounds (bounds);
        controls.push_back (std::move (control));
        return c;
    }

    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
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

    FlangerProcessor processor;
    juce::Component parent;
    RecordingDelegate delegate;
    std::vector<std::unique_ptr<UIContainer>> controls;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Renders a component over the editor's background into the build tree's gallery (name.png), for a
// person to look at.
inline void writeGalleryPng (juce::Component& component, const juce::String& name)
{
    const juce::File folder (KOVRIN_GALLERY_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1e1e1e));
        component.paintEntireComponent (g, false);
    }

    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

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
