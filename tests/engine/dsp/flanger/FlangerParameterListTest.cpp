/*
 * Checks the flanger's parameter table against a fixed list of ranges, defaults, units and flags
 * in index order. It then checks the names given to choice and synced-rate values, the one
 * parameter left out of randomising, and where converter scales place some values. Each test
 * builds its own FlangerParameterList and reads entries by index, so the expected table must stay
 * in the list's order.
 */
#include "engine/dsp/flanger/FlangerParameterList.h"

#include <gtest/gtest.h>

namespace
{
    // One row per parameter, in list order; converters says whether hasConverters() must be true,
    // and the float fields are compared with EXPECT_FLOAT_EQ.
    struct Expected
    {
        const char* id;
        float minimum, maximum, defaultValue;
        int unit, flags;
        bool converters;
    };

    // Sentinel put in the unit column to mark a meter row; for such rows the range, flags and
    // converter columns are not checked.
    constexpr int meter = -1;

    const Expected expected[] = {
        { "DryWet", 0, 100, 100, 3, 0, false },
        { "InputGain", -30, 12, 0, 10, 0, false },
        { "InputFilterFrequency", 20, 20000, 400, 8, 0, true },
        { "InputFilterResonance", -24, 24, 0, 10, 0, false },
        { "InputFilterType", 0, 1, 0, 2, 2, false },
        { "DelayTime", 0.1f, 10, 2.75f, 5, 0, true },
        { "DelayFeedback", -0.99f, 0.99f, 0.5f, 0, 0, false },
        { "LFOSyncModeA", 0, 1, 0, 1, 2, false },
        { "LFOFreeRateA", 0.025f, 10, 1, 7, 0x10, true },
        { "LFOSyncRateA", 0, 17, 4, 1, 2, false },
        { "LFOOffsetA", 0, 100, 0, 3, 0, false },
        { "LFODepthA", 0, 100, 50, 3, 0, false },
        { "LFOAMeter", 0, 0, 0, meter, 0, false },
        { "LFOSyncModeB", 0, 1, 0, 1, 2, false },
        { "LFOFreeRateB", 0.025f, 10, 1, 7, 0x10, true },
        { "LFOSyncRateB", 0, 17, 4, 1, 2, false },
        { "LFOOffsetB", 0, 100, 0, 3, 0, false },
        { "LFODepthB", 0, 100, 0, 3, 0, false },
        { "LFOBMeter", 0, 0, 0, meter, 0, false },
        { "EnvelopeAttack", 1, 100, 20, 5, 0, false },
        { "EnvelopeRelease", 50, 1000, 200, 5, 0, false },
        { "EnvelopeAmount", -100, 100, 0, 3, 0, false },
        { "EnvelopeMeter", 0, 0, 0, meter, 0, false },
        { "LFOPhaseA", -180, 180, 0, 6, 0, false },
        { "LFOPhaseB", -180, 180, 0, 6, 0, false },
        { "Width", -1, 1, 0, 0, 0, false },
        { "LFOTypeA", 0, 5, 0, 1, 2, false },
        { "LFOTypeB", 0, 5, 0, 1, 2, false },
        { "LFOBDestination", 0, 2, 0, 1, 2, false },
        { "Polarity", 0, 1, 0, 1, 2, false },
    };
}

TEST (FlangerParameterList, HoldsEveryParameterInOrder)
{
    const FlangerParameterList list;
    // ASSERT rather than EXPECT, because the loop indexes expected by the list's positions, so a
    // size mismatch would read past the table.
    ASSERT_EQ (list.size(), std::size (expected));

    for (size_t i = 0; i < list.size(); ++i)
    {
        const Parameter& p = *list[i];
        const Expected& e = expected[i];
        // Tags each failure with the row's id, since a failure inside the loop otherwise names
        // only the line.
        SCOPED_TRACE (e.id);

        // Each parameter's stored index must equal its position, which is what lets the other
        // tests index the list with FlangerParameter constants.
        EXPECT_EQ (p.index, static_cast<int> (i));
        EXPECT_EQ (p.id, e.id);

        if (e.unit == meter)
        {
            EXPECT_TRUE (p.isMeter);
            // Every meter reports two values and has neither a smoother nor converters.
            EXPECT_EQ (p.meterValueCount, 2);
            EXPECT_EQ (p.smoother, nullptr);
            EXPECT_FALSE (p.hasConverters());
            continue;
        }

        EXPECT_FALSE (p.isMeter);
        EXPECT_FLOAT_EQ (p.minimum, e.minimum);
        EXPECT_FLOAT_EQ (p.maximum, e.maximum);
        EXPECT_FLOAT_EQ (p.defaultValue, e.defaultValue);
        EXPECT_EQ (p.unit, e.unit);
        EXPECT_EQ (p.flags, e.flags);
        EXPECT_EQ (p.scale, 1.0f);
        EXPECT_EQ (p.hasConverters(), e.converters);
        // A parameter has no smoother exactly when it is discrete, so smoothing and discreteness
        // must agree both ways.
        EXPECT_EQ (p.smoother == nullptr, p.isDiscrete());
        EXPECT_TRUE (p.valueTable.empty());
        // Names come from valueText, checked in a later test, not from a choice list or value
        // table.
        EXPECT_EQ (p.choices, nullptr);
    }
}

