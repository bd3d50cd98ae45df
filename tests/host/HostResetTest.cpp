// A DAW stops and starts the effect around a transport stop, an export or a new set-up: VST3
// setProcessing (false) and (true), or a deactivation and re-activation. Whatever it heard before
// must not sound after that: the next passage renders exactly as in a fresh instance with the same
// parameter values, and the same range rendered twice gives the same samples.

#include "FlangerModule.h"
#include "LeanVst3Plugin.h"
#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockLength = 512;

    struct Setting
    {
        const char* id;
        double plain;
    };

    struct ResetCase
    {
        const char* name;
        std::vector<Setting> settings;
    };

    void PrintTo (const ResetCase& c, std::ostream* os) { *os << c.name; }

    // On top of the default preset: both LFOs and the envelope at work, LFO B on the delay time
    // unless a case aims it elsewhere.
    const std::vector<Setting> modulated { { "LFODepthA", 70.0 }, { "LFODepthB", 60.0 }, { "EnvelopeAmount", 80.0 },
                                           { "Width", 0.3 } };

    std::vector<Setting> with (std::vector<Setting> settings)
    {
        settings.insert (settings.begin(), modulated.begin(), modulated.end());
        return settings;
    }

    const ResetCase resetCases[] = {
        { "FreeLfosWithFeedback", with ({ { "LFOSyncModeA", 1.0 }, { "LFOSyncModeB", 1.0 }, { "LFOTypeB", 1.0 },
                                          { "LFOFreeRateA", 3.0 }, { "LFOFreeRateB", 5.0 }, { "LFOPhaseA", 90.0 },
                                          { "DelayFeedback", 0.9 } }) },
        { "FreeRandomStepsWithoutFeedback", with ({ { "LFOSyncModeA", 1.0 }, { "LFOSyncModeB", 1.0 }, { "LFOTypeA", 5.0 },
                                                    { "LFOTypeB", 5.0 }, { "LFOFreeRateA", 7.0 }, { "LFOFreeRateB", 3.0 },
                                                    { "LFOPhaseB", -45.0 }, { "DelayFeedback", 0.0 } }) },
        { "SyncedLfosWithFeedback", with ({ { "LFOSyncModeA", 0.0 }, { "LFOSyncModeB", 0.0 }, { "LFOSyncRateA", 10.0 },
                                            { "LFOSyncRateB", 13.0 }, { "LFOBDestination", 1.0 }, { "DelayFeedback", 0.8 } }) },
        // LFO A's channels a quarter cycle apart: each channel is rendered and smoothed on its own.
        { "SyncedSineWithAPhaseDifference", with ({ { "LFOSyncModeA", 0.0 }, { "LFODepthA", 90.0 }, { "LFOPhaseA", 90.0 },
                                                    { "DelayFeedback", 0.85 } }) },
        { "SyncedRandomStepsWithoutFeedback", with ({ { "LFOSyncModeA", 0.0 }, { "LFOSyncModeB", 0.0 }, { "LFOTypeA", 5.0 },
                                                      { "LFOTypeB", 5.0 }, { "LFOSyncRateA", 13.0 }, { "LFOPhaseA", 90.0 },
                                                      { "LFOBDestination", 2.0 }, { "DelayFeedback", 0.0 } }) },
    };

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;
        return true;
    }

    // The largest difference between two renders in dB (-1000 for none), for the failure message.
    double largestDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::fabs (a.getSample (c, i) - b.getSample (c, i)));
        return juce::Decibels::gainToDecibels (static_cast<double> (largest), -1000.0);
    }
}

//==============================================================================
// Through JUCE's hosting, as a JUCE-based DAW drives the module.
namespace
{
    HostedPlugin::Setup hostedSetup()
    {
        HostedPlugin::Setup setup;
        setup.sampleRate = sampleRate;
        setup.maxBlockSize = blockLength;
        return setup;
    }

    struct Restart
    {
        const char* name;
        std::function<void (HostedPlugin&)> apply;
    };

