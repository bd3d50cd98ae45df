/*
 * Tracks each channel's level once per block. process() takes the block's absolute peak, after
 * applying the optional dB gain to a copy, and hands it to processPeak(). processPeak() ramps the
 * stored envelope linearly toward the square root of that peak, at a slope set by the cached
 * attack or release coefficient, and never ramps past the target. It writes the ramp, squared and
 * scaled by amount, and stores the level one sample past the block's end for the next call.
 * prepare() must run first: it allocates the envelope slots and the work buffer that both process
 * paths need.
 */
#include "EnvelopeFollower.h"

#include "Float4.h"
#include "Float8.h"
#include "VectorFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

EnvelopeFollower::EnvelopeFollower() = default;

void EnvelopeFollower::prepare (int numChannels, double newSampleRate)
{
    ProcessBlock::prepare (numChannels, newSampleRate);
    inputGain.prepare (numChannels, newSampleRate);
    meters[0].prepare (numChannels, newSampleRate);
    meters[1].prepare (numChannels, newSampleRate);
    // At least one slot, so channel 0 works even when prepared with zero channels.
    envelope.reset (new float[static_cast<size_t> (std::max (numChannels, 1))]());
    work.reset (new float[processBlockMaxLength]());
}

void EnvelopeFollower::reset()
{
    if (envelope != nullptr)
        std::fill (envelope.get(), envelope.get() + std::max (channelCount, 1), 0.0f);
    lastFirstOutput = 0.0f;
    for (auto& meter : meters)
        meter.reset();
}

float EnvelopeFollower::coefficient (float timeMs) const noexcept
{
    if (timeMs == 0.0f)
        return 1.0f;

    // Times below 0.01 ms, negative ones included, count as 0.01 ms. Example: 10 ms at 48000 Hz
    // gives 1 / 480.
    const double time = std::max (static_cast<double> (timeMs), 0.01);
    return static_cast<float> (1.0 / (time * sampleRate * static_cast<double> (0.001f)));
}

float EnvelopeFollower::coefficientFor (CachedCoefficient& cached, float timeMs) noexcept
{
    // Written as a negated equality so that a NaN time never matches the cache and is recomputed
    // every call.
    if (! (timeMs == cached.timeMs) || cached.rate != sampleRate)
    {
        cached.timeMs = timeMs;
        cached.rate = sampleRate;
        cached.value = coefficient (timeMs);
    }
    return cached.value;
}

void EnvelopeFollower::process (const float* input, float* output, int numSamples, int channel, const EnvelopeParameters& parameters)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0 || envelope == nullptr || channel < 0 || channel >= std::max (channelCount, 1))
        return;

    // Without a gain buffer the gain is 0 dB, a factor of exactly 1: the peak of the input itself.
    const float* measured = input;
    if (parameters.gain != nullptr)
    {
        // The gain runs on a copy in work, so the caller's input is left as it was.
        float* w = work.get();
        std::memcpy (w, input, sizeof (float) * static_cast<size_t> (n));
        GainParameters gain;
        gain.gain.buffer = parameters.gain;
        inputGain.process (w, static_cast<uint32_t> (n), gain);
        measured = w;
    }

    float peak = 0.0f;
    peakAbsolute (measured, &peak, static_cast<uint64_t> (n));
    processPeak (peak, output, n, channel, parameters);
}

void EnvelopeFollower::processPeak (float peak, float* output, int numSamples, int channel, const EnvelopeParameters& parameters)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0 || envelope == nullptr || channel < 0 || channel >= std::max (channelCount, 1))
        return;

    // Example: a peak of 0.64 gives a target of 0.8.
    const float target = std::sqrt (peak);

    float& e = envelope[channel];
    float slope, low, high;
    if (target >= e)
    {
        // Example: with e = 0.2, the 0.8 target and a coefficient of 1 / 480, the slope is 0.6 /
        // 480 = 0.00125 per sample. A coefficient of 1 (time 0) makes the slope target - e, so the
        // second sample already reaches the target.
        slope = coefficientFor (attackCoefficient, parameters.attack[0]) * (target - e);
        low = lowerLimit;
        // Capping at the target keeps the ramp from overshooting it; the release branch floors at
        // the target the same way.
        high = std::min (target, upperLimit);
    }
    else
    {
        slope = coefficientFor (releaseCoefficient, parameters.release[0]) * (target - e);
        low = std::max (target, lowerLimit);
        high = upperLimit;
    }

    // A linear ramp from the envelope, held within [low, high].
    auto clamped = [low, high] (float x) { return low > x ? low : (high < x ? high : x); };
    const float first = clamped (0.0f * slope + e);
    lastFirstOutput = first * first * parameters.amount[0];

    const float lastValue = clamped (static_cast<float> (n - 1) * slope + e);
    if (output != nullptr)
    {
        // The ramp, held within [low, high] (a NaN passes), squared and scaled, in one pass.
        const float* amount = parameters.amount;
        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            V y = (V::ramp() + static_cast<float> (i)) * V::broadcast (slope) + V::broadcast (e);
            y = V::limit (y, V::broadcast (low), V::broadcast (high));
            (y * y * V::loadFirst (amount + i, count)).storeFirst (output + i, count);
        });
    }

    // The level one sample past the block, e + n * slope before clamping. Example: 0.2 + 256 *
    // 0.00125 = 0.52 for a 256-sample block.
    float next = slope + lastValue;
    next = low > next ? low : (high < next ? high : next);
    // A non-finite level (a NaN peak) must not stick: the envelope restarts from silence.
    e = std::isfinite (next) ? next : 0.0f;
}
