/*
 * Checks that ContainerBuilder turns a parameter, a name, a numeric control code, linked
 * parameters, labels and float values into a UIContainer of one exact class, or into a null
 * pointer. The first test pairs each code with the class it must produce. It also checks that a
 * missing linked parameter, too few values, a missing curve name or an unknown code gives no
 * control at all. The other tests check where each linked parameter lands: the control's own
 * parameter comes first, then the linked ones in the order given, and extra linked entries past
 * the needed count are not used. Meter-driven controls get their buffer through the lookup passed
 * to the builder's constructor, and the tests read it only after prepareToPlay and attach.
 */
#include "tests/controls/ControlFixture.h"

#include "controls/containers/ADSRContainer.h"
#include "controls/views/CurveSequencerContainer.h"
#include "controls/containers/DoubleFilterContainer.h"
#include "controls/containers/DoubleSliderContainer.h"
#include "controls/containers/DropdownListContainer.h"
#include "controls/views/DustmillViewContainer.h"
#include "controls/containers/FilterContainer.h"
#include "controls/views/GlowmothViewContainer.h"
#include "controls/containers/HourlockXYControlContainer.h"
#include "controls/views/MultiOscilloscopeContainer.h"
#include "controls/containers/MutableContainer.h"
#include "controls/containers/OnOffContainer.h"
#include "controls/views/PhaserViewContainer.h"
#include "controls/containers/RadioContainer.h"
#include "controls/containers/SimpleButtonContainer.h"
#include "controls/containers/SliderContainer.h"
#include "controls/views/WaveshaperViewContainer.h"
#include "editor/ContainerBuilder.h"

#include <cstring>
#include <functional>
#include <typeinfo>

using FP = FlangerParameter::Index;

namespace
{
    // Matches the exact dynamic type, so a subclass of Control does not count as a match, and a
    // null control fails.
    template <typename Control>
    bool is (const UIContainer* control)
    {
        // The null check must come first, because typeid of a dereferenced null polymorphic
        // pointer throws std::bad_typeid.
        return control != nullptr && typeid (*control) == typeid (Control);
    }
}

TEST_F (ControlFixture, BuilderMakesTheControlOfEachCodeOrNothing)
{
    // The builder is given the fixture's meter lookup, which only the meter and moth controls use.
    ContainerBuilder builder (kernelMeters());
    Parameter* own = parameter (FP::inputFilterFrequency);
    Parameter* other = parameter (FP::inputFilterResonance);

    // A null expected predicate means the builder must return nullptr. Values are given only to
    // the double slider cases, so the other cases leave them empty.
    const struct
    {
        const char* what;
        uint32_t type;
        std::vector<Parameter*> linked;
        std::vector<std::string> labels;
        std::function<bool (const UIContainer*)> expected;
        std::vector<float> values;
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
        { "double slider", 1, { other }, {}, is<DoubleSliderContainer>, { 1.0f, 2.0f, 3.0f } },
        { "double slider with two values", 1, { other }, {}, nullptr, { 1.0f, 2.0f } },
        { "double slider without its second parameter", 1, {}, {}, nullptr, { 1.0f, 2.0f, 3.0f } },
        { "simple button", 5, {}, {}, is<SimpleButtonContainer> },
        { "hourlock pad", 7, { other, other }, {}, is<HourlockXYControlContainer> },
        { "hourlock pad without its momentary parameter", 7, { other }, {}, nullptr },
        { "double filter", 9, { other, other, other, other, other }, {}, is<DoubleFilterContainer> },
        { "double filter with four linked", 9, { other, other, other, other }, {}, nullptr },
        { "dropdown list", 12, {}, { "a", "b" }, is<DropdownListContainer> },
        { "dropdown list without items", 12, {}, {}, is<DropdownListContainer> },
        { "mutable composite", 18, { other, other }, {}, is<MutableContainer> },
        { "mutable composite with one linked", 18, { other }, {}, nullptr },
        { "envelope", 19, { other, other, other }, {}, is<ADSRContainer> },
        { "envelope with two linked", 19, { other, other }, {}, nullptr },
        { "oscilloscope", 13, {}, {}, is<MultiOscilloscopeContainer> },
        { "grain view", 14, {}, {}, is<DustmillViewContainer> },
        { "curve sequencer", 15, std::vector<Parameter*> (15, other), {}, is<CurveSequencerContainer> },
        { "curve sequencer with shapes", 15, std::vector<Parameter*> (31, other), {}, is<CurveSequencerContainer> },
        { "curve sequencer short of a step", 15, std::vector<Parameter*> (14, other), {}, nullptr },
        { "waveshaper view", 16, { other, other }, {}, is<WaveshaperViewContainer> },
        { "waveshaper view with one axis", 16, { other }, {}, nullptr },
        { "phaser view", 17, { other }, {}, is<PhaserViewContainer> },
        { "phaser view without its frequency", 17, {}, {}, nullptr },
        { "moth view", 20, {}, {}, is<GlowmothViewContainer> },
        { "code 21", 21, { other }, { "a" }, nullptr },
        { "a huge code", 0xffffffffu, {}, {}, nullptr },
    };

    // Every case uses the same own parameter and name, so a failure points at the code, the linked
    // list, the labels or the values.
    for (const auto& k : cases)
    {
        // For a null control, control.get() is never passed to the predicate, because the null
        // branch compares the pointer directly.
        auto control = builder.build (own, "Name", k.type, k.linked, k.labels, k.values);

        if (k.expected == nullptr)
            EXPECT_EQ (control, nullptr) << k.what;
        else
            EXPECT_TRUE (k.expected (control.get())) << k.what;
    }
}

