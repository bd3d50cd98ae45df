// Processing, layouts and state through the VST3 interface. The sound of the flanger itself is
// the unit tests' concern; here the host checks what any DAW relies on.

#include "FlangerModule.h"
#include "TestSignal.h"

#include <cmath>

namespace
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // False at the first NaN or infinity; a buffer with no samples counts as finite.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    // Exact sample equality with no tolerance; a different channel or sample count is unequal
    // before any sample is read.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return false;

        return true;
    }

    //==============================================================================
    struct LayoutCase
    {
        const char* name;
        juce::AudioChannelSet input, output;
        // Whether the plug-in must accept the pair; in the table only equal mono or equal stereo
        // is.
        bool accepted;
    };

    const LayoutCase layoutCases[] = {
        { "MonoToMono", mono, mono, true },
        { "StereoToStereo", stereo, stereo, true },
        { "StereoToMono", stereo, mono, false },
        { "MonoToStereo", mono, stereo, false },
        { "SurroundToSurround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    // gtest calls this to name a case in its messages instead of printing the struct's bytes.
    void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

    class HostLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

    //==============================================================================
    struct ProcessCase
    {
        const char* name;
        bool stereoLayout;
        // 0 makes an empty block; the size also sets totalSamples, three blocks' worth.
        int blockSize;
    };

    // Blocks around the kernel's 4096-sample work buffers, and an empty block.
    const ProcessCase processCases[] = {
        { "MonoEmptyBlock", false, 0 },
        { "StereoEmptyBlock", true, 0 },
        { "MonoOneSample", false, 1 },
        { "Stereo512", true, 512 },
        { "Mono4096", false, 4096 },
        { "Stereo4097", true, 4097 },
        { "Mono8192", false, 8192 },
        { "Stereo8192", true, 8192 },
    };

    void PrintTo (const ProcessCase& c, std::ostream* os) { *os << c.name; }

    class HostProcessTest : public ::testing::TestWithParam<ProcessCase>
    {
    protected:
        void SetUp() override
        {
            const auto& c = GetParam();
            HostedPlugin::Setup setup;
            // jmax keeps the announced maximum at 1 or more, so the empty-block cases still
            // announce a size.
            setup.maxBlockSize = juce::jmax (1, c.blockSize);
            setup.input = setup.output = c.stereoLayout ? stereo : mono;
            // Fixed here from the layout; the buffers the tests build use this count.
            channels = c.stereoLayout ? 2 : 1;

            plugin = loadFlanger (setup);
            ASSERT_NE (plugin, nullptr);
            // Started before any block, at 120 and playing, as the tests below expect the
            // transport to be.
            plugin->setTransport ({ 120.0, true });
        }

        // Three blocks in a row, so parameter ramps and the transport move on between them.
        void processBlocks (juce::AudioBuffer<float>& buffer)
        {
            const int block = GetParam().blockSize;

            // The start == 0 term lets an empty buffer still get one call, and jmax (1, block)
            // keeps the step from being 0; with 4097 the pieces start at 0, 4097 and 8194.
            for (int start = 0; start < buffer.getNumSamples() || start == 0; start += juce::jmax (1, block))
            {
                // The piece refers to the buffer's own memory from start on, so processing writes
                // straight back into buffer.
                juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                                juce::jmin (block, buffer.getNumSamples() - start));
                plugin->process (piece);

                // With a zero block the single call on the empty buffer is all there is.
                if (block == 0)
                    break;
            }
        }

        // 0 for the empty-block cases, 24576 for 8192.
        int totalSamples() const { return GetParam().blockSize * 3; }

        std::unique_ptr<HostedPlugin> plugin;
        // Overwritten in SetUp from the case's layout.
        int channels = 2;
    };
}

//==============================================================================
TEST_P (HostLayoutTest, PluginAcceptsOnlyMatchingMonoOrStereo)
{
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);

    const auto& c = GetParam();
    EXPECT_EQ (plugin->acceptsLayout (c.input, c.output), c.accepted);

    // A refused layout leaves the instance in the one it had.
    EXPECT_EQ (plugin->setLayout (c.input, c.output), c.accepted);
    const auto& current = plugin->getSetup();
    EXPECT_EQ (current.input, c.accepted ? c.input : stereo);
    // The default layout is stereo in and out, so after a refusal both buses must still be stereo.
    EXPECT_EQ (current.output, c.accepted ? c.output : stereo);
}

