// The paint cost of one frame of each animated view at its design size, as JUCE's software
// renderer draws it into the editor's image. Each view repaints at its frame rate while it shows,
// and a user may run several instances at once, so this cost times the frame rate is the share of
// the message thread that each visible view takes.

#include "controls/views/DustmillViewContainer.h"
#include "controls/views/GlowmothViewContainer.h"
#include "controls/views/MultiOscilloscopeContainer.h"

#include "engine/dsp/Parameter.h"

#include <benchmark/benchmark.h>

#include <memory>

// Under callgrind (--collect-atstart=no) only the timed frames are counted, so the instructions per
// frame are the stable figure on a shared machine; elsewhere the marks cost nothing.
#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
 #define KOVRIN_COUNT_INSTRUCTIONS() CALLGRIND_TOGGLE_COLLECT
#else
 #define KOVRIN_COUNT_INSTRUCTIONS()
#endif

namespace
{
    // The editor's page: the views take their title heights from it.
    constexpr int pageWidth = 900;
    constexpr int pageHeight = 420;

    // The page the views sit on (off screen: their timers stay stopped).
    juce::Component& page()
    {
        static juce::Component component;
        component.setSize (pageWidth, pageHeight);
        return component;
    }

    void paintFrame (juce::Image& image, juce::Component& view, juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        view.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    // Paints the view's frame (children included) into an image of its size, once per iteration,
    // and reports the cost per frame with the frames per second it runs at: the whole frame, or
    // only the area a frame of the animation asks to repaint. A first frame outside the timing
    // makes the fonts and cached images that later frames reuse.
    void paintFrames (benchmark::State& state, juce::Component& view, int framePeriodMilliseconds, juce::Rectangle<int> area = {})
    {
        if (area.isEmpty())
            area = view.getLocalBounds();

        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        paintFrame (image, view, view.getLocalBounds());

        for (auto _ : state)
        {
            KOVRIN_COUNT_INSTRUCTIONS();
            paintFrame (image, view, area);
            KOVRIN_COUNT_INSTRUCTIONS();
        }

        state.counters["pixels"] = static_cast<double> (area.getWidth()) * area.getHeight();

        state.counters["frames_per_second"] = 1000.0 / framePeriodMilliseconds;
    }

    Parameter viewParameter (int index, const char* id)
    {
        Parameter parameter (index);
        parameter.setUpMeter (id);
        parameter.meterValueCount = 4;
        return parameter;
    }

    void multiOscilloscope (benchmark::State& state)
    {
        auto parameter = viewParameter (0, "Scope");
        MultiOscilloscopeContainer view (&parameter, "Scope");
        page().addAndMakeVisible (view);
        view.setBounds (0, 0, 400, 160);
        view.curves->advance (700);

        paintFrames (state, view, view.curves->framePeriod());
        page().removeChildComponent (&view);
    }

    void dustmillView (benchmark::State& state)
    {
        auto parameter = viewParameter (0, "Grains");
        DustmillViewContainer view (&parameter, "Grains");
        page().addAndMakeVisible (view);
        view.setBounds (0, 0, 400, 273);

        // A busy cloud: as many grains as the range asks for, spread through the view.
        juce::Random random (3);
        for (int i = 0; i < state.range (0); ++i)
        {
            Grain grain;
            grain.depth = random.nextFloat() * 60000.0f;
            grain.length = 2000.0f + random.nextFloat() * 20000.0f;
            grain.lateral = (random.nextFloat() - 0.5f) * 40.0f;
            grain.height = random.nextFloat();
            grain.colourIndex = i % 4;
            grain.size = 0.5f + random.nextFloat();
            grain.progress = random.nextFloat();
            grain.fadeSharpness = random.nextFloat() * 2.0f;
            view.grainsView->grains.push_back (grain);
        }

        paintFrames (state, view, view.grainsView->framePeriod());
        page().removeChildComponent (&view);
    }

    void glowmothView (benchmark::State& state)
    {
        auto parameter = viewParameter (0, "Moth");

        // Wings half open and both read-outs showing, as the view's timer leaves them.
        GlowmothViewContainer view (&parameter, "Moth");
        page().addAndMakeVisible (view);
        view.lastWingValues = { 0.15f, 0.45f };
        view.setBounds (0, 0, 400, 300);
        view.leftReadout->setText (noteText (446.3f), juce::dontSendNotification);
        view.rightReadout->setText (noteText (97.2f), juce::dontSendNotification);

        // Range 0: the whole frame. Range 1: a frame of the animation, the fore wings closing from
        // 0.15 to 0.2, which repaints where those wings were and where they are now.
        juce::Rectangle<int> area;
        if (state.range (0) == 1)
        {
            const auto foreWings = [&view] { return view.wings[0]->getBounds().getUnion (view.wings[1]->getBounds()); };
            area = foreWings();
            view.lastWingValues = { 0.2f, 0.45f };
            view.resized();
            area = area.getUnion (foreWings());
        }

        paintFrames (state, view, GlowmothViewContainer::framePeriod, area);
        page().removeChildComponent (&view);
    }
}

BENCHMARK (multiOscilloscope)->Unit (benchmark::kMicrosecond);
BENCHMARK (dustmillView)->Arg (0)->Arg (24)->Arg (96)->Unit (benchmark::kMicrosecond);
BENCHMARK (glowmothView)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
