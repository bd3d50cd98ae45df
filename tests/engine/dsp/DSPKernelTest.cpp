/*
 * Exercises the parameter handling shared by DSP kernels through a small kernel whose blocks only
 * fill per-sample parameter buffers. Each process call runs beginBlock over one buffer list, so
 * values(i) shows what a block would hand to audio code, and smoother(i) exposes the glide state
 * behind it. Changes enter through setParameter with a ramp length and are taken up by the next
 * block, by prepareToPlay or by applyPendingParameterChanges. Discrete changes come back through
 * discreteParameterChanged, which records how many blocks had already run. Further tests cover
 * ramp length per sample rate, target conversion, meter storage, randomising and the random
 * generator.
 */
#include "engine/dsp/FilterDSPKernel.h"
#include "engine/dsp/flanger/FlangerDSPKernel.h"
#include "engine/dsp/flanger/FlangerParameterList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    // Indices of the eight parameters TestParameterList adds, in the order it adds them; the
    // kernel and the tests address parameters by these numbers.
    enum TestIndex
    {
        level = 0,    // percent, glides
        cutoff = 1,   // frequency, glides in the note domain
        steps = 2,    // continuous integer
        mode = 3,     // discrete integer 0..5
        meter = 4,
        scaled = 5,   // percent with scale 0.01
        table = 6,    // value table
        toggle = 7    // boolean
    };

    class TestParameterList : public ParameterList
    {
    public:
        TestParameterList()
        {
            const auto ranges = buildParameterRangeTable();
            addParameter().setUp ("Level", ranges[5], 50.0f);
            addParameter().setUp ("Cutoff", ranges[20], 1000.0f);
            addParameter().setUp ("Steps", ranges[13], 0.0f);
            addParameter().setUp ("Mode", ranges[27], 0.0f);
            addParameter().setUpMeter ("Meter");
            addParameter().setUp ("Scaled", ranges[8], 50.0f);

            // A copy of one shared range with maximum 2, so positions 0, 1 and 2 pick the table
            // entries 10, 20 and 30; the targets test rounds and clamps into this span.
            ParameterRange withTable = ranges[2];
            withTable.maximum = 2.0f;
            withTable.valueTable = { 10.0f, 20.0f, 30.0f };
            addParameter().setUp ("Table", withTable, 0.0f);

            addParameter().setUp ("Toggle", ranges[0], 0.0f);
        }

        // Keeps level out of randomise(), which is why the dice test expects one pair fewer and
        // never sees index level.
        std::vector<int64_t> randomiseExcludedIndices() const override { return { level }; }
    };

    class TestKernel : public FilterDSPKernel
    {
    public:
        // The list exists from construction, so setParameter and meterBuffer work before any
        // prepareToPlay.
        TestKernel() { setParameterList (std::make_unique<TestParameterList>()); }

        // One block fills the chosen list for n samples, and only then does the count rise, so a
        // discrete change delivered inside beginBlock is recorded with the number of blocks before
        // this one.
        void process (int n) override
        {
            // Alternating between two lists makes every block a fill of every parameter.
            current = alternateLists && (blocks % 2) != 0 ? &otherBuffers : &buffers;
            beginBlock (n, *current);
            ++blocks;
        }

        void discreteParameterChanged (int index, float value) override
        {
            // A call made by prepareToPlay, before any block, records 0 here.
            discreteCalls.push_back ({ index, value, blocks });
        }

        // Empty, so the reset test calls DSPKernel::reset by its qualified name to reach the base
        // class's handling.
        void reset() override {}

        // Reads from the list the last block filled; with alternateLists set that list changes
        // every block.
        const float* values (int index) const { return (*current)[static_cast<size_t> (index)].values; }
        // Lets tests inspect target, remaining, constantFilled and the constant buffer directly.
        ParameterSmoother& smoother (int index) const { return *getParameters()[static_cast<size_t> (index)]->smoother; }

        struct DiscreteCall
        {
            int index;
            float value;
            // The value of blocks when the call came, that is the number of process calls already
            // finished.
            int blocksBefore;
        };

        // Two lists so the reference kernel in the fill test can switch lists on every block.
        ParameterBufferList buffers, otherBuffers;
        ParameterBufferList* current = &buffers;
        bool alternateLists = false;
        std::vector<DiscreteCall> discreteCalls;
        int blocks = 0;
    };

    class KernelTest : public ::testing::Test
    {
    protected:
        // Two channels at 44.1 kHz unless a test passes another rate; at 44.1 kHz a ramp is 881
        // samples.
        void prepare (double rate = 44100.0) { kernel.prepareToPlay (2, rate); }

        TestKernel kernel;
    };
}

