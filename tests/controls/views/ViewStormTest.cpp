/*
 * Runs thirty rounds in which one view of each kind, plus a second curve sequencer and a second
 * glowmoth, is built, handed with the product's value tree state to exercise, ticked and then
 * destroyed. Meanwhile a ParameterStorm keeps writing the parameters and meters from its own
 * thread. The callback given to exercise advances only the views that animate. The test expects
 * nothing beyond finishing.
 */
#include "ViewFixture.h"

#include "controls/views/CurveSequencerContainer.h"
#include "controls/views/DustmillViewContainer.h"
#include "controls/views/GlowmothViewContainer.h"
#include "controls/views/MultiOscilloscopeContainer.h"
#include "controls/views/PhaserViewContainer.h"
#include "controls/views/WaveshaperViewContainer.h"


using VP = ViewParameter::Index;

// The views are built, ticked, painted and destroyed while another thread keeps changing every
// host parameter of their product and writing its meters, as the audio thread does.
TEST_F (ViewFixture, ParameterStormWhileViewsComeAndGo)
{
    // The audio thread also writes the meters.
    ParameterStorm storm (product, [this] (juce::Random& random)
    {
        // Glow channels 0 and 1 get values up to 1.5 and channels 2 and 3 up to 2000, while the
        // pulse meter gets only its first value.
        for (int channel = 0; channel < 4; ++channel)
            product.kernel.writeMeterValue (VP::glowMeter, channel, random.nextFloat() * (channel < 2 ? 1.5f : 2000.0f));

        product.kernel.writeMeterValue (VP::pulseMeter, 0, random.nextFloat());
    });

    // These are declared outside the rounds so the arrays outlive every phaser that points at
    // them.
    float centreNotes[2] { 60.0f, 72.0f };
    float spreads[2] { 24.0f, 30.0f };

    for (int round = 0; round < 30; ++round)
    {
        std::vector<std::unique_ptr<UIContainer>> built;

        auto phaser = std::make_unique<PhaserViewContainer> (productParameter (VP::mix), productParameter (VP::cutoff), "Phaser");
        phaser->centreNotes = centreNotes;
        phaser->spreads = spreads;
        phaser->notchCount = 4;
        built.push_back (std::move (phaser));

        auto shaper = std::make_unique<WaveshaperViewContainer> (productParameter (VP::mix), "Shaper", productParameter (VP::drive),
                                                                 productParameter (VP::bias));
        // round % 9 walks through shapes 0 to 8 across the rounds.
        shaper->shape = round % 9;
        built.push_back (std::move (shaper));

        built.push_back (std::make_unique<MultiOscilloscopeContainer> (productParameter (VP::mix), "Scope"));

        auto dust = std::make_unique<DustmillViewContainer> (productParameter (VP::mix), "Dust");
        Grain grain;
        grain.depth = 3000.0f;
        grain.length = 8000.0f;
        grain.progress = 0.4f;
        dust->grainsView->grains = { grain };
        built.push_back (std::move (dust));

        built.push_back (std::make_unique<CurveSequencerContainer> (productParameter (VP::firstLevel), sequencerLinks (true), "Steps"));
        built.push_back (std::make_unique<CurveSequencerContainer> (productParameter (VP::firstLevel), sequencerLinks (false), "Levels"));

        for (int meter : { VP::glowMeter, VP::pulseMeter })
        {
            // The second moth reads the pulse meter, a meter of two floats rather than the glow
            // meter's four.
            auto moth = std::make_unique<GlowmothViewContainer> (productParameter (meter), "Moth");
            moth->meterLookup = productMeters();
            built.push_back (std::move (moth));
        }

        exercise (built, product.valueTreeState, { 0, 0, 320, 240 }, 1, [] (UIContainer& view)
        {
            // Each view kind that animates is found by dynamic_cast and stepped one frame, and the
            // callback leaves the other views untouched.
            if (auto* sequencer = dynamic_cast<CurveSequencerContainer*> (&view))
                for (auto& step : sequencer->steps)
                    step->timerCallback();

            if (auto* scope = dynamic_cast<MultiOscilloscopeContainer*> (&view))
                scope->curves->advanceFrame();

            if (auto* dust = dynamic_cast<DustmillViewContainer*> (&view))
                dust->grainsView->advanceFrame();
        });

        // Queued messages are run in rounds 0, 8, 16 and 24, while that round's views still exist.
        if (round % 8 == 0)
            drainMessages();

        // The views are destroyed while the storm thread is still writing.
        built.clear();
    }

    // A last drain after all the views are gone runs whatever is still queued before the storm is
    // torn down.
    drainMessages();
    // The test passes by reaching this point without a crash, since it sets no other expectation.
    SUCCEED();
}