    const Restart hostedRestarts[] = {
        // setProcessing (false), setActive (false), setupProcessing, setActive (true), setProcessing (true).
        { "release and prepare", [] (HostedPlugin& p) { p.prepare (sampleRate, blockLength); } },
        // setProcessing (false), setActive (false), setActive (true), setProcessing (true).
        { "the hosting's reset", [] (HostedPlugin& p) { p.getInstance().reset(); } },
    };

    // What the used instance played before the restart.
    struct Past
    {
        const char* name;
        bool playing;
        int startSample; // where the play head stands or starts
        int length;
        float gain;      // of the test signal; 0 for silence
    };

    const Past pasts[] = {
        { "a second of silence, the play head standing at 0", false, 0, 48000, 0.0f },
        { "two loud seconds played from the song's start", true, 0, 2 * 48000, 1.8f },
        { "two loud seconds played from bar 21", true, 40 * 48000, 2 * 48000, 1.8f },
    };

    // What the host tells of its transport while the passage plays after the restart.
    struct PassageTransport
    {
        const char* name;
        TransportSettings settings;
    };

    const PassageTransport passageTransports[] = {
        { "playing from 0 at 120 bpm", { 120.0, true } },
        // A host without a transport: the block after the restart has no tempo and no position,
        // as a fresh instance's first block has none.
        { "no position reported", { 120.0, true, false } },
    };

    // How a fresh instance gets a project's values: DAWs restore the state before or after they
    // activate the effect, and some set the values as parameters before the first block.
    struct FreshStart
    {
        const char* name;
        std::function<void (HostedPlugin&, const juce::MemoryBlock&, const std::vector<Setting>&)> apply;
    };

    const FreshStart freshStarts[] = {
        { "state restored, then activated",
          [] (HostedPlugin& p, const juce::MemoryBlock& state, const std::vector<Setting>&)
          {
              p.setState (state);
              p.activate();
          } },
        { "activated, then state restored",
          [] (HostedPlugin& p, const juce::MemoryBlock& state, const std::vector<Setting>&)
          {
              p.activate();
              p.setState (state);
          } },
        { "activated, then each value set before the first block",
          [] (HostedPlugin& p, const juce::MemoryBlock&, const std::vector<Setting>& settings)
          {
              p.activate();
              for (const auto& s : settings)
                  ASSERT_TRUE (p.setParameterPlain (s.id, s.plain)) << s.id;
              ASSERT_TRUE (p.setParameterPlain ("DelayTime", 6.5));
          } },
    };
}

class HostResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P (HostResetTest, APassageAfterARestartSoundsAsInAFreshInstance)
{
    const auto passage = testSignal (2, 48000);