TEST (DSPKernelRamp, LengthFollowsTheSampleRate)
{
    // Expected ramps are one less than the rate over 50, rounded up: 44100 / 50 = 882 gives 881,
    // and 44100.3, stored as the nearest float 44100.30078125, gives 882.006, rounded up to 883,
    // hence 882.
    const struct
    {
        double rate;
        uint64_t ramp;
        double stored;
    } cases[] = {
        { 44100.0, 881, 44100.0 },
        { 48000.0, 959, 48000.0 },
        { 88200.0, 1763, 88200.0 },
        { 96000.0, 1919, 96000.0 },
        { 44100.3, 882, 44100.30078125 },
    };

    for (const auto& c : cases)
    {
        TestKernel kernel;
        kernel.prepareToPlay (2, c.rate);
        EXPECT_EQ (kernel.getRampSamples(), c.ramp) << c.rate;
        EXPECT_EQ (kernel.sampleRate, c.stored) << c.rate;
    }
}

TEST_F (KernelTest, FirstPrepareSnapsEveryParameterToItsDefault)
{
    // The first preparation puts each smoother straight on its default, so the first block is
    // flat: cutoff in the note domain, scaled at 50 × 0.01 and table at its first entry.
    prepare();
    kernel.process (16);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ (kernel.values (level)[i], 50.0f);
        EXPECT_FLOAT_EQ (kernel.values (cutoff)[i], frequencyToNote (1000.0f));
        EXPECT_FLOAT_EQ (kernel.values (scaled)[i], 0.5f);
        EXPECT_FLOAT_EQ (kernel.values (table)[i], 10.0f);
    }
}

TEST_F (KernelTest, GlideAcrossBlocksEndsExactlyAtTheTarget)
{
    prepare();
    kernel.process (512);
    // A glide of 881 samples from 50 to 100; it starts with the next block, whose first sample is
    // still 50.
    kernel.setParameter (level, 100.0f, kernel.getRampSamples());

    kernel.process (512);
    const float* v = kernel.values (level);
    // The step is (50 − 100) / 881 ≈ −0.0568, so after 511 samples the value is 50 + 511 × 0.0568
    // ≈ 79.0.
    const float step = (50.0f - 100.0f) / 881.0f;
    EXPECT_FLOAT_EQ (v[0], 50.0f);
    EXPECT_NEAR (v[511], 50.0f - 511.0f * step, 1.0e-3f);

    // v is read again after this block, so the level values must be written to the same storage
    // block after block.
    kernel.process (512);
    // 512 + 369 = 881: index 369 of this block is the 881st sample of the glide, which must land
    // on 100 exactly rather than by accumulated steps.
    for (int i = 0; i < 369; ++i)
        EXPECT_LT (v[i], 100.0f) << i;
    for (int i = 369; i < 512; ++i)
        EXPECT_EQ (v[i], 100.0f) << i;
    for (int i = 1; i < 512; ++i)
        EXPECT_GE (v[i], v[i - 1]) << i;

    // The block after the glide ends marks the smoother constant.
    kernel.process (512);
    EXPECT_TRUE (kernel.smoother (level).constantFilled);

    // A constant for the same block length is not written again; another length rewrites it.
    kernel.smoother (level).buffer[0] = -1.0f;
    kernel.process (512);
    EXPECT_EQ (v[0], -1.0f);
    // Another length rewrites the constant, so the −1 is gone.
    kernel.process (256);
    EXPECT_EQ (v[0], 100.0f);
}

TEST_F (KernelTest, ResetLandsEveryGlideOnItsTarget)
{
    // The host stopped processing: a glide under way and a change no block has taken yet both
    // stand at their targets from the next block on, an integer one on its whole number.
    prepare();
    kernel.process (64);
    kernel.setParameter (level, 80.0f, kernel.getRampSamples());
    kernel.process (64);
    // No block has taken this change when reset comes.
    kernel.setParameter (steps, 2.6f, kernel.getRampSamples());

    kernel.DSPKernel::reset();
    // Level stands at 80 and steps at 2.6 rounded to 3 from the first sample on.
    kernel.process (64);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (kernel.values (level)[i], 80.0f) << i;
        EXPECT_EQ (kernel.values (steps)[i], 3.0f) << i;
    }
}

