/*
 * Drives the library's container controls on the test parameter tree in two tests. The first
 * rebuilds seven containers forty times while a ParameterStorm changes host values from another
 * thread. Each batch goes through exercise, queued messages are drained every eighth round, and
 * the batch is destroyed with the storm still running. The second builds every container on the
 * meter parameter, plus a dropdown with no parameter at all. It presses, drags, clicks, ticks,
 * applies and snapshots each one, then requires every host parameter of the product to still hold
 * its default.
 */
#include "TestParameterTree.h"

#include "controls/containers/ADSRContainer.h"
#include "controls/containers/DoubleFilterContainer.h"
#include "controls/containers/DoubleSliderContainer.h"
#include "controls/containers/DropdownListContainer.h"
#include "controls/containers/HourlockXYControlContainer.h"
#include "controls/containers/MutableContainer.h"
#include "controls/containers/SimpleButtonContainer.h"


using TP = TestParameter::Index;

// The other products' controls are built, ticked, applied, painted and destroyed while another
// thread keeps changing every host parameter of their tree, as host automation does.
TEST_F (TestTreeFixture, OtherProductsControlsLiveThroughAParameterStorm)
{
    // Declared before the loop, so the storm outlives every batch of controls built below and is
    // destroyed only after the final drainMessages.
    ParameterStorm storm (product);

    const MutableValueRange range { 0.0f, 0.0f, 100.0f, "%", nullptr, nullptr, 1 };
    const MutableRowDescription row { "Row", &range };
    // One mode, "Volume", whose three entries all point at the same row, one for each of the three
    // rows assigned below. Range, row and table sit outside the loop because the composite keeps
    // only pointers to them.
    const MutableModeTable table { { "Volume", { &row, &row, &row } } };

    for (int round = 0; round < 40; ++round)
    {
        // Owns the round's controls; clearing it at the end of the round destroys them while the
        // storm is still changing values.
        std::vector<std::unique_ptr<UIContainer>> built;
        built.push_back (std::make_unique<DoubleSliderContainer> (productParameter (TP::highPassCutoff), productParameter (TP::lowPassCutoff),
                                                                  "Band", std::vector<float> {}));
        built.push_back (std::make_unique<DoubleFilterContainer> (productParameter (TP::lowPassCutoff),
                                                                  productParameters ({ TP::lowPassResonance, TP::lowPassOn, TP::highPassCutoff,
                                                                                    TP::highPassResonance, TP::highPassOn }),
                                                                  "Filters"));
        built.push_back (std::make_unique<SimpleButtonContainer> (productParameter (TP::levelA), "Go"));
        built.push_back (std::make_unique<ADSRContainer> (productParameter (TP::levelA), productParameters ({ TP::levelB, TP::levelC, TP::gain }),
                                                          "Envelope"));
        built.push_back (std::make_unique<HourlockXYControlContainer> (productParameter (TP::levelA), productParameter (TP::levelB),
                                                                       productParameter (TP::momentary), "Hourlock"));
        built.push_back (std::make_unique<DropdownListContainer> (productParameter (TP::choice), "Mode",
                                                                  std::vector<std::string> { "Low", "Mid", "High" }));

        auto composite = std::make_unique<MutableContainer> (productParameters ({ TP::levelA, TP::levelB, TP::levelC }), "Mutable");
        composite->modeTable = &table;
        // The rows point at the composite's own children through get(), so they stay valid exactly
        // as long as the composite does.
        composite->rows = { { composite->slider1.get(), 1.0f }, { composite->onOff.get(), 1.0f }, { composite->knob3.get(), 1.0f } };
        // The row controls are made visible explicitly before the batch is exercised.
        for (auto& r : composite->rows)
            r.control->setVisible (true);
        built.push_back (std::move (composite));

        exercise (built, product.valueTreeState, { 0, 0, 300, 233 }, 3);

        // Drains in rounds 0, 8, 16, 24 and 32, five times inside the loop.
        if (round % 8 == 0)
            drainMessages();

        built.clear();
    }

    // Runs whatever updates the last rounds left queued before the fixture tears down the product.
    drainMessages();
    SUCCEED();
}

// Built entirely on a parameter the tree does not publish (a meter), every control attaches,
// ticks, paints and takes clicks and drags without reaching a host parameter.
TEST_F (TestTreeFixture, OtherProductsControlsWithoutHostParametersStayInert)
{
    auto* unpublished = productParameter (TP::meter);
    // One vector of five copies of the unpublished parameter fills every list-taking constructor
    // below.
    const std::vector<Parameter*> five (5, unpublished);

    // placeOnProduct returns a reference, so this vector only points at controls the fixture
    // holds. All bounds start at 0,0, so the controls overlap.
    std::vector<UIContainer*> placed {
        &placeOnProduct (std::make_unique<DoubleSliderContainer> (unpublished, unpublished, "A", std::vector<float> {}), { 0, 0, 200, 100 }),
        &placeOnProduct (std::make_unique<DoubleFilterContainer> (unpublished, five, "B"), { 0, 0, 300, 200 }),
        &placeOnProduct (std::make_unique<SimpleButtonContainer> (unpublished, "C"), { 0, 0, 100, 50 }),
        &placeOnProduct (std::make_unique<ADSRContainer> (unpublished, five, "D"), { 0, 0, 200, 150 }),
        &placeOnProduct (std::make_unique<HourlockXYControlContainer> (unpublished, unpublished, unpublished, "E"), { 0, 0, 300, 200 }),
        &placeOnProduct (std::make_unique<DropdownListContainer> (unpublished, "F", std::vector<std::string> { "x", "y" }), { 0, 0, 200, 80 }),
        &placeOnProduct (std::make_unique<MutableContainer> (five, "G"), { 0, 0, 200, 300 }),
    };

    // The composite is still the last element here, because the bare dropdown is appended only
    // afterwards; a reference dynamic_cast would throw std::bad_cast otherwise.
    auto& composite = dynamic_cast<MutableContainer&> (*placed.back());
    const MutableValueRange range { 0.0f, 0.0f, 1.0f, "", nullptr, nullptr, 1 };
    const MutableRowDescription row { "Row", &range };
    const MutableModeTable table { { "Volume", { &row, &row, &row } } };
    composite.modeTable = &table;
    // Unlike the storm test, the rows are assigned after the composite is already attached and
    // placed.
    composite.rows = { { composite.slider1.get(), 1.0f }, { composite.onOff.get(), 1.0f }, { composite.knob3.get(), 1.0f } };

    // Also a control built without any parameter at all.
    auto& bare = placeOnProduct (std::make_unique<DropdownListContainer> (nullptr, "H", std::vector<std::string> { "x" }), { 0, 0, 200, 80 });
    placed.push_back (&bare);

    for (auto* control : placed)
    {
        // Raises each overlapping control in turn so the mouse events below reach it rather than a
        // sibling on top.
        control->toFront (false);
        press (*control, { 60, 60 });
        drag (*control, { 90, 70 });
        release (*control, { 90, 70 });
        click (*control, { 60, 60 }, true);

        // Only controls that are also timers get a tick.
        if (auto* timer = dynamic_cast<juce::Timer*> (control))
            timer->timerCallback();
        control->applyPendingUpdate();
        snapshot (*control);
    }

    // Compares normalized values with normalized defaults for every host parameter; on failure the
    // message carries the parameter name, cut to 100 characters.
    for (auto* p : product.getParameters())
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (100);
}