TEST_F (ControlFixture, BuiltControlsTakeWhatTheirDescriptionGives)
{
    ContainerBuilder builder (kernelMeters());

    // The dry/wet parameter is a second linked entry that the filter pad does not use; only the
    // first linked entry becomes Y.
    auto pad = builder.build (parameter (FP::inputFilterFrequency), "Filter", 8,
                              { parameter (FP::inputFilterResonance), parameter (FP::dryWet) }, {}, {});
    auto* filter = dynamic_cast<FilterContainer*> (pad.get());
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->xParameter, parameter (FP::inputFilterFrequency));
    EXPECT_EQ (filter->yParameter, parameter (FP::inputFilterResonance)) << "the first linked parameter is Y";

    // A single label makes it a named curve. The value labels stay empty because the label is used
    // as the curve name, not as a value label.
    auto knob = builder.build (parameter (FP::lfoTypeA), "Shape", 3, {}, { "shape" }, {});
    auto* waveform = dynamic_cast<WaveformKnobContainer*> (knob.get());
    ASSERT_NE (waveform, nullptr);
    EXPECT_TRUE (waveform->lookAndFeel.namedCurve);
    EXPECT_EQ (waveform->lookAndFeel.curveName, "shape");
    EXPECT_TRUE (waveform->lookAndFeel.valueLabels.empty());

    // The meter finds the kernel's buffer through the lookup the builder hands it.
    processor.prepareToPlay (44100.0, 512);
    auto meter = builder.build (parameter (FP::envelopeMeter), "", 11, {}, {}, {});
    // The meter buffer is compared only after attach, which is where the control resolves its
    // buffer through the builder's lookup.
    meter->attach (processor.valueTreeState);
    EXPECT_EQ (dynamic_cast<PeakMeterContainer&> (*meter).meterBuffer, processor.getKernel().meterBuffer (FP::envelopeMeter));
}

TEST_F (ControlFixture, BuiltLibraryControlsTakeTheirLinkedParametersInOrder)
{
    ContainerBuilder builder (kernelMeters());
    // Shorthand for the fixture's parameter lookup, so the long linked lists stay readable.
    const auto p = [this] (FP index) { return parameter (index); };

    auto filter = builder.build (p (FP::inputFilterFrequency), "Filters", 9,
                                 { p (FP::inputFilterResonance), p (FP::inputFilterType), p (FP::delayTime), p (FP::delayFeedback),
                                   p (FP::polarity), p (FP::dryWet) },
                                 {}, {});
    // A reference dynamic_cast throws std::bad_cast on a type mismatch, which fails the test
    // instead of dereferencing null.
    auto& pad = dynamic_cast<DoubleFilterContainer&> (*filter);
    // Attaching resolves the host parameters that are compared against host() below.
    pad.attach (processor.valueTreeState);
    // The own parameter followed by the first five linked ones; the sixth linked entry, dry/wet,
    // is not checked.
    const FP order[] = { FP::inputFilterFrequency, FP::inputFilterResonance, FP::inputFilterType, FP::delayTime, FP::delayFeedback, FP::polarity };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (pad.parameters[i], p (order[i])) << i;
        EXPECT_EQ (pad.hostParameters[i], host (order[i])) << i;
    }

    auto mutableControl = builder.build (p (FP::dryWet), "", 18, { p (FP::delayTime), p (FP::width) }, {}, {});
    EXPECT_EQ (dynamic_cast<MutableContainer&> (*mutableControl).parameters,
               (std::vector<Parameter*> { p (FP::dryWet), p (FP::delayTime), p (FP::width) }));

    // Four linked are given but only three are kept: the expected list is the own parameter plus
    // the first three, so width is kept and dry/wet is dropped.
    auto envelope = builder.build (p (FP::envelopeAttack), "", 19, { p (FP::envelopeRelease), p (FP::envelopeAmount), p (FP::width), p (FP::dryWet) },
                                   {}, {});
    EXPECT_EQ (dynamic_cast<ADSRContainer&> (*envelope).parameters,
               (std::vector<Parameter*> { p (FP::envelopeAttack), p (FP::envelopeRelease), p (FP::envelopeAmount), p (FP::width) }));

    // The first linked parameter is Y, and the second supplies momentaryBounds, whose id is the
    // polarity parameter's id.
    auto hourlock = builder.build (p (FP::dryWet), "", 7, { p (FP::delayFeedback), p (FP::polarity) }, {}, {});
    auto& xy = dynamic_cast<HourlockXYControlContainer&> (*hourlock);
    EXPECT_EQ (xy.yParameter, p (FP::delayFeedback));
    EXPECT_EQ (xy.momentaryBounds->id, "Polarity");

    // The three values are the segment colours, bit for bit.
    const juce::uint32 bits[] = { 0xff204060u, 0xff80a0b0u, 0xffff6759u };
    // Three floats, the same byte size as the three uint32 values, so the memcpy fills the vector
    // exactly.
    std::vector<float> values (3);
    std::memcpy (values.data(), bits, sizeof (bits));
    // The values carry raw bit patterns rather than numbers; the label is not used.
    auto band = builder.build (p (FP::inputFilterFrequency), "", 1, { p (FP::dryWet) }, { "ignored" }, values);
    auto& slider = dynamic_cast<DoubleSliderContainer&> (*band);
    EXPECT_EQ (slider.secondParameter, p (FP::dryWet));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (slider.colours[i].getARGB(), bits[i]) << i;

    // The expected items show a space inserted before the inner capital of SineWave, while Square
    // is unchanged.
    auto list = builder.build (p (FP::lfoTypeA), "Shape", 12, {}, { "SineWave", "Square" }, {});
    EXPECT_EQ (dynamic_cast<DropdownListContainer&> (*list).items, juce::StringArray ("Sine Wave", "Square"));
}