TEST (DSPKernelFill, BlocksThatFillOnlyWhatMovedShowWhatAFullFillShows)
{
    // A block fills only the parameters changed or still gliding; the reference fills every one
    // at every block. Changes come and glides end at various block lengths.
    TestKernel partial, full;
    // full writes every parameter each block; partial keeps one list and writes only what moved.
    full.alternateLists = true;
    for (auto* kernel : { &partial, &full })
        kernel->prepareToPlay (2, 44100.0);

    struct Change
    {
        int index;
        float value;
    };
    struct Block
    {
        int length;
        std::vector<Change> changes;
    };
    // Lengths from 7 to 1000 make 881-sample glides end at different points inside blocks and let
    // changes arrive while others are still moving.
    const Block blocks[] = {
        { 64, { { level, 80.0f } } },
        { 64, {} },
        { 32, { { cutoff, 2000.0f }, { scaled, 10.0f } } },
        { 32, { { level, 20.0f } } },
        { 128, {} },
        { 512, { { steps, 5.0f }, { table, 2.0f } } },
        { 512, {} },
        { 1000, {} },
        { 1000, {} },
        { 1000, { { cutoff, 300.0f } } },
        { 7, {} },
        { 1000, {} },
        { 1000, {} },
    };

    int number = 0;
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (number++);
        for (auto* kernel : { &partial, &full })
        {
            for (const auto& change : block.changes)
                kernel->setParameter (static_cast<uint64_t> (change.index), change.value, kernel->getRampSamples());
            kernel->process (block.length);
        }

        // Every sample of each smoothed parameter must match bit for bit; mode, meter and toggle
        // are not compared.
        for (const int index : { level, cutoff, steps, scaled, table })
            for (int i = 0; i < block.length; ++i)
                ASSERT_EQ (partial.values (index)[i], full.values (index)[i]) << index << " " << i;
    }

    // Both end at rest on their targets.
    EXPECT_EQ (partial.values (level)[0], 20.0f);
    EXPECT_EQ (partial.values (steps)[999], 5.0f);
}

TEST_F (KernelTest, SecondChangeDuringAGlideStartsFromTheValueReached)
{
    prepare();
    kernel.process (1);
    // Ramp 0 still glides: 440 samples later the value is 50 + 440 × 50 / 881 ≈ 74.97, so 0 takes
    // the default 881-sample ramp.
    kernel.setParameter (level, 100.0f, 0);
    kernel.process (440);
    const float reached = kernel.smoother (level).currentValue();
    EXPECT_NEAR (reached, 75.0f, 0.1f);

    kernel.setParameter (level, 0.0f, 0);
    // The new glide starts from the value reached, not from the old start or target.
    kernel.process (1);
    EXPECT_FLOAT_EQ (kernel.values (level)[0], reached);

    // Index 880 here is the 881st sample after the one holding the reached value, where the glide
    // lands on 0.
    kernel.process (881);
    EXPECT_FLOAT_EQ (kernel.values (level)[880], 0.0f);
}

TEST_F (KernelTest, ChangeBeforeTheFirstPrepareJumps)
{
    // Without a preparation there is no glide: the whole first block holds 80.
    kernel.setParameter (level, 80.0f, 0);
    kernel.process (64);

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (kernel.values (level)[i], 80.0f);
}

