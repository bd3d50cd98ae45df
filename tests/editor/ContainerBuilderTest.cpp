#include "tests/controls/ControlFixture.h"

#include "controls/FilterContainer.h"
#include "controls/OnOffContainer.h"
#include "controls/RadioContainer.h"
#include "controls/SliderContainer.h"
#include "editor/ContainerBuilder.h"

#include <functional>
#include <typeinfo>

using FP = FlangerParameter::Index;

namespace
{
    template <typename Control>
    bool is (const UIContainer* control)
    {
        return control != nullptr && typeid (*control) == typeid (Control);
    }
}

TEST_F (ControlFixture, BuilderMakesTheControlOfEachCodeOrNothing)
{
    ContainerBuilder builder (kernelMeters());
    Parameter* own = parameter (FP::inputFilterFrequency);
    Parameter* other = parameter (FP::inputFilterResonance);

    const struct
    {
        const char* what;
        uint32_t type;
        std::vector<Parameter*> linked;
        std::vector<std::string> labels;
        std::function<bool (const UIContainer*)> expected;
    } cases[] = {
        { "slider", 0, {}, {}, is<SliderContainer> },
        { "knob", 2, {}, {}, is<KnobContainer> },
        { "waveform knob", 3, {}, { "shape", "ignored" }, is<WaveformKnobContainer> },
        { "waveform knob without a curve name", 3, {}, {}, nullptr },
        { "on/off", 4, {}, { "LP", "HP" }, is<OnOffContainer> },
        { "xy pad", 6, { other }, {}, is<XYControlContainer> },
        { "xy pad without its Y", 6, {}, {}, nullptr },
        { "filter pad", 8, { other }, {}, is<FilterContainer> },
        { "filter pad without its resonance", 8, {}, {}, nullptr },
        { "radio group", 10, {}, { "a", "b" }, is<RadioContainer> },
        { "meter", 11, {}, {}, is<PeakMeterContainer> },
        { "code 21", 21, { other }, { "a" }, nullptr },
        { "a huge code", 0xffffffffu, {}, {}, nullptr },
    };

    for (const auto& k : cases)
    {
        auto control = builder.build (own, "Name", k.type, k.linked, k.labels, {});

        if (k.expected == nullptr)
            EXPECT_EQ (control, nullptr) << k.what;
        else
            EXPECT_TRUE (k.expected (control.get())) << k.what;
    }
}

TEST_F (ControlFixture, BuiltControlsTakeWhatTheirDescriptionGives)
{
    ContainerBuilder builder (kernelMeters());

    auto pad = builder.build (parameter (FP::inputFilterFrequency), "Filter", 8,
                              { parameter (FP::inputFilterResonance), parameter (FP::dryWet) }, {}, {});
    auto* filter = dynamic_cast<FilterContainer*> (pad.get());
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->xParameter, parameter (FP::inputFilterFrequency));
    EXPECT_EQ (filter->yParameter, parameter (FP::inputFilterResonance)) << "the first linked parameter is Y";

    auto knob = builder.build (parameter (FP::lfoTypeA), "Shape", 3, {}, { "shape" }, {});
    auto* waveform = dynamic_cast<WaveformKnobContainer*> (knob.get());
    ASSERT_NE (waveform, nullptr);
    EXPECT_TRUE (waveform->lookAndFeel.namedCurve);
    EXPECT_EQ (waveform->lookAndFeel.curveName, "shape");
    EXPECT_TRUE (waveform->lookAndFeel.valueLabels.empty());

    // The meter finds the kernel's buffer through the lookup the builder hands it.
    processor.prepareToPlay (44100.0, 512);
    auto meter = builder.build (parameter (FP::envelopeMeter), "", 11, {}, {}, {});
    meter->attach (processor.valueTreeState);
    EXPECT_EQ (dynamic_cast<PeakMeterContainer&> (*meter).meterBuffer, processor.getKernel().meterBuffer (FP::envelopeMeter));
}