    for (const auto& transport : passageTransports)
    {
        SCOPED_TRACE (transport.name);
        juce::AudioBuffer<float> expected;

        for (const auto& past : pasts)
        {
            SCOPED_TRACE (past.name);
            for (const auto& restart : hostedRestarts)
            {
                SCOPED_TRACE (restart.name);
                auto used = loadFlanger (hostedSetup());
                ASSERT_NE (used, nullptr);
                for (const auto& s : GetParam().settings)
                    ASSERT_TRUE (used->setParameterPlain (s.id, s.plain)) << s.id;

                // The past, ending with a glide of the delay time under way.
                used->setTransport ({ 120.0, past.playing });
                used->getPlayHead().locate (past.startSample);
                auto played = testSignal (2, past.length);
                played.applyGain (past.gain);
                used->process (played);
                used->setParameterPlain ("DelayTime", 6.5);
                juce::AudioBuffer<float> block (2, blockLength);
                block.clear();
                used->process (block);

                restart.apply (*used);
                used->setTransport (transport.settings);
                used->getPlayHead().rewind();
                auto afterRestart = passage;
                used->process (afterRestart);

                // A fresh instance given the used one's values as a DAW opens a project, in each
                // order DAWs use: all render alike.
                if (expected.getNumSamples() == 0)
                {
                    const auto state = used->getState();
                    for (const auto& start : freshStarts)
                    {
                        SCOPED_TRACE (start.name);
                        juce::String error;
                        auto fresh = HostedPlugin::create (flangerBundle(), hostedSetup(), error);
                        ASSERT_NE (fresh, nullptr) << error;
                        start.apply (*fresh, state, GetParam().settings);
                        fresh->setTransport (transport.settings);
                        auto rendered = passage;
                        fresh->process (rendered);

                        if (expected.getNumSamples() == 0)
                            expected = rendered;
                        else
                            EXPECT_TRUE (sameSamples (rendered, expected)) << "largest difference " << largestDifferenceDb (rendered, expected) << " dB";
                    }
                }

                EXPECT_TRUE (sameSamples (afterRestart, expected)) << "largest difference " << largestDifferenceDb (afterRestart, expected) << " dB";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, HostResetTest, ::testing::ValuesIn (resetCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Straight through IAudioProcessor, as a DAW's audio engine stops and starts processing around an
// export: setProcessing alone, without a new activation.
namespace
{
    struct LeanRig
    {
        std::unique_ptr<LeanVst3Plugin> plugin;

        explicit LeanRig (const std::vector<Setting>& settings)
        {
            LeanVst3Plugin::Setup setup;
            setup.sampleRate = sampleRate;
            setup.maxBlockSize = blockLength;
            juce::String error;
            plugin = LeanVst3Plugin::load (flangerBundle(), setup, error);
            EXPECT_NE (plugin, nullptr) << error;
            if (plugin != nullptr)
                for (const auto& s : settings)
                    change (s.id, s.plain);
        }

        // Queued for the next block, as automation plays back.
        void change (const char* id, double plain)
        {
            const auto parameter = plugin->findParameter (id);
            ASSERT_TRUE (parameter.has_value()) << id;
            const auto normalised = plugin->normalisedForPlain (*parameter, plain);
            ASSERT_TRUE (normalised.has_value()) << id;
            EXPECT_TRUE (plugin->queueChange (*parameter, *normalised)) << id;
        }

        juce::AudioBuffer<float> render (juce::AudioBuffer<float> buffer)
        {
            for (int offset = 0; offset < buffer.getNumSamples(); offset += blockLength)
            {
                const int length = std::min (blockLength, buffer.getNumSamples() - offset);
                float* channels[2] = { buffer.getWritePointer (0) + offset, buffer.getWritePointer (1) + offset };
                EXPECT_TRUE (plugin->process (channels, channels, length));
            }
            return buffer;
        }

        // A stop, a locate to the song's start and a new start, as a DAW exports a range.
        juce::AudioBuffer<float> exportRange (const juce::AudioBuffer<float>& passage)
        {
            EXPECT_TRUE (plugin->setProcessing (false));
            EXPECT_TRUE (plugin->setProcessing (true));
            plugin->setSamplePosition (0);
            return render (passage);
        }
    };
}

class HostResetLeanTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P (HostResetLeanTest, ARangeExportedTwiceAfterAnyPastRendersTheSame)
{
    const auto passage = testSignal (2, 48000);
    auto past = testSignal (2, 2 * 48000);
    past.applyGain (1.8f);

    // A loud past, and an export taken while a glide of the delay time is under way.
    LeanRig used (GetParam().settings);
    ASSERT_NE (used.plugin, nullptr);
    used.render (past);
    used.change ("DelayTime", 6.5);
    juce::AudioBuffer<float> block (2, blockLength);
    block.clear();
    used.render (block);
    const auto first = used.exportRange (passage);
    const auto second = used.exportRange (passage);

    // Another instance with the same values, whose past is only silence.
    LeanRig quiet (GetParam().settings);
    ASSERT_NE (quiet.plugin, nullptr);
    quiet.change ("DelayTime", 6.5);
    juce::AudioBuffer<float> silence (2, 8 * blockLength);
    silence.clear();
    quiet.render (silence);
    const auto other = quiet.exportRange (passage);

    EXPECT_TRUE (sameSamples (first, second)) << "largest difference " << largestDifferenceDb (first, second) << " dB";
    EXPECT_TRUE (sameSamples (first, other)) << "largest difference " << largestDifferenceDb (first, other) << " dB";
}

INSTANTIATE_TEST_SUITE_P (Settings, HostResetLeanTest, ::testing::ValuesIn (resetCases),
                          [] (const auto& info) { return std::string (info.param.name); });