TEST_F (KernelTest, FirstPrepareStartsFromTheValuesHandedOverBeforeItWithoutAGlide)
{
    kernel.setParameter (level, 80.0f, 0);
    kernel.setParameter (cutoff, 250.0f, 0);
    kernel.setParameter (mode, 3.0f, 0);
    // The values set before the first preparation become its starting point; mode's change reaches
    // discreteParameterChanged inside prepareToPlay.
    prepare();

    ASSERT_FALSE (kernel.discreteCalls.empty());
    EXPECT_EQ (kernel.discreteCalls.back().index, mode);
    EXPECT_EQ (kernel.discreteCalls.back().value, 3.0f);
    EXPECT_EQ (kernel.discreteCalls.back().blocksBefore, 0) << "applied by the preparation, before any block";

    kernel.process (16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (kernel.values (level)[i], 80.0f);
        EXPECT_FLOAT_EQ (kernel.values (cutoff)[i], frequencyToNote (250.0f));
        EXPECT_FLOAT_EQ (kernel.values (scaled)[i], 0.5f) << "a parameter nobody touched starts at its default";
    }

    // A second preparation: nothing has sounded since, so its first block starts at a value set
    // meanwhile; a change after that block glides over the new ramp length.
    prepare (48000.0);
    // The new preparation at 48 kHz makes the ramp 959 samples.
    kernel.setParameter (level, 20.0f, kernel.getRampSamples());
    kernel.process (16);
    EXPECT_EQ (kernel.values (level)[0], 20.0f);
    EXPECT_EQ (kernel.values (level)[15], 20.0f);
    kernel.setParameter (level, 60.0f, kernel.getRampSamples());
    kernel.process (16);
    EXPECT_GT (kernel.values (level)[15], 20.0f);
    // One 16-sample block into the 959-sample glide leaves 959 − 16 = 943.
    EXPECT_EQ (kernel.smoother (level).remaining, 959u - 16u);
}

