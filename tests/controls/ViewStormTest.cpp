/*
 * Stress-tests the views by running a thread of its own that sets every host parameter of the view
 * product to random normalized values and writes both meters, until running goes false. Meanwhile
 * the main thread builds eight views per round for thirty rounds. It attaches and places all of
 * them, then ticks each through whichever of its timer, step, scope or grain callbacks its type
 * has, and snapshots it. Messages are drained every eighth round and the batch is destroyed. The
 * thread is joined before the final drain so it never outlives the fixture's product.
 */
#include "ViewFixture.h"

#include "controls/CurveSequencerContainer.h"
#include "controls/DustmillViewContainer.h"
#include "controls/GlowmothViewContainer.h"
#include "controls/MultiOscilloscopeContainer.h"
#include "controls/PhaserViewContainer.h"
#include "controls/WaveshaperViewContainer.h"

#include <atomic>
#include <thread>

using VP = ViewParameter::Index;

// The views are built, ticked, painted and destroyed while another thread keeps changing every
// host parameter of their product and writing its meters, as the audio thread does.
TEST_F (ViewFixture, ParameterStormWhileViewsComeAndGo)
{
    // Atomic because the audio thread reads it in its loop while the main thread clears it after
    // the last round.
    std::atomic<bool> running { true };
    std::thread audio ([this, &running]
    {
        // A fixed seed repeats the same value sequence on each run, though not its interleaving
        // with the main thread.
        juce::Random random (7);
        auto& parameters = product.getParameters();

        while (running.load())
        {
            for (auto* p : parameters)
                p->setValueNotifyingHost (random.nextFloat());

            for (int channel = 0; channel < 4; ++channel)
                product.kernel.writeMeterValue (VP::glowMeter, channel, random.nextFloat() * (channel < 2 ? 1.5f : 2000.0f));

            product.kernel.writeMeterValue (VP::pulseMeter, 0, random.nextFloat());
        }
    });

    // Kept outside the loop because the phaser stores pointers to these arrays, not copies.
    float centreNotes[2] { 60.0f, 72.0f };
    float spreads[2] { 24.0f, 30.0f };

    for (int round = 0; round < 30; ++round)
    {
        std::vector<std::unique_ptr<UIContainer>> built;

        auto phaser = std::make_unique<PhaserViewContainer> (viewParameter (VP::mix), viewParameter (VP::cutoff), "Phaser");
        phaser->centreNotes = centreNotes;
        phaser->spreads = spreads;
        phaser->notchCount = 4;
        built.push_back (std::move (phaser));

        auto shaper = std::make_unique<WaveshaperViewContainer> (viewParameter (VP::mix), "Shaper", viewParameter (VP::drive),
                                                                 viewParameter (VP::bias));
        // Cycles the shaper's shape through 0 to 8 as the rounds go by.
        shaper->shape = round % 9;
        built.push_back (std::move (shaper));

        built.push_back (std::make_unique<MultiOscilloscopeContainer> (viewParameter (VP::mix), "Scope"));

        auto dust = std::make_unique<DustmillViewContainer> (viewParameter (VP::mix), "Dust");
        Grain grain;
        grain.depth = 3000.0f;
        grain.length = 8000.0f;
        grain.progress = 0.4f;
        dust->grainsView->grains = { grain };
        built.push_back (std::move (dust));

        // With shapes the sequencer gets 31 linked parameters (15 levels and 16 shapes); without
        // them, the 15 levels only.
        built.push_back (std::make_unique<CurveSequencerContainer> (viewParameter (VP::firstLevel), sequencerLinks (true), "Steps"));
        built.push_back (std::make_unique<CurveSequencerContainer> (viewParameter (VP::firstLevel), sequencerLinks (false), "Levels"));

        for (int meter : { VP::glowMeter, VP::pulseMeter })
        {
            auto moth = std::make_unique<GlowmothViewContainer> (viewParameter (meter), "Moth");
            moth->meterLookup = productMeters();
            built.push_back (std::move (moth));
        }

        for (auto& view : built)
        {
            // Every view is attached and placed before any is ticked, so each tick runs against a
            // fully placed batch.
            view->attach (product.valueTreeState);
            parent.addAndMakeVisible (*view);
            view->setBounds (0, 0, 320, 240);
        }

        for (auto& view : built)
        {
            if (auto* timer = dynamic_cast<juce::Timer*> (view.get()))
                timer->timerCallback();

            // A sequencer's steps have timers of their own, which the container's tick does not
            // cover.
            if (auto* sequencer = dynamic_cast<CurveSequencerContainer*> (view.get()))
                for (auto& step : sequencer->steps)
                    step->timerCallback();

            if (auto* scope = dynamic_cast<MultiOscilloscopeContainer*> (view.get()))
                scope->curves->advanceFrame();

            if (auto* dust = dynamic_cast<DustmillViewContainer*> (view.get()))
                dust->grainsView->advanceFrame();

            snapshot (*view);
        }

        if (round % 8 == 0)
            drainMessages();

        built.clear();
    }

    // Joined before the final drain and before teardown, since the thread captures this and writes
    // the product's meters.
    running = false;
    audio.join();
    drainMessages();
    SUCCEED();
}