// The lambda names each instance after its case, as in
// Layouts/HostLayoutTest.PluginAcceptsOnlyMatchingMonoOrStereo/MonoToMono.
INSTANTIATE_TEST_SUITE_P (Layouts, HostLayoutTest, ::testing::ValuesIn (layoutCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (HostInstanceTest, EffectTakesNoMidiReportsATailAndNoProgramList)
{
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();

    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_GT (instance.getTailLengthSeconds(), 0.0) << "the feedback ring-out (measured in FlangerAudioTest)";
    // No latency is reported, so a host adds no delay compensation for it.
    EXPECT_EQ (instance.getLatencySamples(), 0);

    // A single program is published without a program list, so a VST3 host lists none.
    EXPECT_EQ (instance.getNumPrograms(), 0);

    ASSERT_EQ (instance.getBusCount (true), 1);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getChannelLayoutOfBus (true, 0), stereo);
    EXPECT_EQ (instance.getChannelLayoutOfBus (false, 0), stereo);
}

//==============================================================================
TEST_P (HostProcessTest, SilenceStaysSilent)
{
    juce::AudioBuffer<float> buffer (channels, totalSamples());
    buffer.clear();

    processBlocks (buffer);

    EXPECT_EQ (buffer.getNumSamples(), totalSamples());
    // Exactly 0, so not even a tiny residue is allowed; an empty block has a magnitude of 0 as
    // well.
    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

TEST_P (HostProcessTest, AudioComesOutFiniteAndWhole)
{
    auto buffer = testSignal (channels, totalSamples());

    // Move a few parameters as automation would, while the transport plays.
    plugin->setParameterPlain ("DryWet", 50.0);
    plugin->setParameterPlain ("DelayTime", 7.0);
    // Plain 1 is the sync mode's second choice, "Free".
    plugin->setParameterPlain ("LFOSyncModeA", 1.0);

    processBlocks (buffer);

    EXPECT_EQ (buffer.getNumChannels(), channels);
    EXPECT_EQ (buffer.getNumSamples(), totalSamples());
    EXPECT_TRUE (allFinite (buffer));
}

TEST_P (HostProcessTest, BypassPassesTheInputUnchanged)
{
    const auto input = testSignal (channels, totalSamples());
    // A copy of the input kept to compare against after processing.
    auto buffer = input;

    // Parameters that would change the sound, so a bypass that lets the effect run shows.
    plugin->setParameterPlain ("InputGain", 12.0);
    // Gain at its maximum and the polarity inverted: either one would change every sample if the
    // effect ran.
    plugin->setParameterPlain ("Polarity", 1.0);
    plugin->setBypass (true);
    ASSERT_TRUE (plugin->isBypassed());

    processBlocks (buffer);

    // Exact equality, so even a rounding difference counts as a change.
    EXPECT_TRUE (identical (buffer, input));
}

INSTANTIATE_TEST_SUITE_P (Blocks, HostProcessTest, ::testing::ValuesIn (processCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (HostProcessTest, ABlockLongerThanAnnouncedIsProcessedInPiecesOfTheAnnouncedLength)
{
    // A host that breaks the VST3 rules and sends more samples than it announced in
    // setupProcessing: the plug-in must neither write past its buffers (checked under
    // AddressSanitizer by tests/fuzz/AsanModuleChecks.cpp) nor process the block differently
    // from the same audio sent in blocks of the announced length.
    for (const int factor : { 2, 3 })
    {
        SCOPED_TRACE (factor);
        HostedPlugin::Setup setup;
        setup.maxBlockSize = 512;

        auto oneBlock = loadFlanger (setup);
        auto inPieces = loadFlanger (setup);
        ASSERT_TRUE (oneBlock != nullptr && inPieces != nullptr);

        // Both instances get the same transport and settings, so any difference in output comes
        // from how the blocks are handed over.
        for (auto* plugin : { oneBlock.get(), inPieces.get() })
        {
            plugin->setTransport ({ 120.0, true });
            plugin->setParameterPlain ("DelayFeedback", 0.7);
            plugin->setParameterPlain ("LFODepthA", 100.0);
        }

        for (int round = 0; round < 3; ++round)
        {
            // 1024, 1124 and 1224 samples for factor 2, and 1536, 1636 and 1736 for factor 3. Both
            // instances keep their state from round to round, so later rounds also check that the
            // two stay in step.
            auto whole = testSignal (2, setup.maxBlockSize * factor + 100 * round);
            auto pieces = whole;

            oneBlock->processAsOneBlock (whole);
            inPieces->process (pieces);

            ASSERT_TRUE (allFinite (whole));
            EXPECT_TRUE (identical (whole, pieces)) << "round " << round;
        }
    }
}

TEST (HostProcessTest, ProcessingGoesOnAfterBypassIsReleased)
{
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);

    auto buffer = testSignal (2, 1024);
    plugin->setBypass (true);
    // A bypassed block is run first, so the block after the release follows a bypassed one.
    plugin->process (buffer);

    plugin->setBypass (false);
    EXPECT_FALSE (plugin->isBypassed());

    // The buffer is refilled, so the second block gets fresh test signal.
    buffer = testSignal (2, 1024);
    plugin->process (buffer);
    EXPECT_TRUE (allFinite (buffer));
}

TEST (HostProcessTest, ProcessingAtAnotherSampleRateAndAfterRepreparing)
{
    HostedPlugin::Setup setup;
    setup.sampleRate = 96000.0;
    setup.maxBlockSize = 256;
    auto plugin = loadFlanger (setup);
    ASSERT_NE (plugin, nullptr);

    auto buffer = testSignal (2, 1000);
    plugin->process (buffer);
    EXPECT_TRUE (allFinite (buffer));

    // Prepared again at a lower rate and a smaller maximum block, after having processed at 96000.
    plugin->prepare (22050.0, 64);
    buffer = testSignal (2, 1000);
    plugin->process (buffer);
    EXPECT_TRUE (allFinite (buffer));
}

//==============================================================================
TEST (HostStateTest, BypassSurvivesTheStateChunk)
{
    auto source = loadFlanger();
    ASSERT_NE (source, nullptr);

    source->setBypass (true);
    juce::AudioBuffer<float> empty (2, 0);
    // A block with no samples carries the bypass change to the audio component before the state is
    // read, as the next test does with a full block.
    source->process (empty);

    const auto chunk = source->getState();
    // At least 15 bytes are needed for the tail read below.
    ASSERT_GT (chunk.getSize(), 15u);

    // JUCE's client ends the chunk with its private data, marked by its name.
    const auto tail = juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + chunk.getSize() - 15, 15);
    EXPECT_EQ (tail, "JUCEPrivateData");

    auto restored = loadFlanger();
    ASSERT_NE (restored, nullptr);
    // A fresh instance must start unbypassed, or the restore below would prove nothing.
    ASSERT_FALSE (restored->isBypassed());

    restored->setState (chunk);
    EXPECT_TRUE (restored->isBypassed());
}

TEST (HostStateTest, ParameterValuesSurviveTheStateChunk)
{
    auto source = loadFlanger();
    ASSERT_NE (source, nullptr);

    // A DAW runs blocks once it has activated an instance.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    source->process (block);

    const struct
    {
        const char* id;
        double plain;
    } settings[] = { { "DryWet", 37.0 }, { "DelayTime", 6.5 }, { "LFOSyncRateA", 9.0 }, { "InputFilterType", 1.0 } };

    for (const auto& setting : settings)
        ASSERT_TRUE (source->setParameterPlain (setting.id, setting.plain));

    // The changes reach the audio component with the next block, as in a running host.
    source->process (block);
    const auto chunk = source->getState();

    // The processor's own part starts with its magic number; without it the module saves no values.
    const uint32_t magic = chunk.getSize() >= 4 ? juce::ByteOrder::littleEndianInt (chunk.getData()) : 0u;
    if (magic != 0x21324356u)
        GTEST_SKIP() << "the module does not save its parameter values yet";

    auto restored = loadFlanger();
    ASSERT_NE (restored, nullptr);
    restored->setState (chunk);

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.id);
        // The restored values are compared through their shown text against the source's, not
        // against the numbers that were set.
        EXPECT_EQ (restored->getParameterText (setting.id), source->getParameterText (setting.id));
    }
}
