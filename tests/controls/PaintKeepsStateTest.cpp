/*
 * Checks, case by case, that a control's read-out text is already set once its values change, and
 * that painting neither changes it nor asks for a repaint. Each case places a control and moves
 * its values, either by a host value change followed by a tick or by a held press and drag. It
 * also says how to read the label back and what text to expect. The loop reads the text, records
 * repaint requests while rendering, reads the text again and destroys the control. Three cases use
 * the test product's tree through placeOnProduct; the filter pad uses the fixture's own flanger
 * parameters through place.
 */
#include "TestParameterTree.h"

#include "controls/containers/DoubleFilterContainer.h"
#include "controls/containers/DoubleSliderContainer.h"
#include "controls/containers/FilterContainer.h"
#include "controls/containers/HourlockXYControlContainer.h"

#include "tests/editor/RepaintRecorder.h"

#include <functional>

using TP = TestParameter::Index;
using FP = FlangerParameter::Index;

// Read-outs are written where their values change (a tick, a drag, the attach); painting only
// draws them. A paint that set a text would ask for another paint, and a window would paint again.
TEST_F (TestTreeFixture, ReadoutsAreWrittenBeforePaintingAndPaintingChangesNothing)
{
    // std::function lets the case lambdas capture this while the table stays a plain const array
    // of an unnamed struct.
    const struct
    {
        const char* what;
        std::function<UIContainer& ()> changeValues; // places the control and moves its values
        std::function<juce::String (UIContainer&)> readout;
        const char* expected;
    } cases[] = {
        { "double slider",
          [this]() -> UIContainer&
          {
              auto& track = placeOnProduct (std::make_unique<DoubleSliderContainer> (productParameter (TP::highPassCutoff),
                                                                                      productParameter (TP::lowPassCutoff), "Band",
                                                                                      std::vector<float> {}),
                                            { 0, 0, 400, 100 });
              // lowPassCutoff is the second parameter handed to the slider, so its text is
              // expected on secondLabel.
              setProductValue (TP::lowPassCutoff, 440.0f);
              track.timerCallback();
              return track;
          },
          [] (UIContainer& c) { return static_cast<DoubleSliderContainer&> (c).secondLabel->getText(); }, "440 Hz" },
        { "double filter",
          [this]() -> UIContainer&
          {
              auto& pad = placeOnProduct (std::make_unique<DoubleFilterContainer> (productParameter (TP::lowPassCutoff),
                                                                                    productParameters ({ TP::lowPassResonance, TP::lowPassOn,
                                                                                                         TP::highPassCutoff, TP::highPassResonance,
                                                                                                         TP::highPassOn }),
                                                                                    "Filters"),
                                          { 0, 0, 440, 233 });
              // The expected second line, "0.0 dB", comes from lowPassResonance still at its
              // default of 0.
              setProductValue (TP::lowPassCutoff, 1000.0f);
              pad.timerCallback();
              return pad;
          },
          [] (UIContainer& c) { return static_cast<DoubleFilterContainer&> (c).lowPassReadout->getText(); }, "1000 Hz\n0.0 dB" },
        { "hourlock pad, held",
          [this]() -> UIContainer&
          {
              auto& pad = placeOnProduct (std::make_unique<HourlockXYControlContainer> (productParameter (TP::levelA), productParameter (TP::levelB),
                                                                                         productParameter (TP::momentary), "Hourlock"),
                                          { 0, 0, 300, 233 });
              // The pad is pressed and dragged but never released, so the read-out is checked
              // while the pad is still held.
              press (pad, { 150, 33 });
              drag (pad, { 150, 133 });
              return pad;
          },
          [] (UIContainer& c) { return static_cast<HourlockXYControlContainer&> (c).readout->getText(); }, "1025ms" },
        { "filter pad",
          [this]() -> UIContainer&
          {
              // place rather than placeOnProduct binds this pad to the fixture's processor, whose
              // parameters are the flanger's.
              auto& pad = place (std::make_unique<FilterContainer> (parameter (FP::inputFilterFrequency), parameter (FP::inputFilterResonance),
                                                                    "Filter"),
                                 { 0, 0, 440, 233 });
              setPlainValue (FP::inputFilterFrequency, 400.0f);
              // A resonance of 0 is what gives the "Q: 0.00dB" half of the expected text.
              setPlainValue (FP::inputFilterResonance, 0.0f);
              pad.timerCallback();
              return pad;
          },
          [] (UIContainer& c) { return static_cast<FilterContainer&> (c).readout->getText(); }, "F: 400Hz / Q: 0.00dB" },
    };

    for (const auto& k : cases)
    {
        auto& control = k.changeValues();
        EXPECT_EQ (k.readout (control), k.expected) << k.what << ": written before any paint";

        // Clearing the areas drops repaints asked for while placing and ticking, so only requests
        // made by the paint itself are counted.
        auto& recorder = RepaintRecorder::attachTo (control);
        recorder.areas.clear();
        render (control);
        EXPECT_TRUE (recorder.areas.empty()) << k.what << ": the paint asked for " << recorder.areas.size() << " repaints";
        EXPECT_EQ (k.readout (control), k.expected) << k.what;
        // The recorder comes off while the control still exists, before destroy removes it.
        recorder.detach();
        destroy (control);
    }
}