TEST_F (ControlFixture, BuiltViewsTakeTheirLinkedParametersInOrder)
{
    ContainerBuilder builder (kernelMeters());
    Parameter* own = parameter (FP::dryWet);
    std::vector<Parameter*> linked;
    // The modulo keeps each index in range, so the 31 entries wrap around the parameter list.
    for (int i = 0; i < 31; ++i)
        linked.push_back (parameter (i % FP::count));

    auto built = builder.build (own, "Steps", 15, linked, {}, {});
    auto& sequencer = dynamic_cast<CurveSequencerContainer&> (*built);
    // There are sixteen steps. Step 0 takes the own parameter and step k takes linked[k-1] as its
    // level, so step 15 takes linked[14].
    EXPECT_EQ (sequencer.steps[0]->levelParameter, own);
    EXPECT_EQ (sequencer.steps[15]->levelParameter, linked[14]);
    // Shapes follow the fifteen levels: step k takes linked[15 + k], so step 0 takes linked[15]
    // and step 15 takes linked[30].
    EXPECT_EQ (sequencer.steps[0]->shapeParameter, linked[15]);
    EXPECT_EQ (sequencer.steps[15]->shapeParameter, linked[30]);

    // With 20 linked the levels still fit, but the shapes are left null.
    linked.resize (20);
    built = builder.build (own, "Steps", 15, linked, {}, {});
    EXPECT_EQ (dynamic_cast<CurveSequencerContainer&> (*built).steps[0]->shapeParameter, nullptr) << "shapes need exactly 31";

    // The third linked entry is unused; shape and drive keep the values checked below.
    built = builder.build (own, "Shaper", 16, { linked[3], linked[4], linked[5] }, {}, {});
    auto& shaper = dynamic_cast<WaveshaperViewContainer&> (*built);
    EXPECT_EQ (shaper.verticalParameter, linked[3]);
    EXPECT_EQ (shaper.horizontalParameter, linked[4]);
    EXPECT_EQ (shaper.shape, 0);
    EXPECT_EQ (shaper.drive, 1.0f);

    // The phaser view's frequency is its first linked parameter.
    built = builder.build (own, "Phaser", 17, { linked[2] }, {}, {});
    EXPECT_EQ (dynamic_cast<PhaserViewContainer&> (*built).frequencyParameter, linked[2]);

    // The moth finds its meter's buffer through the builder's lookup; the flanger's meters keep two
    // floats, so it reads the wing values only.
    processor.prepareToPlay (44100.0, 512);
    built = builder.build (parameter (FP::lfoAMeter), "Moth", 20, {}, {}, {});
    // The moth's sources are set during attach, after prepareToPlay has made the kernel's meter
    // buffers.
    built->attach (processor.valueTreeState);
    auto& moth = dynamic_cast<GlowmothViewContainer&> (*built);
    EXPECT_EQ (moth.wingSource, processor.getKernel().meterBuffer (FP::lfoAMeter));
    EXPECT_EQ (moth.readoutSource, nullptr);
}
