/*
 * Checks that the oscilloscope, grains and moth views run their frame timers only while they are
 * really showing. Each case attaches a view to the product tree and adds it to a section in the
 * fixture's parent window. It then hides and shows the view and the section, takes the window off
 * the desktop and back, and finally removes the view. Two lambdas per case hide how each view
 * keeps its timer: the first two through a child, the moth on itself.
 */
#include "ViewFixture.h"

#include "controls/views/DustmillViewContainer.h"
#include "controls/views/GlowmothViewContainer.h"
#include "controls/views/MultiOscilloscopeContainer.h"

#include <functional>

using VP = ViewParameter::Index;

// The animated views run their timers only while they are on screen: hiding the view, a parent of
// it or taking the window off the desktop (the editor closing) stops them; showing them again
// restarts them.
TEST_F (ViewFixture, AnimatedViewsRunTheirTimersOnlyWhileShowing)
{
    juce::Component section;
    parent.addAndMakeVisible (section);
    section.setBounds (0, 0, 600, 420);

    auto scope = std::make_unique<MultiOscilloscopeContainer> (productParameter (VP::mix), "Scope");
    auto dust = std::make_unique<DustmillViewContainer> (productParameter (VP::mix), "Dust");
    auto moth = std::make_unique<GlowmothViewContainer> (productParameter (VP::glowMeter), "Moth");
    // The moth reads its meter through this lookup, so it is set before the view is ever shown.
    moth->meterLookup = productMeters();

    const struct
    {
        const char* what;
        UIContainer* view;
        std::function<bool()> running;
        std::function<void()> tick;
    } cases[] = {
        { "oscilloscope", scope.get(), [&] { return scope->curves->isAnimating(); }, [&] { scope->curves->advanceFrame(); } },
        { "grains", dust.get(), [&] { return dust->grainsView->isAnimating(); }, [&] { dust->grainsView->advanceFrame(); } },
        { "moth", moth.get(), [&] { return moth->isTimerRunning(); }, [&] { moth->timerCallback(); } },
    };

    for (const auto& k : cases)
    {
        EXPECT_FALSE (k.running()) << k.what << ": not yet on screen";

        k.view->attach (product.valueTreeState);
        section.addAndMakeVisible (*k.view);
        k.view->setBounds (10, 10, 300, 200);
        EXPECT_TRUE (k.running()) << k.what << ": shown";

        k.view->setVisible (false);
        EXPECT_FALSE (k.running()) << k.what << ": hidden";
        k.view->setVisible (true);
        EXPECT_TRUE (k.running()) << k.what << ": shown again";

        section.setVisible (false);
        EXPECT_FALSE (k.running()) << k.what << ": its section hidden";
        section.setVisible (true);
        EXPECT_TRUE (k.running()) << k.what << ": its section shown again";

        // JUCE tells nobody when a window leaves the desktop: the next tick finds out.
        parent.removeFromDesktop();
        // Leaving the desktop sends no notice, so one tick has to run before the timer is seen to
        // stop.
        k.tick();
        EXPECT_FALSE (k.running()) << k.what << ": the window closed";
        parent.addToDesktop (0);
        EXPECT_TRUE (k.running()) << k.what << ": the window open again";

        // Removing the view from its parent stops the timer at once, with no tick needed.
        section.removeChildComponent (k.view);
        EXPECT_FALSE (k.running()) << k.what << ": taken out of the window";
    }

    // Frame periods in milliseconds: 16 for the oscilloscope and 33 for the grains.
    EXPECT_EQ (scope->curves->framePeriod(), 16);
    EXPECT_EQ (dust->grainsView->framePeriod(), 33);

    section.addAndMakeVisible (*moth);
    EXPECT_EQ (moth->getTimerInterval(), GlowmothViewContainer::framePeriod);
    // Detaches the local section and views from the fixture's parent before the locals are
    // destroyed.
    parent.removeAllChildren();
}
