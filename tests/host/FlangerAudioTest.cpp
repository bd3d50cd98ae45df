// The flanger's sound, measured through the VST3 interface: delays, glides, polarity, the input
// filter, the width, a tempo-synced LFO, and stability under any setting.

#include "FlangerModule.h"

#include <cmath>
#include <limits>

namespace
{
    // An instance with a plain sound: full wet, no modulation, no feedback, a flat input filter.
    struct Flanger
    {
        // Owns the loaded instance. It stays null when loading fails; loadFlanger has already
        // reported that, and the constructor skips its first block in that case.
        std::unique_ptr<HostedPlugin> plugin;
        int channels = 2;
        int64_t processed = 0;

        // Input and output get the same layout, and channels follows it (1 for mono, 2 for
        // stereo), so every buffer a test builds matches the instance.
        explicit Flanger (double sampleRate, bool stereo = true, int blockSize = 512)
        {
            HostedPlugin::Setup setup;
            setup.sampleRate = sampleRate;
            setup.maxBlockSize = blockSize;
            setup.input = setup.output = stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
            channels = stereo ? 2 : 1;
            plugin = loadFlanger (setup);

            // A DAW runs blocks as soon as it has activated an instance; the rig starts the same way.
            if (plugin != nullptr)
            {
                // The first block is silence at the full block size, so any block-start behaviour
                // of the instance happens before a test sets its parameters.
                juce::AudioBuffer<float> first (channels, blockSize);
                first.clear();
                plugin->process (first);
            }
        }

        // A refused value fails the test under the parameter's ID, but as an EXPECT it lets the
        // test go on to check the sound.
        void set (const char* id, double plain) { EXPECT_TRUE (plugin->setParameterPlain (id, plain)) << id; }

        // Sets ten parameters and leaves DelayTime to each test. It does not wait for the glides;
        // a test calls settle or runs long enough itself.
        void setPlain()
        {
            set ("DryWet", 100.0);
            set ("InputGain", 0.0);
            set ("InputFilterResonance", 0.0);
            set ("InputFilterType", 0.0);
            set ("DelayFeedback", 0.0);
            set ("LFODepthA", 0.0);
            set ("LFODepthB", 0.0);
            set ("EnvelopeAmount", 0.0);
            set ("Width", 0.0);
            set ("Polarity", 0.0);
        }

        // Works on a copy, so the caller still holds the input and can subtract it from the output
        // to isolate the wet part, as wetPeak does.
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
        {
            auto buffer = input;
            plugin->process (buffer);
            processed += buffer.getNumSamples();
            return buffer;
        }

        // Lets every glide finish on silence.
        void settle (int samples = 8192)
        {
            juce::AudioBuffer<float> silence (channels, samples);
            silence.clear();
            run (silence);
        }
    };

    juce::AudioBuffer<float> filled (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
        return b;
    }

    // A linear congruential generator that wraps modulo 2^32 through unsigned overflow. The top 24
    // bits are scaled into [0, 1) and then mapped to [-1, 1). The seed runs on across channels, so
    // the channels differ, and the same seed always gives the same buffer. From seed 1 the first
    // value is 1015568748, shifted to 3967065, giving about -0.5271.
    juce::AudioBuffer<float> noise (int channels, int samples, uint32_t seed = 1)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                b.setSample (c, i, static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f);
            }
        return b;
    }

    // Position of the largest wet value (output minus input) in [from, to) of a channel.
    int wetPeak (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int channel, int from, int to)
    {
        // For an empty range this returns from. Starting largest at -1 means even an all-zero
        // range picks a sample, and on a tie the earliest sample wins.
        int best = from;
        float largest = -1.0f;
        for (int i = from; i < to; ++i)
        {
            const float w = std::fabs (out.getSample (channel, i) - in.getSample (channel, i));
            if (w > largest)
            {
                largest = w;
                best = i;
            }
        }
        return best;
    }

    bool allFiniteAndBounded (const juce::AudioBuffer<float>& b, float bound)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const float x = b.getSample (c, i);
                // Also rejects denormals, meaning nonzero values below the smallest normal float,
                // as well as NaN, infinity and anything beyond the bound.
                if (! std::isfinite (x) || std::fabs (x) > bound || (x != 0.0f && std::fabs (x) < std::numeric_limits<float>::min()))
                    return false;
            }
        return true;
    }
}

// Feedback, LFO depth and envelope are all turned up to show that none of them reaches the output
// at DryWet 0. ASSERT_EQ demands exact equality.
TEST (FlangerAudio, Dry_wet_zero_passes_the_input_bit_for_bit)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        Flanger f (rate);
        f.set ("DryWet", 0.0);
        f.set ("DelayFeedback", 0.9);
        f.set ("LFODepthA", 100.0);
        f.set ("EnvelopeAmount", 100.0);
        // Lets the DryWet glide from its default value reach 0 before the samples are compared.
        f.settle();
        const auto input = noise (2, 10000);
        const auto output = f.run (input);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << rate << " " << c << " " << i;
    }
}