TEST_F (KernelTest, TargetsAreClampedRoundedAndConverted)
{
    prepare();

    // Level clamps to 0..100; steps rounds half away from zero, 2.6 → 3 and −2.5 → −3; cutoff
    // clamps to 20..20000 Hz then becomes a note; scaled clamps then multiplies by 0.01, 300 → 100
    // → 1; table rounds and clamps a position into 0..2, 1.4 → 1 → 20, 1.5 → 2 → 30, 9 → 2 → 30
    // and −4 → 0 → 10.
    const struct
    {
        int index;
        float value;
        float target;
    } cases[] = {
        { level, 250.0f, 100.0f },
        { level, -3.0f, 0.0f },
        { steps, 2.6f, 3.0f },
        { steps, -2.5f, -3.0f },
        { cutoff, 0.0f, frequencyToNote (20.0f) },
        { cutoff, 880.0f, frequencyToNote (880.0f) },
        { cutoff, 1.0e9f, frequencyToNote (20000.0f) },
        { scaled, 30.0f, 0.3f },
        { scaled, 300.0f, 1.0f },
        { table, 1.4f, 20.0f },
        { table, 1.5f, 30.0f },
        { table, 9.0f, 30.0f },
        { table, -4.0f, 10.0f },
        { toggle, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        kernel.setParameter (static_cast<uint64_t> (c.index), c.value, 0);
        // Takes the change up without running a block, so the target can be read at once.
        kernel.applyPendingParameterChanges();
        EXPECT_FLOAT_EQ (kernel.smoother (c.index).target, c.target) << c.index << " " << c.value;
    }
}

TEST_F (KernelTest, DiscreteValuesAreClampedForTheRecordAndPassedOnUnchangedBetweenBlocks)
{
    prepare();
    kernel.discreteCalls.clear();
    kernel.process (32);

    kernel.setParameter (mode, 3.0f, 0);
    kernel.setParameter (mode, 7.2f, 0); // the latest value wins
    // setParameter alone calls nothing; the change waits for the next block.
    EXPECT_TRUE (kernel.discreteCalls.empty());

    kernel.process (32);
    ASSERT_EQ (kernel.discreteCalls.size(), 1u);
    EXPECT_EQ (kernel.discreteCalls[0].index, mode);
    // The callback gets 7.2 as it was set, while the stored current value is clamped to the top of
    // mode's range, 5; blocksBefore 1 shows delivery inside the second block.
    EXPECT_FLOAT_EQ (kernel.discreteCalls[0].value, 7.2f);
    EXPECT_EQ (kernel.discreteCalls[0].blocksBefore, 1);
    EXPECT_FLOAT_EQ (kernel.getParameters()[mode]->currentValue, 5.0f);
}

TEST_F (KernelTest, NonNumbersAreIgnored)
{
    prepare();
    kernel.setParameter (level, std::nanf (""), 0);
    kernel.process (8);
    // A NaN change is dropped, so the default 50 holds to the block's last sample.
    EXPECT_EQ (kernel.values (level)[7], 50.0f);
}

TEST_F (KernelTest, MetersAppearWithTheFirstPrepareAndKeepTheirPlace)
{
    // No meter storage exists before the first preparation.
    EXPECT_EQ (kernel.meterBuffer (meter), nullptr);

    prepare (44100.0);
    const auto* buffer = kernel.meterBuffer (meter);
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (buffer[0].load(), 0.0f);
    // Only meter parameters get a buffer.
    EXPECT_EQ (kernel.meterBuffer (level), nullptr);

    kernel.setParameter (level, 90.0f, 0);
    kernel.process (100);

    prepare (96000.0);
    EXPECT_EQ (kernel.getRampSamples(), 1919u);
    // Re-preparing at another rate keeps the meter storage at the same address.
    EXPECT_EQ (kernel.meterBuffer (meter), buffer);

    // A later prepare starts its first block at the values set, never back at the defaults.
    kernel.process (1);
    EXPECT_EQ (kernel.values (level)[0], 90.0f);
}

TEST (DSPKernelDice, DrawsEveryEligibleParameterWithinItsKind)
{
    TestKernel kernel;
    // A fixed seed makes the 200 rounds repeatable.
    kernel.diceRandom.seed (1234);

    for (int round = 0; round < 200; ++round)
    {
        const auto pairs = kernel.randomise();
        ASSERT_EQ (pairs.size(), 6u); // 8 parameters less the meter and the excluded level

        for (const auto& pair : pairs)
        {
            const Parameter& p = *pair.parameter;
            EXPECT_FALSE (p.isMeter);
            EXPECT_NE (p.index, level);
            EXPECT_GE (pair.value, p.minimum) << p.id;
            EXPECT_LE (pair.value, p.maximum) << p.id;

            // Integer and boolean draws must be whole numbers.
            if (p.unit == ParameterUnit::integer || p.unit == ParameterUnit::boolean)
                EXPECT_EQ (pair.value, std::round (pair.value)) << p.id;
        }
    }
}

TEST (DSPKernelDice, FlangerNarrowsItsWetLevelAndInputFilter)
{
    FlangerDSPKernel kernel;
    kernel.diceRandom.seed (99);
    std::set<int> seen;

    for (int round = 0; round < 300; ++round)
    {
        const auto pairs = kernel.randomise();
        // 26 parameters drawn each round; dryWet and the input filter's frequency and resonance
        // come from spans narrower than their ranges.
        ASSERT_EQ (pairs.size(), 26u);

        for (const auto& pair : pairs)
        {
            seen.insert (pair.parameter->index);
            const float v = pair.value;

            switch (pair.parameter->index)
            {
                case FlangerParameter::dryWet: EXPECT_GE (v, 20.0f); EXPECT_LE (v, 100.0f); break;
                case FlangerParameter::inputFilterFrequency: EXPECT_GE (v, 20.0f); EXPECT_LE (v, 2000.0f); break;
                case FlangerParameter::inputFilterResonance: EXPECT_GE (v, -6.0f); EXPECT_LE (v, 6.0f); break;
                default: EXPECT_GE (v, pair.parameter->minimum); EXPECT_LE (v, pair.parameter->maximum); break;
            }
        }
    }

    // inputGain and lfoAMeter are never drawn, while over 300 rounds each of the 26 drawn indices
    // appears.
    EXPECT_EQ (seen.count (FlangerParameter::inputGain), 0u);
    EXPECT_EQ (seen.count (FlangerParameter::lfoAMeter), 0u);
    EXPECT_EQ (seen.size(), 26u);
}

TEST (RandomGenerator, GivesFifteenBitValuesReproduciblyFromASeed)
{
    // Two generators with one seed must give the same sequence, each value within 15 bits,
    // 0..32767.
    RandomGenerator a (7), b (7);
    int highest = 0;

    for (int i = 0; i < 100000; ++i)
    {
        const int value = a.next();
        EXPECT_EQ (value, b.next());
        ASSERT_GE (value, 0);
        ASSERT_LE (value, 32767);
        highest = std::max (highest, value);
    }

    // Over 100000 draws the highest must come within 67 of 32767, so the top of the range is
    // reached.
    EXPECT_GT (highest, 32700);
}