TEST (FlangerParameterList, NamesTheSyncedRatesAndExcludesTheInputGainFromTheDice)
{
    const FlangerParameterList list;
    // Index 4, the sync rates' default, names 2/1; index 17, the top of the range, names 1/32.
    EXPECT_STREQ (list[FlangerParameter::lfoSyncRateA]->valueText (4), "2/1");
    EXPECT_STREQ (list[FlangerParameter::lfoSyncRateB]->valueText (17), "1/32");
    // Exactly one index is excluded from randomising, and it is the input gain.
    EXPECT_EQ (list.randomiseExcludedIndices(), std::vector<int64_t> { FlangerParameter::inputGain });
}

TEST (FlangerParameterList, NamesEveryChoiceAsTheEditorLabelsIt)
{
    using Names = std::vector<std::string>;
    const Names shapes { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    const Names sync { "Beat", "Free" };
    // Pairs each named parameter with the labels for its whole range, minimum to maximum, in
    // order.
    const std::pair<int, Names> choices[] = {
        { FlangerParameter::inputFilterType, { "lowshelf", "hipass" } },
        { FlangerParameter::lfoSyncModeA, sync },
        { FlangerParameter::lfoSyncModeB, sync },
        { FlangerParameter::lfoTypeA, shapes },
        { FlangerParameter::lfoTypeB, shapes },
        { FlangerParameter::lfoBDestination, { "Time", "Feedback", "Width" } },
        { FlangerParameter::polarity, { "+", "-" } },
    };

    const FlangerParameterList list;

    for (const auto& [index, names] : choices)
    {
        const auto& p = *list[static_cast<size_t> (index)];
        SCOPED_TRACE (p.id);
        ASSERT_NE (p.valueText, nullptr);
        // The names must agree whether read through the parameter's own valueText or through the
        // list's static valueNames.
        EXPECT_EQ (valueNamesOf (p.valueText, p.minimum, p.maximum), names);
        EXPECT_EQ (FlangerParameterList::valueNames (index), names);
        // One step past the maximum, for example 2 for Polarity, must give an empty string rather
        // than a name.
        EXPECT_STREQ (p.valueText (static_cast<int> (p.maximum) + 1), "") << "no name beyond the range";

        // Named for the host and the editor only: preset files keep the number.
        EXPECT_EQ (p.flags & ParameterFlags::storedAsText, 0);
    }

    EXPECT_EQ (FlangerParameterList::valueNames (FlangerParameter::lfoSyncRateA).at (4), "2/1");
    // A continuous parameter, a meter, and the indices just outside the list (-1 and count) all
    // have no names.
    for (const int unnamed : { static_cast<int> (FlangerParameter::dryWet), static_cast<int> (FlangerParameter::lfoAMeter), -1,
                               static_cast<int> (FlangerParameter::count) })
        EXPECT_TRUE (FlangerParameterList::valueNames (unnamed).empty()) << unnamed;
}

TEST (FlangerParameterList, PlacesDefaultsOnTheConverterScales)
{
    const FlangerParameterList list;
    // Converter-scaled parameters place values away from the linear position: 2.75 in 0.1 to 10
    // would sit at (2.75 - 0.1) / 9.9 ≈ 0.268 linearly, but maps near 0.517.
    EXPECT_NEAR (list[FlangerParameter::delayTime]->toNormalised (2.75f), 0.5174f, 1.0e-3f);
    EXPECT_NEAR (list[FlangerParameter::lfoFreeRateA]->toNormalised (1.0f), 0.4606f, 1.0e-3f);
    EXPECT_NEAR (list[FlangerParameter::inputFilterFrequency]->toNormalised (400.0f), 0.4337f, 1.0e-3f);
    // Without converters the mapping is linear: 25 in 0 to 100 gives 25 / 100 = 0.25, checked to a
    // much tighter tolerance.
    EXPECT_NEAR (list[FlangerParameter::dryWet]->toNormalised (25.0f), 0.25f, 1.0e-6f);
}