struct HostLagCase
{
    const char* name;
    double sampleRate;
    bool stereo;
    double delayMs, width;
    // For mono only lag0 is read, because the loop covers just one channel.
    double lag0, lag1; // samples from input to wet output
};

void PrintTo (const HostLagCase& c, std::ostream* os) { *os << c.name; }

class FlangerAudioLag : public ::testing::TestWithParam<HostLagCase> {};

TEST_P (FlangerAudioLag, Wet_signal_lags_65_samples_plus_the_delay)
{
    const auto& p = GetParam();
    Flanger f (p.sampleRate, p.stereo);
    f.setPlain();
    f.set ("DelayTime", p.delayMs);
    f.set ("Width", p.width);
    f.settle();

    juce::AudioBuffer<float> input (f.channels, 4096);
    input.clear();
    for (int c = 0; c < f.channels; ++c)
        input.setSample (c, 100, 1.0f);
    const auto output = f.run (input);

    const double lags[2] = { p.lag0, p.lag1 };
    for (int c = 0; c < f.channels; ++c)
    {
        // Searching from 101 skips the impulse at 100. After it the input is zero, so the output
        // there is all wet. Subtracting 100 turns the position into a lag.
        const int at = wetPeak (output, input, c, 101, 4096) - 100;
        // lround picks the nearer sample. For example, 109.1 gives 109.
        EXPECT_EQ (at, static_cast<int> (std::lround (lags[c]))) << "channel " << c;

        // A fractional delay splits the impulse between its neighbours in proportion.
        const double fraction = lags[c] - std::floor (lags[c]);
        const int whole = 100 + static_cast<int> (std::floor (lags[c]));
        const float a = output.getSample (c, whole), b = output.getSample (c, whole + 1);
        EXPECT_NEAR (b / (a + b), fraction, 0.1) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, FlangerAudioLag, ::testing::Values (
    HostLagCase { "Minimum69", 44100.0, true, 2.0, 1.0, 69.0, 65.0 + 176.4 },
    HostLagCase { "OneMs48k", 48000.0, true, 1.0, 0.0, 113.0, 113.0 },
    HostLagCase { "Fractional44k", 44100.0, true, 1.0, 0.0, 109.1, 109.1 },
    HostLagCase { "WidthSpreads", 48000.0, true, 4.0, 0.25, 65.0 + 144.0, 65.0 + 240.0 },
    HostLagCase { "NegativeWidth", 48000.0, true, 4.0, -0.5, 65.0 + 288.0, 65.0 + 96.0 },
    HostLagCase { "LongestDelay", 44100.0, true, 10.0, 0.0, 65.0 + 441.0, 65.0 + 441.0 },
    HostLagCase { "Mono", 44100.0, false, 2.0, 0.5, 65.0 + 44.1, 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FlangerAudio, A_step_of_a_gliding_parameter_ramps_over_twenty_milliseconds)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        Flanger f (rate, true, 4096);
        f.setPlain();
        f.set ("DryWet", 0.0);
        // With DryWet at 0, the constant 1.0 fills the wet path while none of it is heard, so
        // stepping to 100 shows the glide alone.
        f.run (filled (2, 8192, 1.0f)); // the wet path settles on DC

        f.set ("DryWet", 100.0);
        const auto output = f.run (filled (2, 4096, 1.0f));
        // 0.02f widened to double is slightly below 0.02. At 44.1 kHz that gives 881.99998,
        // floored to 881; at 48 kHz it gives 959.
        const auto ramp = static_cast<int> (std::floor (rate * static_cast<double> (0.02f)));
        for (int i = 0; i < ramp; ++i)
            ASSERT_NEAR (output.getSample (0, i) - 1.0f, static_cast<float> (i + 1) / static_cast<float> (ramp), 3.0e-3f) << rate << " " << i;
        for (int i = ramp; i < 4096; ++i)
            ASSERT_NEAR (output.getSample (0, i), 2.0f, 2.0e-3f) << rate << " " << i;
    }
}

TEST (FlangerAudio, Polarity_inverts_the_wet_part_only)
{
    for (double polarity : { 0.0, 1.0 })
    {
        Flanger f (48000.0);
        f.setPlain();
        f.set ("DelayTime", 1.0);
        f.set ("Polarity", polarity);
        f.settle();
        juce::AudioBuffer<float> input (2, 1024);
        input.clear();
        input.setSample (0, 10, 1.0f);
        const auto output = f.run (input);
        // The dry impulse at sample 10 must come through unchanged whatever the polarity.
        EXPECT_EQ (output.getSample (0, 10), 1.0f);
        // 113 is 65 plus 1 ms at 48 kHz (48 samples).
        EXPECT_NEAR (output.getSample (0, 10 + 113), polarity == 0.0 ? 1.0f : -1.0f, 2.0e-3f);
    }
}

struct ShelfCase
{
    double type, resonance, expectedDcGain;
};

TEST (FlangerAudio, Input_filter_takes_the_shelf_gain_from_the_resonance)
{
    // At type 0 the expected DC gain is 10^(dB / 20): +12 dB gives 3.981, -12 dB gives 0.2512 and
    // +24 dB gives 15.85. Type 1 is expected to pass no DC at all.
    const ShelfCase cases[] = { { 0.0, 0.0, 1.0 }, { 0.0, 12.0, 3.981 }, { 0.0, -12.0, 0.2512 }, { 0.0, 24.0, 15.85 }, { 1.0, 12.0, 0.0 } };
    for (const auto& c : cases)
    {
        Flanger f (48000.0);
        f.setPlain();
        f.set ("InputFilterType", c.type);
        f.set ("InputFilterFrequency", 400.0);
        f.set ("InputFilterResonance", c.resonance);
        f.settle();
        // One second of DC at 0.01. The last sample minus the input, divided by 0.01, gives the
        // wet gain. The tolerance grows with the gain once the gain is above 1.
        const auto output = f.run (filled (2, 48000, 0.01f));
        EXPECT_NEAR ((output.getSample (1, 47999) - 0.01f) / 0.01f, c.expectedDcGain, 3.0e-3 * std::max (1.0, c.expectedDcGain))
            << c.type << " " << c.resonance;
    }
}

struct SyncCase
{
    const char* name;
    bool playing;
    double offsetPercent;
    double lagFirstHalf, lagSecondHalf; // of each beat
};

void PrintTo (const SyncCase& c, std::ostream* os) { *os << c.name; }

class FlangerAudioSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P (FlangerAudioSync, Square_lfo_over_one_beat_follows_the_host_position)
{
    // A square LFO over a quarter note at 120 bpm moves a 5 ms delay between 10 ms (+1) and the
    // minimum (-1). Synced, the start offset shifts it against the host's beats; with the transport
    // stopped it free-runs at the same period and ignores the offset.
    const auto& p = GetParam();
    const double rate = 44100.0;
    Flanger f (rate);
    // A 120 bpm transport, either playing or stopped, is set before the parameters.
    f.plugin->setTransport ({ 120.0, p.playing });
    f.setPlain();
    f.set ("LFOSyncModeA", 0.0); // "Beat"
    f.set ("LFOSyncRateA", 10.0); // "1/4"
    f.set ("LFOTypeA", 4.0);      // square
    f.set ("LFODepthA", 100.0);
    f.set ("LFOOffsetA", p.offsetPercent);
    f.set ("DelayTime", 5.0);

    // At 120 bpm a beat is 0.5 s, which is 22050 samples at 44.1 kHz.
    const int beat = 22050;
    juce::AudioBuffer<float> input (2, beat * 6);
    input.clear();
    std::vector<std::pair<int, double>> probes;
    // Probes sit at a quarter and three quarters of beats 2 to 5. That keeps them in the middle of
    // each square half and clear of the first beats.
    for (int b = 2; b < 6; ++b)
    {
        probes.push_back ({ b * beat + beat / 4, p.lagFirstHalf });
        probes.push_back ({ b * beat + 3 * beat / 4, p.lagSecondHalf });
    }
    for (const auto& probe : probes)
        input.setSample (0, probe.first, 1.0f);

    const auto output = f.run (input);
    for (const auto& probe : probes)
        EXPECT_EQ (wetPeak (output, input, 0, probe.first + 1, probe.first + 700) - probe.first, static_cast<int> (probe.second))
            << "impulse at " << probe.first;
}

// The +1 half doubles 5 ms to 10 ms, i.e. 441 samples, so the lag is 506; the -1 half is the
// minimum, 69. A 50 % offset swaps the halves only while playing.
INSTANTIATE_TEST_SUITE_P (Transport, FlangerAudioSync, ::testing::Values (
    SyncCase { "PlayingNoOffset", true, 0.0, 65.0 + 441.0, 69.0 },
    SyncCase { "PlayingHalfOffset", true, 50.0, 69.0, 65.0 + 441.0 },
    SyncCase { "StoppedFreeRuns", false, 50.0, 65.0 + 441.0, 69.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FlangerAudio, Random_jumps_and_extreme_settings_stay_finite_and_bounded)
{
    // A fixed seed makes every run draw the same sequence of parameter jumps.
    Flanger f (44100.0, true, 256);
    auto& parameters = f.plugin->getInstance().getParameters();
    juce::Random random (42);
    const auto input = noise (2, 256);

    for (int block = 0; block < 600; ++block)
    {
        if (block % 2 == 0)
        {
            for (int k = 0; k < 5; ++k)
            {
                auto* parameter = parameters[random.nextInt (parameters.size())];
                const float u = random.nextFloat();
                // u < 0.2 gives 0 and u > 0.8 gives 1, so about 40 % of the jumps land on a range
                // end.
                parameter->setValueNotifyingHost (u < 0.2f ? 0.0f : (u > 0.8f ? 1.0f : random.nextFloat()));
            }
        }
        if (block == 300)
        {
            f.set ("DelayFeedback", 0.99);
            f.set ("InputFilterResonance", 24.0);
            f.set ("InputGain", 12.0);
        }
        if (block == 450)
            f.set ("DelayFeedback", -0.99);

        const auto output = f.run (input);
        // 600 blocks of 256 samples is about 3.5 s. Every block must stay finite, free of
        // denormals and within ±100.
        ASSERT_TRUE (allFiniteAndBounded (output, 100.0f)) << "block " << block;
    }
}

TEST (FlangerAudio, Recovers_from_non_finite_input)
{
    Flanger f (48000.0);
    // Strong feedback keeps whatever enters the delay loop circulating, so a non-finite value
    // would persist unless the instance clears it.
    f.set ("DelayFeedback", 0.95);
    auto input = noise (2, 512);
    input.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 20, std::numeric_limits<float>::infinity());
    f.run (input);
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE (allFiniteAndBounded (f.run (noise (2, 512, 9u + static_cast<uint32_t> (block))), 100.0f)) << block;
}

struct RingCase
{
    const char* name;
    double width;
    bool modulated;          // a square LFO A holding the delay at its longest
    // The least share of the reported tail the longest-ringing channel takes. The tail is the
    // bound for a loop gain of 0.99; the feedback filter makes the ring fall a little faster.
    double shortestShare;
};

void PrintTo (const RingCase& c, std::ostream* os) { *os << c.name; }

class FlangerAudioTail : public ::testing::TestWithParam<RingCase> {};

TEST_P (FlangerAudioTail, The_reported_tail_covers_the_feedback_ring_out_to_minus_60_dB)
{
    // At the strongest feedback a burst rings on in the delay loop like a short reverb. A host
    // that stops an insert once its input is silent, or renders a selection plus the tail,
    // needs the tail to last until that ring has fallen by 60 dB.
    const auto& c = GetParam();
    const double rate = 44100.0;
    Flanger f (rate, true, 4096);
    // A playing transport is needed for the beat-synced LFO in the modulated case.
    f.plugin->setTransport ({ 120.0, true });
    f.setPlain();
    f.set ("DelayFeedback", 0.99);
    f.set ("DelayTime", 10.0);
    f.set ("Width", c.width);

    if (c.modulated)
    {
        // Synced to "32/1" the square stays at +1 for the first 32 s: 1.5 x (10 ms x (1 + width)).
        f.set ("LFOSyncModeA", 0.0);
        // Index 0 of the sync rates is "32/1".
        f.set ("LFOSyncRateA", 0.0);
        f.set ("LFOTypeA", 4.0);
        f.set ("LFODepthA", 50.0);
    }

    f.settle (4096);

    const double tail = f.plugin->getInstance().getTailLengthSeconds();
    ASSERT_GT (tail, 0.0);

    const int burst = 4410;
    const int window = 2048;
    // One second beyond the reported tail. For example, a 2 s tail gives 4410 + 132300 = 136710
    // samples.
    const int total = burst + static_cast<int> ((tail + 1.0) * rate);
    auto input = noise (2, total);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::clear (input.getWritePointer (ch) + burst, total - burst);

    const auto output = f.run (input);

    double longestRing = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        // The reference is the RMS of the first 2048 samples after the burst.
        const double reference = output.getRMSLevel (ch, burst, window);
        ASSERT_GT (reference, 1.0e-3) << "channel " << ch;

        int lastLoud = burst;
        for (int start = burst; start + window <= total; start += window)
            if (output.getRMSLevel (ch, start, window) >= reference * 1.0e-3)
                lastLoud = start + window;

        // The ring is measured in seconds from the end of the burst, to a resolution of 2048
        // samples, about 46 ms. The longer of the two channels is kept.
        longestRing = std::max (longestRing, (lastLoud - burst) / rate);
    }

    EXPECT_LE (longestRing, tail);
    EXPECT_GE (longestRing, c.shortestShare * tail) << "tail " << tail << " s";
}

INSTANTIATE_TEST_SUITE_P (Feedback, FlangerAudioTail, ::testing::Values (
    RingCase { "LongestDelayTime", 0.0, false, 0.25 },
    RingCase { "LongestLoop", 1.0, true, 0.6 }),
    [] (const auto& info) { return std::string (info.param.name); });
